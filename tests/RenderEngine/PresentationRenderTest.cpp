// Presentation frames in 2D and 3D, VR cube faces and the read-back of
// frames, drawn into a small off-screen framebuffer.
#include "RenderEngine/RenderTestSupport.h"

#include "BaseEngine/Presentation.h"
#include "InteractionEngine/InteractionEngine.h"
#include "Platform/GlTextures.h"
#include "RenderEngine/Vr360Resampler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

using namespace rendertest;

namespace
{
constexpr int kWidth = 64;
constexpr int kHeight = 48;

const TalvermindColor kFill(0.0, 0.9, 0.8, 255);        // red
const TalvermindColor kOtherFill(0.33, 0.9, 0.8, 255);  // green
const TalvermindColor kBackground(0.6, 0.5, 0.3, 255);
const TalvermindColor kBackground3d(0.1, 0.4, 0.2, 255);

// A frame (4 bytes blue, green, red, alpha a pixel, rows packed) and its size.
struct Frame
{
    std::vector<std::uint8_t> Pixels;
    int Width = 0;
    int Height = 0;

    static Frame Of(const std::uint8_t* pixels, int width, int height)
    {
        Frame frame;
        frame.Width = width;
        frame.Height = height;
        if (pixels)
            frame.Pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
        return frame;
    }
    static Frame Of(const std::unique_ptr<std::uint8_t[]>& pixels, int width, int height)
    {
        return Of(pixels.get(), width, height);
    }
    // The current framebuffer, rows bottom first.
    static Frame ReadCurrent(int width, int height)
    {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        return Of(pixels.data(), width, height);
    }

    bool IsValid() const { return !Pixels.empty(); }

    // The pixel at column x of the buffer's row (the first row is row 0).
    Rgba At(int x, int row) const
    {
        const std::uint8_t* p = &Pixels[(static_cast<std::size_t>(row) * Width + x) * 4];
        return {p[2], p[1], p[0], p[3]};
    }
};

Rgba Mix(const Rgba& a, const Rgba& b, double alpha)
{
    const auto mix = [alpha](int x, int y) { return static_cast<int>(std::lround(x * alpha + y * (1.0 - alpha))); };
    return {mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B), 255};
}

// The hidden render window's GL state is the editor's.
class PresentationRenderTest : public RenderFixture
{
protected:
    PresentationRenderTest()
    {
        frameWidth_ = kWidth;
        frameHeight_ = kHeight;
    }

    void SetUp() override
    {
        RenderFixture::SetUp();
        if (IsSkipped())
            return;
        page_->SetEditorAnd2dBackgroundColor(kBackground.Clone());
        page_->SetThreedBackgroundColor(kBackground3d.Clone());
        // 10 page units a pixel: the page's (0, 0)..(640, 480).
        RenderEngine::SetOrthoParamsPresentation(0.0, 640.0, 0.0, 480.0, 0.0);
        RenderEngine::SetLookAtParams(1300.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    }

    // A square of the page placed in 3D with its front plane at scene x = x3d,
    // centred on (y3d, z3d), facing the camera on the x axis.
    PageElement* AddElement3d(double x3d, double y3d, double z3d, double side, const TalvermindColor& fill)
    {
        PageElement* element = AddElement("Square", 0.0, 0.0, side, side, fill);
        element->X3d = x3d;
        element->Y3d = y3d;
        element->Z3d = z3d;
        return element;
    }

    // Elements all around the eye at (1300, 0, 50), which looks at the axis;
    // returns the one ahead.
    PageElement* AddSceneAroundTheEye()
    {
        RenderEngine::SetLookAtParams(1300.0, 0.0, 50.0, 0.0, 0.0, 50.0);
        PageElement* ahead = AddElement3d(0.0, 0.0, 0.0, 500.0, kFill);
        AddElement3d(2600.0, 0.0, 0.0, 400.0, kOtherFill);              // behind the eye
        AddElement3d(1000.0, -300.0, 50.0, 200.0, kOtherFill);          // across the edge of the left face
        AddElement3d(1250.0, 0.0, 800.0, 200.0, kFill);                 // overhead
        AddElement3d(1250.0, 30.0, -700.0, 200.0, kOtherFill);          // underfoot
        AddElement3d(1300.0, 2000.0, 0.0, 300.0, kFill)->Tetha3d = 0.7; // to the right, turned
        return ahead;
    }

    // A frame read back with its first row at the bottom (the WMV order), so
    // At(x, y) is column x, row y counted up from the bottom.
    Frame Render(bool is2d) { return Render(is2d, page_); }
    Frame Render(bool is2d, Page* page)
    {
        return Frame::Of(RenderEngine::RenderPagePresentationPixelBuffer(page, is2d, kWidth, kHeight, true), kWidth,
                         kHeight);
    }

    // The columns and rows (from the bottom) of pixels differing from the colour.
    static std::array<int, 4> ExtentOfNot(const Frame& frame, const Rgba& color)
    {
        std::array<int, 4> extent = {INT_MAX, INT_MAX, -1, -1};
        for (int y = 0; y < frame.Height; ++y)
            for (int x = 0; x < frame.Width; ++x)
                if (!Near(frame.At(x, y), color, 6)) {
                    extent[0] = std::min(extent[0], x);
                    extent[1] = std::min(extent[1], y);
                    extent[2] = std::max(extent[2], x);
                    extent[3] = std::max(extent[3], y);
                }
        return extent;
    }
};

// ---- 2D ----

TEST_F(PresentationRenderTest, WithoutAPageTheFrameIsTheDefaultBackground)
{
    const Rgba default2d = ColorOf(*RenderEngine::CreateDefaultBackgroundColor());
    const Frame cleared2d = Render(true, nullptr);
    const Frame cleared3d = Render(false, nullptr);
    ASSERT_TRUE(cleared2d.IsValid() && cleared3d.IsValid());
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; x += 9) {
            EXPECT_TRUE(Near(cleared2d.At(x, y), default2d, 0)) << cleared2d.At(x, y);
            EXPECT_TRUE(Near(cleared3d.At(x, y), kBlack, 0)) << cleared3d.At(x, y);
        }
}

TEST_F(PresentationRenderTest, ElementAppearsWhereTheWindowPutsItOnThePageBackground)
{
    // Page (200, 160)..(440, 320): pixels 20..44 across, 16..32 up.
    AddElement("Square", 200.0, 160.0, 240.0, 160.0, kFill);
    const Frame frame = Render(true);
    EXPECT_TRUE(Near(frame.At(32, 24), ColorOf(kFill))) << frame.At(32, 24);
    EXPECT_TRUE(Near(frame.At(23, 19), ColorOf(kFill))) << frame.At(23, 19);
    EXPECT_TRUE(Near(frame.At(5, 5), ColorOf(kBackground), 0)) << frame.At(5, 5);
    EXPECT_TRUE(Near(frame.At(32, 40), ColorOf(kBackground), 0)) << frame.At(32, 40);

    // Moving the window moves the element.
    RenderEngine::SetOrthoParamsPresentation(200.0, 840.0, 0.0, 480.0, 0.0);
    const Frame moved = Render(true);
    EXPECT_TRUE(Near(moved.At(12, 24), ColorOf(kFill))) << moved.At(12, 24);
    EXPECT_TRUE(Near(moved.At(32, 24), ColorOf(kBackground), 0)) << moved.At(32, 24);
}

TEST_F(PresentationRenderTest, FlipAngleTurnsAndFadesOrdinaryElements)
{
    PageElement* element = AddElement("Square", 200.0, 160.0, 240.0, 160.0, kFill);
    const Rgba fill = ColorOf(kFill);
    const Rgba background = ColorOf(kBackground);
    struct Case
    {
        double Rotate;
        bool IsCurrentTransition;
        // Half the width and height the element keeps on the frame, in pixels.
        double HalfWidth;
        double HalfHeight;
        double Alpha;
    };
    const Case cases[] = {
        {0.0, false, 12.0, 8.0, 1.0},                                         // at rest: unrotated
        {45.0, false, 12.0 * std::cos(M_PI / 4), 8.0, 0.5},                   // about the vertical axis
        {60.0, false, 6.0, 8.0, 1.0 / 3.0},
        {90.0, false, 0.0, 8.0, 0.0},                                         // edge-on, invisible
        {45.0, true, 12.0, 8.0 * std::cos(0.7 * M_PI / 4), 1.0},              // the current element
    };
    for (const Case& c : cases) {
        element->IsCurrentTransition = c.IsCurrentTransition;
        RenderEngine::SetOrthoParamsPresentation(0.0, 640.0, 0.0, 480.0, c.Rotate);
        const Frame frame = Render(true);
        ASSERT_TRUE(frame.IsValid());
        const Rgba expected = Mix(fill, background, c.Alpha);
        if (c.HalfWidth > 2.0) {
            EXPECT_TRUE(Near(frame.At(32, 24), expected)) << c.Rotate << ": " << frame.At(32, 24) << " " << expected;
            // Just inside the turned edges, left and right, top and bottom.
            const int dx = static_cast<int>(c.HalfWidth) - 2;
            const int dy = static_cast<int>(c.HalfHeight) - 2;
            for (const auto& [x, y] : {std::pair{32 - dx, 24}, {31 + dx, 24}, {32, 24 - dy}, {32, 23 + dy}})
                EXPECT_TRUE(Near(frame.At(x, y), expected)) << c.Rotate << " at " << x << ", " << y;
        }
        // Just outside the turned edges only the background shows.
        const int outsideX = static_cast<int>(std::ceil(c.HalfWidth)) + 2;
        const int outsideY = static_cast<int>(std::ceil(c.HalfHeight)) + 2;
        for (const auto& [x, y] : {std::pair{32 - outsideX - 1, 24}, {32 + outsideX, 24}, {26, 24 - outsideY - 1},
                                   {26, 24 + outsideY}})
            EXPECT_TRUE(Near(frame.At(x, y), background, 0)) << c.Rotate << " at " << x << ", " << y << ": "
                                                              << frame.At(x, y);
        if (c.Alpha == 0.0)
        {
            for (const int x : {27, 29, 35, 37})
                EXPECT_TRUE(Near(frame.At(x, 24), background, 0)) << "edge-on at " << x << ": " << frame.At(x, 24);
        }
    }
}

TEST_F(PresentationRenderTest, EveryPartOfAFadingElementFadesAlike)
{
    // Shapes of one part, of two parts, and a folder with its solid body:
    // at a flip of 60 degrees everything the element draws (parts, name
    // strips, outlines, folder bodies) is drawn at a third of its opacity.
    // Where two of its primitives overlap (a folder's tab on its body, an
    // outline on its part) the layers add up to 5/9; a primitive drawn
    // opaque would show its full colour.
    const Rgba background = ColorOf(kBackground);
    const auto furthest = [&](const Frame& frame) {
        int most = 0;
        for (int y = 0; y < frame.Height; ++y)
            for (int x = 0; x < frame.Width; ++x) {
                const Rgba p = frame.At(x, y);
                most = std::max({most, std::abs(p.R - background.R), std::abs(p.G - background.G),
                                 std::abs(p.B - background.B)});
            }
        return most;
    };
    for (const char* shape : {"Square", "E11", "E17", "E19"}) {
        SCOPED_TRACE(shape);
        page_->PageElements.clear();
        AddElement(shape, 200.0, 160.0, 240.0, 160.0, kFill, "Name");
        RenderEngine::SetOrthoParamsPresentation(0.0, 640.0, 0.0, 480.0, 0.0);
        const Frame atRest = Render(true);
        RenderEngine::SetOrthoParamsPresentation(0.0, 640.0, 0.0, 480.0, 60.0);
        const Frame faded = Render(true);
        ASSERT_TRUE(atRest.IsValid() && faded.IsValid());
        const int full = furthest(atRest);
        EXPECT_GT(full, 60);
        EXPECT_LE(furthest(faded), full * 5 / 9 + 4) << "at rest " << full;
    }
    RenderEngine::SetOrthoParamsPresentation(0.0, 640.0, 0.0, 480.0, 0.0);
}

TEST_F(PresentationRenderTest, PieChartNeitherTurnsNorFades)
{
    AddElement("Pie chart", 200.0, 160.0, 240.0, 160.0, kFill);
    const Frame atRest = Render(true);
    RenderEngine::SetOrthoParamsPresentation(0.0, 640.0, 0.0, 480.0, 60.0);
    const Frame flipped = Render(true);
    ASSERT_TRUE(atRest.IsValid() && flipped.IsValid());
    int different = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            different += Near(atRest.At(x, y), flipped.At(x, y), 0) ? 0 : 1;
    EXPECT_EQ(different, 0);
    EXPECT_FALSE(Near(atRest.At(32, 24), ColorOf(kBackground), 6));
}

TEST_F(PresentationRenderTest, ConnectionsAreDrawnIn2dOnlyAfterTheElements)
{
    // One page unit a pixel. Two squares out of the 2D and 3D views, and a
    // vertical connection from (32, 4) up to (32, 44) with its arrow head of
    // 20 below the target.
    RenderEngine::SetOrthoParamsPresentation(0.0, kWidth, 0.0, kHeight, 0.0);
    PageElement* source = AddElement3d(5000.0, 0.0, 0.0, 40.0, kFill);
    PageElement* target = AddElement3d(5000.0, 0.0, 0.0, 40.0, kFill);
    source->MoveTo(1000.0, 0.0);
    target->MoveTo(1000.0, 100.0);
    HyperConnection* connection = target->AddConnectionFrom({source}, true);
    connection->SetTargetConnectionPoint({32.0, 44.0});
    HyperConnectionBranch* branch = connection->Branches.front().get();
    branch->SetSourceConnectionPoint({32.0, 4.0});
    branch->SetSourceConnectionDirection(ConnectionDirection::TOP);
    branch->SetMidPoints({});
    // An element under the line: the line is drawn over it.
    PageElement* under = AddElement("Square", 22.0, 6.0, 20.0, 12.0, kOtherFill);
    under->X3d = 5000.0;

    const Frame frame2d = Render(true);
    ASSERT_TRUE(frame2d.IsValid());
    EXPECT_TRUE(Near(frame2d.At(32, 12), kWhite, 60)) << frame2d.At(32, 12);
    EXPECT_TRUE(Near(frame2d.At(36, 12), ColorOf(kOtherFill))) << frame2d.At(36, 12);
    EXPECT_TRUE(Near(frame2d.At(32, 21), kWhite, 60)) << frame2d.At(32, 21);
    EXPECT_TRUE(Near(frame2d.At(5, 21), ColorOf(kBackground), 0));
    // The arrow head, filled inside its outline.
    EXPECT_TRUE(Near(frame2d.At(25, 30), kWhite, 10)) << frame2d.At(25, 30);
    EXPECT_TRUE(Near(frame2d.At(10, 30), ColorOf(kBackground), 0)) << frame2d.At(10, 30);

    // In 3D the same page shows no line: the elements are out of view.
    const Frame frame3d = Render(false);
    EXPECT_EQ(ExtentOfNot(frame3d, ColorOf(kBackground3d))[2], -1);
}

// ---- 3D ----

TEST_F(PresentationRenderTest, ElementIn3dAppearsWhereTheCameraLooks)
{
    // The camera on the x axis looks at the origin, scene y to the right.
    AddElement3d(0.0, 0.0, 0.0, 400.0, kFill);
    const Frame centred = Render(false);
    const Rgba middle = centred.At(32, 24);
    EXPECT_FALSE(Near(middle, ColorOf(kBackground3d), 10)) << middle;
    EXPECT_GT(middle.R, middle.G + 40) << middle;
    EXPECT_GT(middle.R, middle.B + 40) << middle;
    EXPECT_TRUE(Near(centred.At(2, 2), ColorOf(kBackground3d), 0));
    const auto box = ExtentOfNot(centred, ColorOf(kBackground3d));
    EXPECT_NEAR((box[0] + box[2]) / 2.0, 31.5, 1.0);
    EXPECT_NEAR((box[1] + box[3]) / 2.0, 23.5, 1.0);

    page_->PageElements.front()->Y3d = 600.0;
    const auto right = ExtentOfNot(Render(false), ColorOf(kBackground3d));
    EXPECT_GT(right[0], 40);
    page_->PageElements.front()->Y3d = 0.0;
    page_->PageElements.front()->Z3d = 500.0;
    const auto up = ExtentOfNot(Render(false), ColorOf(kBackground3d));
    EXPECT_GT(up[1], 30);
}

TEST_F(PresentationRenderTest, NearerElementHidesAFartherOneWhateverTheOrder)
{
    AddElement3d(400.0, 0.0, 0.0, 250.0, kOtherFill);  // nearer, drawn first
    AddElement3d(0.0, 0.0, 0.0, 500.0, kFill);
    const Rgba middle = Render(false).At(32, 24);
    EXPECT_GT(middle.G, middle.R + 40) << middle;
}

TEST_F(PresentationRenderTest, OrdinaryFramesUseThePresentationsAspectAndCubeFacesAspectOne)
{
    AddElement3d(0.0, 0.0, 0.0, 500.0, kFill);
    const auto widthOverHeight = [](const std::array<int, 4>& box) {
        return static_cast<double>(box[2] - box[0] + 1) / (box[3] - box[1] + 1);
    };
    const Rgba background = ColorOf(kBackground3d);
    // Without a presentation, the viewport's: the square looks square.
    EXPECT_NEAR(widthOverHeight(ExtentOfNot(Render(false), background)), 1.0, 0.15);

    // A presentation of 1920 x 1080 drawn into 64 x 48 pixels squeezes it by 0.75.
    Presentation presentation;
    presentation.SetSize(1920.0, 1080.0);
    InteractionEngine::SetIsVideoRendering(true, &presentation, nullptr);
    const double squeezed = widthOverHeight(ExtentOfNot(Render(false), background));
    InteractionEngine::SetIsVideoRendering(false, nullptr, nullptr);
    EXPECT_NEAR(squeezed, 0.75, 0.12);

    // A cube face spans 90 degrees both ways on any pixel size: stretched by 4/3.
    RenderEngine::RenderPagePresentation(page_, false, false, 0, 0);
    const auto face = ExtentOfNot(Frame::ReadCurrent(kWidth, kHeight), background);
    EXPECT_NEAR(widthOverHeight(face), 4.0 / 3.0, 0.2);
}

// The camera of each VR cube face, from the model-view matrix it leaves.
TEST_F(PresentationRenderTest, CubeFacesLookAroundTheMovedEye)
{
    RenderEngine::SetLookAtParams(1300.0, 0.0, 50.0, 0.0, 0.0, 50.0);
    struct Direction
    {
        double X, Y, Z;
    };
    struct Case
    {
        int Face;
        Direction Forward;
        Direction Up;
        Direction Right;
    };
    // Towards the centre is -x; the viewer's right is +y.
    const Case cases[] = {
        {0, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {1, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {2, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {3, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {4, {0, -1, 0}, {0, 0, 1}, {-1, 0, 0}}, {5, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    for (int eye = 0; eye < 2; ++eye)
        for (const Case& c : cases) {
            RenderEngine::RenderPagePresentation(page_, false, false, c.Face, eye);
            GLdouble m[16];
            glGetDoublev(GL_MODELVIEW_MATRIX, m);
            const auto expectRow = [&](int row, Direction d, const char* what) {
                EXPECT_NEAR(m[row], d.X, 0.01) << "face " << c.Face << " " << what;
                EXPECT_NEAR(m[4 + row], d.Y, 0.01) << "face " << c.Face << " " << what;
                EXPECT_NEAR(m[8 + row], d.Z, 0.01) << "face " << c.Face << " " << what;
            };
            expectRow(0, c.Right, "right");
            expectRow(1, c.Up, "up");
            expectRow(2, {-c.Forward.X, -c.Forward.Y, -c.Forward.Z}, "backward");
            // The eye: -R^T t. Eye 0 (the left eye) moves to -y, eye 1 to +y.
            for (int k = 0; k < 3; ++k) {
                const double position = -(m[4 * k] * m[12] + m[4 * k + 1] * m[13] + m[4 * k + 2] * m[14]);
                const double expected = k == 0 ? 1300.0 : k == 1 ? (eye == 0 ? -7.0 : 7.0) : 50.0;
                EXPECT_NEAR(position, expected, 1e-3) << "face " << c.Face << " eye " << eye << " axis " << k;
            }
        }
}

// ---- Read-back ----

TEST_F(PresentationRenderTest, WebmFramesStartAtTheTopAndWmvFramesAtTheBottomAllOpaque)
{
    // The top half of the frame is the element, faded to half so that the
    // framebuffer's own alpha is not 255. One page unit a pixel.
    AddElement("Square", -5.0, 24.0, 74.0, 40.0, kFill);
    RenderEngine::SetOrthoParamsPresentation(0.0, kWidth, 0.0, kHeight, 45.0);
    const Rgba top = Mix(ColorOf(kFill), ColorOf(kBackground), 0.5);
    const Rgba bottom = ColorOf(kBackground);
    const Frame webm =
        Frame::Of(RenderEngine::RenderPagePresentationPixelBuffer(page_, true, kWidth, kHeight, false), kWidth, kHeight);
    const Frame wmv =
        Frame::Of(RenderEngine::RenderPagePresentationPixelBuffer(page_, true, kWidth, kHeight, true), kWidth, kHeight);
    ASSERT_TRUE(webm.IsValid() && wmv.IsValid());
    for (const int x : {20, 32, 44}) {
        EXPECT_TRUE(Near(webm.At(x, 0), top)) << webm.At(x, 0);
        EXPECT_TRUE(Near(webm.At(x, kHeight - 1), bottom, 0)) << webm.At(x, kHeight - 1);
        EXPECT_TRUE(Near(wmv.At(x, 0), bottom, 0)) << wmv.At(x, 0);
        EXPECT_TRUE(Near(wmv.At(x, kHeight - 1), top)) << wmv.At(x, kHeight - 1);
    }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            ASSERT_EQ(webm.At(x, y).A, 255);
            ASSERT_EQ(wmv.At(x, y).A, 255);
            ASSERT_TRUE(Near(webm.At(x, y), wmv.At(x, kHeight - 1 - y), 0));
        }
    // A buffer given for reuse, whatever it held, takes the same frame.
    for (const bool isWmv : {false, true}) {
        const std::size_t bytes = static_cast<std::size_t>(kWidth) * kHeight * 4;
        auto given = std::make_unique<std::uint8_t[]>(bytes);
        std::fill(given.get(), given.get() + bytes, std::uint8_t{0x55});
        const std::uint8_t* address = given.get();
        const std::unique_ptr<std::uint8_t[]> again =
            RenderEngine::RenderPagePresentationPixelBuffer(page_, true, kWidth, kHeight, isWmv, std::move(given));
        EXPECT_EQ(again.get(), address) << (isWmv ? "wmv" : "webm");
        EXPECT_TRUE(Frame::Of(again, kWidth, kHeight).Pixels == (isWmv ? wmv : webm).Pixels)
            << (isWmv ? "wmv" : "webm");
    }
}

TEST_F(PresentationRenderTest, PageImageTileStartsWithTheTopOfTheRectangle)
{
    // The element fills the upper half of the rectangle (0, 0)..(64, 48).
    AddElement("Square", -10.0, 24.0, 84.0, 40.0, kFill);
    const Frame tile = Frame::Of(RenderEngine::RenderPageToPixelBuffer(page_, 0, kWidth, 0, kHeight, kWidth, kHeight,
                                                                       10.0f, 20.0f, 30.0f, 1.0f),
                                 kWidth, kHeight);
    ASSERT_TRUE(tile.IsValid());
    EXPECT_TRUE(Near(tile.At(32, 2), ColorOf(kFill))) << tile.At(32, 2);
    EXPECT_TRUE(Near(tile.At(32, kHeight - 3), {10, 20, 30, 255}, 0)) << tile.At(32, kHeight - 3);
    EXPECT_EQ(tile.At(5, kHeight - 3).A, 255);
}

TEST_F(PresentationRenderTest, PageImageTileOnATransparentBackgroundKeepsItsAlpha)
{
    AddElement("Square", -10.0, 24.0, 84.0, 40.0, kFill);
    const Frame tile = Frame::Of(RenderEngine::RenderPageToPixelBuffer(page_, 0, kWidth, 0, kHeight, kWidth, kHeight,
                                                                       10.0f, 20.0f, 30.0f, 0.0f),
                                 kWidth, kHeight);
    ASSERT_TRUE(tile.IsValid());
    // The element is opaque with its own colour; the background stays clear.
    EXPECT_TRUE(Near(tile.At(32, 2), ColorOf(kFill))) << tile.At(32, 2);
    EXPECT_EQ(tile.At(32, 2).A, 255);
    EXPECT_EQ(tile.At(32, kHeight - 3).A, 0) << tile.At(32, kHeight - 3);
    // The editor's blending is back for the next frame.
    GLint blendSourceAlpha = 0;
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSourceAlpha);
    EXPECT_EQ(blendSourceAlpha, GL_SRC_ALPHA);
}

TEST_F(PresentationRenderTest, UnusableSizesGiveNoBuffer)
{
    const std::pair<int, int> sizes[] = {{0, kHeight}, {kWidth, 0}, {-4, kHeight}, {kWidth + 1, kHeight},
                                         {kWidth, kHeight + 1}, {INT_MAX, INT_MAX}, {INT_MIN, 1}};
    for (const auto& [width, height] : sizes) {
        EXPECT_EQ(RenderEngine::RenderPagePresentationPixelBuffer(page_, true, width, height, false), nullptr)
            << width << " x " << height;
        EXPECT_EQ(RenderEngine::RenderPageToPixelBuffer(page_, 0, 10, 0, 10, width, height, 0, 0, 0, 1), nullptr)
            << width << " x " << height;
    }
    // A VR face of an unusable size leaves no face behind, and the band is
    // not written from missing faces.
    RenderEngine::VrFaces faces;
    std::vector<std::uint8_t> frame(64, 9);
    for (int face = 0; face < 6; ++face)
        RenderEngine::RenderPagePresentationPixelBufferVr(page_, false, kWidth + 1, 2, frame.data(), face, 0, faces);
    for (const auto& face : faces)
        EXPECT_EQ(face, nullptr);
    for (const std::uint8_t byte : frame)
        EXPECT_EQ(byte, 9);
    // Faces and eyes out of range, and no frame at all, do nothing.
    RenderEngine::RenderPagePresentationPixelBufferVr(page_, false, 4, 4, frame.data(), 6, 0, faces);
    RenderEngine::RenderPagePresentationPixelBufferVr(page_, false, 4, 4, frame.data(), -1, 0, faces);
    RenderEngine::RenderPagePresentationPixelBufferVr(page_, false, 4, 4, frame.data(), 0, 2, faces);
    for (int face = 0; face < 6; ++face)
        RenderEngine::RenderPagePresentationPixelBufferVr(page_, false, 4, 4, nullptr, face, 1, faces);
    for (const auto& face : faces)
        EXPECT_EQ(face, nullptr);

    // Faces of another size than the last one are not resampled: the
    // frame, made for the last size, is left as it was.
    std::vector<std::uint8_t> band(Vr360Resampler::FrameBytes(16, 12), 9);
    for (int face = 0; face < 5; ++face)
        RenderEngine::RenderPagePresentationPixelBufferVr(page_, false, 8, 6, band.data(), face, 0, faces);
    RenderEngine::RenderPagePresentationPixelBufferVr(page_, false, 16, 12, band.data(), 5, 0, faces);
    for (const std::uint8_t byte : band)
        ASSERT_EQ(byte, 9);
    for (int face = 0; face < 6; ++face)
        RenderEngine::RenderPagePresentationPixelBufferVr(page_, false, 16, 12, band.data(), face, 0, faces);
    EXPECT_NE(band[band.size() - 4], 9) << "the lower band is written once all six faces fit";
}

TEST(PresentationReadBackTest, WithoutAContextThereIsNoBuffer)
{
    ASSERT_FALSE(OpenGlContext::HasCurrent());
    EXPECT_EQ(RenderEngine::RenderPagePresentationPixelBuffer(nullptr, true, 8, 8, false), nullptr);
    EXPECT_EQ(RenderEngine::RenderPageToPixelBuffer(nullptr, 0, 8, 0, 8, 8, 8, 0, 0, 0, 1), nullptr);
}

// ---- VR 360 ----

TEST_F(PresentationRenderTest, VrFrameShowsTheElementAheadInTheMiddleOfEachEyesBand)
{
    // Faces of 32 x 24: a frame of 64 x 48. The element stands between the
    // eye and the axis.
    constexpr int w = 32;
    constexpr int h = 24;
    AddElement3d(0.0, 0.0, 0.0, 500.0, kFill);
    std::vector<std::uint8_t> data(Vr360Resampler::FrameBytes(w, h), 0);
    RenderEngine::VrFaces faces;
    for (int eye = 0; eye < 2; ++eye)
        for (int face = 0; face < 6; ++face) {
            RenderEngine::RenderPagePresentationPixelBufferVr(page_, false, w, h, data.data(), face, eye, faces);
            // Faces are kept until the sixth, then released.
            EXPECT_EQ(faces[face] != nullptr, face < 5) << "face " << face;
        }
    const Frame frame = Frame::Of(data.data(), 2 * w, 2 * h);
    const Rgba background = ColorOf(kBackground3d);
    for (const int bandTop : {0, h}) {
        const Rgba ahead = frame.At(w, bandTop + h / 2);
        EXPECT_GT(ahead.R, ahead.G + 40) << "band at " << bandTop << ": " << ahead;
        EXPECT_TRUE(Near(frame.At(0, bandTop + h / 2), background, 0)) << "behind";
        EXPECT_TRUE(Near(frame.At(w / 2, bandTop + h / 2), background, 0)) << "left";
        EXPECT_TRUE(Near(frame.At(3 * w / 2, bandTop + h / 2), background, 0)) << "right";
        EXPECT_TRUE(Near(frame.At(w, bandTop), background, 0)) << "up";
    }
}

// A VR frame is the six faces of each eye, each drawn in full on its own as
// an ordinary cube face, resampled: also when the faces are smaller than the
// framebuffer and some see nothing.
TEST_F(PresentationRenderTest, VrFrameIsItsFacesDrawnOneByOneAndResampled)
{
    constexpr int w = kWidth / 2;
    constexpr int h = kHeight / 2;
    AddSceneAroundTheEye();
    std::vector<std::uint8_t> expected(Vr360Resampler::FrameBytes(w, h), 0);
    for (int eye = 0; eye < 2; ++eye) {
        std::array<Frame, 6> drawn;
        std::array<const std::uint8_t*, 6> pointers{};
        for (int face = 0; face < 6; ++face) {
            // Whatever the framebuffer held outside the face.
            glClearColor(0.9f, 0.1f, 0.5f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glViewport(0, 0, w, h);
            RenderEngine::RenderPagePresentation(page_, false, false, face, eye);
            drawn[face] = Frame::ReadCurrent(w, h);
            pointers[face] = drawn[face].Pixels.data();
        }
        ASSERT_TRUE(Vr360Resampler::FillEyeBand(pointers, w, h, eye, expected.data(), expected.size()));
    }

    // Also with the read-back's memory made ahead (as the video generation does).
    RenderEngine::PrepareVrReadBack(w, h);
    for (int round = 0; round < 2; ++round) {
        std::vector<std::uint8_t> data(Vr360Resampler::FrameBytes(w, h), 0);
        RenderEngine::VrFaces faces;
        for (int eye = 0; eye < 2; ++eye)
            for (int face = 0; face < 6; ++face)
                RenderEngine::RenderPagePresentationPixelBufferVr(page_, false, w, h, data.data(), face, eye, faces);
        EXPECT_TRUE(data == expected) << "frame " << round;
    }
}

// Faces leave out the elements they cannot see, and a face that sees none is
// not drawn at all; the frames stay the same to the byte.
TEST_F(PresentationRenderTest, VrFramesAreTheSameWhetherFacesLeaveOutWhatTheyCannotSee)
{
    constexpr int w = kWidth;
    constexpr int h = kHeight;
    PageElement* ahead = AddSceneAroundTheEye();
    // A frame of twelve faces; between is called after each face.
    const auto frameOf = [&](bool culling, const std::function<void(int, int)>& between) {
        RenderEngine::SetCubeFaceCulling(culling);
        std::vector<std::uint8_t> data(Vr360Resampler::FrameBytes(w, h), 0);
        RenderEngine::VrFaces faces;
        for (int eye = 0; eye < 2; ++eye)
            for (int face = 0; face < 6; ++face) {
                RenderEngine::RenderPagePresentationPixelBufferVr(page_, false, w, h, data.data(), face, eye, faces);
                if (between)
                    between(eye, face);
            }
        RenderEngine::SetCubeFaceCulling(true);
        return data;
    };
    const auto nothing = std::function<void(int, int)>();

    const std::vector<std::uint8_t> plain = frameOf(false, nothing);
    const Rgba background = ColorOf(kBackground3d);
    const Frame picture = Frame::Of(plain.data(), 2 * w, 2 * h);
    ASSERT_FALSE(Near(picture.At(w, h + h / 2), background, 10)) << "the element ahead is in the frame";
    ASSERT_TRUE(Near(picture.At(w / 4, h + h / 2), background, 0)) << "the frame has empty places";
    // Twice in a row: the faces that see nothing keep their memory.
    EXPECT_TRUE(frameOf(true, nothing) == plain);
    EXPECT_TRUE(frameOf(true, nothing) == plain);

    // Elements moved, and another background, between frames.
    ahead->Y3d = 150.0;
    page_->SetThreedBackgroundColor(kBackground.Clone());
    const std::vector<std::uint8_t> moved = frameOf(false, nothing);
    EXPECT_FALSE(moved == plain);
    EXPECT_TRUE(frameOf(true, nothing) == moved);

    // An element moved during a frame, and another frame drawn between its
    // faces: the faces after it are drawn in full and the frame is the
    // same as without leaving anything out.
    const auto disturbed = [&](bool culling) {
        ahead->Y3d = 150.0;
        return frameOf(culling, [&](int eye, int face) {
            if (eye == 0 && face == 1)
                ahead->Y3d = -150.0;
            if (eye == 0 && face == 3)
                RenderEngine::RenderPagePresentation(page_, false, false, -1, -1);
        });
    };
    EXPECT_TRUE(disturbed(true) == disturbed(false));
}

// What a VR frame shows decides its key: nothing changed, the same key; any
// change to the camera, an element, the background, the textures or the
// face size, another key. 2D frames and a switched-off engine give none.
TEST_F(PresentationRenderTest, VrFrameKeyFollowsEverythingTheFrameShows)
{
    PageElement* ahead = AddSceneAroundTheEye();
    const auto key = [&] { return RenderEngine::VrFrameKey(page_, false, 64, 48); };
    ASSERT_FALSE(key().empty());
    EXPECT_EQ(key(), key());
    struct Change
    {
        const char* name;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"camera", [] { RenderEngine::SetLookAtParams(1300.0, 10.0, 50.0, 0.0, 0.0, 50.0); }},
        {"camera target", [] { RenderEngine::SetLookAtParams(1300.0, 10.0, 50.0, 0.0, 0.0, 51.0); }},
        {"element placed", [&] { ahead->Y3d = 150.0; }},
        {"element turned", [&] { ahead->Tetha3d = 0.3; }},
        {"element text", [&] { ahead->SetText("another text"); }},
        {"background", [&] { page_->SetThreedBackgroundColor(kBackground.Clone()); }},
        {"texture", [] {
             const unsigned int texture = GlTextures::Generate();
             const std::uint8_t pixel[4] = {1, 2, 3, 255};
             GlTextures::UploadBgra(texture, pixel, 1, 1, 1);
             GlTextures::Delete(texture);
         }},
        {"element added", [&] { AddElement3d(0.0, 900.0, 0.0, 100.0, kFill); }},
    };
    for (const Change& change : changes) {
        const std::vector<std::uint64_t> before = key();
        change.apply();
        EXPECT_NE(key(), before) << change.name;
    }
    EXPECT_NE(RenderEngine::VrFrameKey(page_, false, 64, 40), key()) << "face size";
    EXPECT_TRUE(RenderEngine::VrFrameKey(page_, true, 64, 48).empty()) << "2D";
    EXPECT_TRUE(RenderEngine::VrFrameKey(nullptr, false, 64, 48).empty()) << "no page";
    RenderEngine::SetVrFrameKeys(false);
    const bool switchedOff = key().empty();
    RenderEngine::SetVrFrameKeys(true);
    EXPECT_TRUE(switchedOff);
}
} // namespace
