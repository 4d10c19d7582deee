// The hidden render window: an off-screen context with a framebuffer that
// shares textures with the context current before it, frames read back from
// it, and the return to that context afterwards.
#include <GL/glew.h>

#include "support/GlTestContext.h"

#include "BaseEngine/TalvermindColor.h"
#include "InterfaceEngine/OutputWindows/HiddenRenderWindow.h"
#include "RenderEngine/RenderEngine.h"

#include <cstdint>
#include <vector>

namespace
{
// The editor's stand-in: a small context current before the window opens.
class HiddenRenderWindowTest : public ::testing::Test
{
protected:
    // Makes a 16 x 16 context current before the test body, so that the window under test has a
    // context to share with and to return to. The viewport is set by hand because a test later
    // reads its width back.
    void SetUp() override
    {
        REQUIRE_GL_CONTEXT(context, 16, 16);
        editor_ = std::move(context);
        glViewport(0, 0, 16, 16);
    }

    // Keeps the context alive for the whole test: the local variable that SetUp moves it from ends
    // with SetUp.
    std::unique_ptr<OpenGlContext> editor_;
};

TEST_F(HiddenRenderWindowTest, ActivateMakesItsOwnContextCurrentAndDeactivateGivesTheEditorsBack)
{
    auto* window = new HiddenRenderWindow(320, 200);
    ASSERT_TRUE(window->Activate());
    OpenGlContext* hidden = window->GetOpenGlHdc();
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(OpenGlContext::Current(), hidden);
    EXPECT_TRUE(hidden->IsOffscreen());
    EXPECT_EQ(hidden->FramebufferWidth(), 320);
    EXPECT_EQ(hidden->FramebufferHeight(), 200);

    // The viewport and the enabled features belong to a context, so these values are those of the
    // hidden one. Entries 2 and 3 of the viewport are its width and height.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 200);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    GLint blendSource = 0, blendDestination = 0;
    glGetIntegerv(GL_BLEND_SRC, &blendSource);
    glGetIntegerv(GL_BLEND_DST, &blendDestination);
    EXPECT_EQ(blendSource, GL_SRC_ALPHA);
    EXPECT_EQ(blendDestination, GL_ONE_MINUS_SRC_ALPHA);
    // The 3D views use the depth test.
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GT(depthBits, 0);

    // One activation per object.
    EXPECT_FALSE(window->Activate());
    window->Deactivate();
    EXPECT_EQ(OpenGlContext::Current(), editor_.get());
    // A width of 16 again shows that the editor's context is really back and that its own viewport
    // was not changed by the 320 x 200 one.
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 16);
}

TEST_F(HiddenRenderWindowTest, TexturesOfTheEditorAreDrawnWithoutBeingMadeAgain)
{
    // A 1 x 1 texture of (10, 200, 30) made in the editor's context.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const std::uint8_t bgra[4] = {30, 200, 10, 255};
    // The default minification filter wants mipmaps, and this texture has level 0 alone; without
    // GL_NEAREST it would be incomplete and not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra);

    auto* window = new HiddenRenderWindow(8, 8);
    ASSERT_TRUE(window->Activate());
    // Cleared to black, so that a quad without its texture cannot give the expected (10, 200, 30).
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // With both matrices the identity, the quad from -1 to 1 covers the whole 8 x 8 framebuffer,
    // including the pixel (4, 4) read below.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default texture environment multiplies the texel by the current colour; white leaves it
    // as it is.
    glColor4ub(255, 255, 255, 255);
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex2d(-1, -1);
    glTexCoord2d(1, 0);
    glVertex2d(1, -1);
    glTexCoord2d(1, 1);
    glVertex2d(1, 1);
    glTexCoord2d(0, 1);
    glVertex2d(-1, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    std::uint8_t pixel[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(4, 4, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 30);
    EXPECT_EQ(pixel[1], 200);
    EXPECT_EQ(pixel[2], 10);
    window->Deactivate();
    glDeleteTextures(1, &texture);
}

TEST_F(HiddenRenderWindowTest, UnusableSizesAreRefusedAndLeaveTheEditorCurrent)
{
    // The user is told why, in the window set-up's own words.
    const struct {
        // A null error marks the size that is positive, and so valid as a number, but far too
        // large: 1 << 20 is 1,048,576 pixels a side. Either of two messages is accepted for it.
        int width, height;
        const char* error;
    } sizes[] = {{0, 100, "Error in creating a hidden render window"},
                 {100, -1, "Error in creating a hidden render window"},
                 {1 << 20, 1 << 20, nullptr}};
    for (const auto& [width, height, error] : sizes) {
        auto* window = new HiddenRenderWindow(width, height);
        EXPECT_FALSE(window->Activate()) << width << " x " << height;
        if (error)
            EXPECT_EQ(window->GetError(), error);
        else
            EXPECT_TRUE(window->GetError() == "Unable to choose a pixel format" ||
                        window->GetError() == "Unable to set a pixel format")
                << window->GetError();
        EXPECT_EQ(window->GetOpenGlHdc(), nullptr);
        EXPECT_EQ(OpenGlContext::Current(), editor_.get()) << width << " x " << height;
        // Deactivate must also be harmless after an Activate that failed, and leave the editor's
        // context current.
        window->Deactivate();
        EXPECT_EQ(OpenGlContext::Current(), editor_.get());
    }
}

TEST_F(HiddenRenderWindowTest, FramesLargerThanTheWindowAreNotReadBack)
{
    auto* window = new HiddenRenderWindow(40, 30);
    ASSERT_TRUE(window->Activate());
    // The limit is inclusive: a frame of exactly 40 x 30 is read back, while one column or one row
    // more gives null.
    EXPECT_NE(RenderEngine::RenderPagePresentationPixelBuffer(nullptr, true, 40, 30, false), nullptr);
    EXPECT_EQ(RenderEngine::RenderPagePresentationPixelBuffer(nullptr, true, 41, 30, false), nullptr);
    EXPECT_EQ(RenderEngine::RenderPagePresentationPixelBuffer(nullptr, true, 40, 31, true), nullptr);
    window->Deactivate();
}

// The largest video frame: 4096 x 4096 (64 MB) rendered and read back.
TEST(HiddenRenderWindowLargeTest, AFrameOf4096By4096IsRenderedAndReadBack)
{
    // At 4 bytes a pixel the frame takes 4096 * 4096 * 4 = 67,108,864 bytes.
    constexpr int kSide = 4096;
    auto* window = new HiddenRenderWindow(kSide, kSide);
    if (!window->Activate()) {
        window->Deactivate();
        GTEST_SKIP() << "no OpenGL context (run the tests through tools/test.sh)";
    }
    const std::unique_ptr<TalvermindColor> background = RenderEngine::CreateDefaultBackgroundColor();
    const std::unique_ptr<std::uint8_t[]> frame =
        RenderEngine::RenderPagePresentationPixelBuffer(nullptr, true, kSide, kSide, false);
    // Deactivated before the checks, because a failing ASSERT returns at once and would leave the
    // window active.
    window->Deactivate();
    ASSERT_NE(frame, nullptr);
    // Pixel indices of the first row's two ends (0 and 4095), the last row's two ends (16,773,120
    // and 16,777,215) and the centre. A frame cut short or read with a wrong row length would show
    // at one of them.
    const std::size_t corners[] = {0, kSide - 1, static_cast<std::size_t>(kSide) * (kSide - 1),
                                   static_cast<std::size_t>(kSide) * kSide - 1,
                                   static_cast<std::size_t>(kSide) * (kSide / 2) + kSide / 2};
    for (const std::size_t pixel : corners) {
        // The frame's bytes run blue, green, red, alpha. No page is given (nullptr), so the opaque
        // default background is expected at each sampled pixel.
        const std::uint8_t* p = &frame[pixel * 4];
        EXPECT_EQ(p[0], background->B) << pixel;
        EXPECT_EQ(p[1], background->G) << pixel;
        EXPECT_EQ(p[2], background->R) << pixel;
        EXPECT_EQ(p[3], 255) << pixel;
    }
}
} // namespace
