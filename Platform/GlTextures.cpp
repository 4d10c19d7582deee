/*
 * Wraps OpenGL texture calls and stamps uploads and deletions from one shared counter. An upload
 * stores its stamp under the texture's name and a deletion drops it, so callers can detect changed
 * content by comparing numbers.
 */
#include <GL/glew.h>

#include "Platform/GlTextures.h"
#include "Platform/OpenGlContext.h"

#include <unordered_map>

namespace GlTextures
{
namespace
{
std::uint64_t changes = 0;
// The change count of each texture's last upload, by name.
std::unordered_map<unsigned int, std::uint64_t>& uploads()
{
    static std::unordered_map<unsigned int, std::uint64_t> map;
    return map;
}
}

std::uint64_t GetTextureChange(unsigned int texture)
{
    const auto found = uploads().find(texture);
    return found == uploads().end() ? 0 : found->second;
}

std::uint64_t GetChangeCount()
{
    return changes;
}

unsigned int Generate()
{
    if (!OpenGlContext::HasCurrent())
        return 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    return name;
}

void Delete(unsigned int texture)
{
    if (texture == 0 || !OpenGlContext::HasCurrent())
        return;
    GLuint name = texture;
    glDeleteTextures(1, &name);
    ++changes;
    // OpenGL may hand a freed name out again, and the new texture must not inherit the old stamp.
    uploads().erase(texture);
}

void UploadBgra(unsigned int texture, const std::uint8_t* pixels, int width, int height, int rowLengthPixels)
{
    if (texture == 0 || !pixels || width <= 0 || height <= 0 || !OpenGlContext::HasCurrent())
        return;
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLengthPixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    // Unpack settings belong to the context, so the defaults return here; a later upload would
    // otherwise step through its rows by this stride.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Incrementing first keeps 0 for "no upload": uploading textures 5 and 6 stores 1 and 2, then
    // deleting 5 makes the count 3.
    uploads()[texture] = ++changes;
}
}
