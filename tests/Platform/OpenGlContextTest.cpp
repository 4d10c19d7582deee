/*
 * Draws with the fixed pipeline and reads the frame back through a pixel buffer, then checks
 * GlTextures without and with a current context. GL calls act on the context current on the
 * thread, so the tests that draw or upload obtain one first. GLEW must be included before any
 * header that brings in gl.h.
 */
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Platform/GlTextures.h"
#include "support/GlTestContext.h"

TEST(OpenGlContext, DrawsATriangleAndReadsItBackThroughAPixelBuffer)
{
    REQUIRE_GL_CONTEXT(context, 64, 64);
    ASSERT_TRUE(OpenGlContext::HasOpenGl21());
    ASSERT_TRUE(OpenGlContext::HasPixelBufferObjects());
    EXPECT_EQ(context->FramebufferWidth(), 64);

    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel of the 64 by 64 viewport, so the vertices below are pixel positions.
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3ub(255, 0, 0);
    glBegin(GL_TRIANGLES);
    glVertex2d(0, 0);
    glVertex2d(40, 0);
    glVertex2d(0, 40);
    glEnd();
    glFinish();

    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    glBufferData(GL_PIXEL_PACK_BUFFER, 64 * 64 * 4, nullptr, GL_STREAM_READ);
    // While a pack buffer is bound, the last argument is a byte offset into it, so nullptr means
    // its start. A row takes 64 * 4 = 256 bytes, which the default alignment of 4 leaves unpadded.
    glReadPixels(0, 0, 64, 64, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    auto* pixels = static_cast<const unsigned char*>(glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY));
    ASSERT_NE(pixels, nullptr);
    // Rows come bottom first: (5, 5) lies in the triangle, (60, 60) does not.
    const unsigned char* inside = pixels + (5 * 64 + 5) * 4;
    const unsigned char* outside = pixels + (60 * 64 + 60) * 4;
    // Bytes come as blue, green, red, alpha: the red triangle has 255 at index 2, the blue
    // background at index 0.
    EXPECT_EQ(inside[0], 0);
    EXPECT_EQ(inside[1], 0);
    EXPECT_EQ(inside[2], 255);
    EXPECT_EQ(outside[0], 255);
    EXPECT_EQ(outside[2], 0);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
}

TEST(OpenGlContext, TexturesAreNoOpsWithoutACurrentContext)
{
    // Model objects may be made before any view exists.
    if (OpenGlContext::HasCurrent())
        GTEST_SKIP();
    // GL never gives 0 to a texture, so it can stand for none.
    EXPECT_EQ(GlTextures::Generate(), 0u);
    GlTextures::Delete(0);
}

TEST(OpenGlContext, TextureNamesComeFromTheCurrentContext)
{
    REQUIRE_GL_CONTEXT(context, 16, 16);
    unsigned int name = GlTextures::Generate();
    EXPECT_NE(name, 0u);
    std::vector<unsigned char> pixels(4 * 4 * 4, 200);
    EXPECT_EQ(GlTextures::GetTextureChange(name), 0u) << "no content yet";
    GlTextures::UploadBgra(name, pixels.data(), 4, 4, 4);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Each upload gives the texture a new change; a deleted name has none.
    const std::uint64_t first = GlTextures::GetTextureChange(name);
    EXPECT_NE(first, 0u);
    GlTextures::UploadBgra(name, pixels.data(), 4, 4, 4);
    EXPECT_GT(GlTextures::GetTextureChange(name), first);
    GlTextures::Delete(name);
    EXPECT_EQ(GlTextures::GetTextureChange(name), 0u);
    context->DoneCurrent();
    EXPECT_FALSE(OpenGlContext::HasCurrent());
}
