#pragma once
// Texture names for the model. The model creates, fills and frees textures
// itself; with no OpenGL context current (tests of the model, or before the
// editor's view exists) these calls do nothing and a generated name is 0.
#include <cstdint>

namespace GlTextures
{
// A new texture name, or 0 when no context is current.
unsigned int Generate();
// Frees the name; 0 is ignored.
void Delete(unsigned int texture);
// Uploads 32-bit pixels in memory order blue, green, red, alpha (QImage
// Format_ARGB32 / Format_ARGB32_Premultiplied), rows top first, with clamped
// edges and linear filters. rowLengthPixels is the distance between rows.
void UploadBgra(unsigned int texture, const std::uint8_t* pixels, int width, int height, int rowLengthPixels);
// Counts every upload and deletion: a picture made from textures that were
// drawn at one count may differ at another.
std::uint64_t GetChangeCount();
// The change count of the texture's last upload, 0 when it has none (never
// uploaded here, or deleted since): the same non-zero value means the same
// content.
std::uint64_t GetTextureChange(unsigned int texture);
}
