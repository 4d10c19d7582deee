// The connection drag handle: geometry, state colours, its label texture and
// the drawn editor frame.
#include <GL/glew.h>

#include "EngineTestSupport.h"

#include "BaseEngine/DragConnector.h"
#include "BaseEngine/GeometryToolbox.h"
#include "BaseEngine/TalvermindColor.h"
#include "RenderEngine/RenderEngine.h"
#include "support/GlTestContext.h"

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <cstdlib>

using enginetest::EngineTest;

namespace
{
// Compares the three 8-bit channels one by one, the tolerance included, and leaves alpha out. With
// a tolerance of 12 a red of 100 matches 88 to 112.
bool near(const QColor& pixel, const TalvermindColor& color, int tolerance)
{
    return std::abs(pixel.red() - color.R) <= tolerance && std::abs(pixel.green() - color.G) <= tolerance &&
           std::abs(pixel.blue() - color.B) <= tolerance;
}
}

TEST(DragConnectorTest, ConstructionKeepsPlaceSizeAndTextWithACircle)
{
    // The int only lends a distinct, non-null address. The test compares the pointer and never
    // follows it, so the constructor must do no more than store it.
    int element = 0;
    PageElement* pageElement = reinterpret_cast<PageElement*>(&element);
    DragConnector handle(10.0, 20.0, 32.0, 32.0, "\u2BC8", pageElement);
    EXPECT_DOUBLE_EQ(handle.GetX(), 10.0);
    EXPECT_DOUBLE_EQ(handle.GetY(), 20.0);
    EXPECT_DOUBLE_EQ(handle.GetWidth(), 32.0);
    EXPECT_DOUBLE_EQ(handle.GetHeight(), 32.0);
    EXPECT_EQ(handle.GetText(), "\u2BC8");
    EXPECT_EQ(handle.GetPageElement(), pageElement);
    EXPECT_EQ(handle.GetTextTextureWidth(), 128);
    EXPECT_EQ(handle.GetTextTextureHeight(), 128);
    EXPECT_FALSE(handle.IsVisible());
    EXPECT_FALSE(handle.IsSelected());
    EXPECT_FALSE(handle.IsHovered());
    EXPECT_FALSE(handle.IsTextureGenerated());
    EXPECT_EQ(handle.TextTexture, 0u);
    EXPECT_EQ(handle.GetPolygon(), GeometryToolbox::CreateCirclePolygon(32.0, 32.0));
    // The polygon is a flat list of alternating x and y values, so 145 points make 290 numbers.
    EXPECT_EQ(handle.GetPolygon().size(), 2u * 145u);
}

// GetPolygon stays in the handle's own coordinates whatever MoveTo does, and GetMovedPolygon
// returns a shifted copy. With the place (-7.5, 100), a local point (16, 0) comes out as (8.5,
// 100). The loop steps by two because x and y take different offsets.
TEST(DragConnectorTest, TheMovedPolygonIsTheCircleAtTheHandlesPlace)
{
    DragConnector handle(0.0, 0.0, 32.0, 32.0, "x", nullptr);
    handle.MoveTo(-7.5, 100.0);
    const Polygon moved = handle.GetMovedPolygon();
    const Polygon& circle = handle.GetPolygon();
    ASSERT_EQ(moved.size(), circle.size());
    for (std::size_t i = 0; i < moved.size(); i += 2)
    {
        EXPECT_DOUBLE_EQ(moved[i], circle[i] - 7.5);
        EXPECT_DOUBLE_EQ(moved[i + 1], circle[i + 1] + 100.0);
    }
}

// Selection wins over hovering: the last two rows expect the same colour, so the hover colour
// shows on an unselected handle only. A new handle for each row keeps one state from leaking into
// the next.
TEST(DragConnectorTest, TheFaceColourFollowsTheState)
{
    struct Case
    {
        bool selected, hovered;
        double hue, saturation, brightness;
    };
    const Case cases[] = {
        {false, false, 0.17, 0.24, 0.48},
        {false, true, 0.094, 0.72, 0.72},
        {true, false, 0.34, 0.72, 0.24},
        {true, true, 0.34, 0.72, 0.24},
    };
    for (const Case& c : cases)
    {
        DragConnector handle(0.0, 0.0, 32.0, 32.0, "\u2BC5", nullptr);
        handle.SetIsSelected(c.selected);
        handle.SetIsHovered(c.hovered);
        const auto color = handle.CreateStateColor();
        EXPECT_DOUBLE_EQ(color->Hue, c.hue);
        EXPECT_DOUBLE_EQ(color->Saturation, c.saturation);
        EXPECT_DOUBLE_EQ(color->Brightness, c.brightness);
        EXPECT_EQ(color->A, 255);

        // The face runs downwards from the state colour to white.
        const QImage bitmap = handle.CreateTextBitmap();
        ASSERT_EQ(bitmap.width(), 128);
        ASSERT_EQ(bitmap.height(), 128);
        // Only the top left pixel is compared, where the gradient has hardly left the state
        // colour. The 12 levels per channel leave room for the blend and for rounding.
        EXPECT_TRUE(near(bitmap.pixelColor(0, 0), *color, 12)) << bitmap.pixelColor(0, 0).name().toStdString();
    }
}

// The face fills the top left 32 by 32 pixels of the bitmap, so its centre is (16, 16). A sample 5
// pixels towards the tip must hit the arrow and one 8 pixels the other way must miss it. For the
// glyph pointing right these are (21, 16) and (8, 16), for the one pointing up (16, 11) and (16,
// 24).
TEST(DragConnectorTest, TheArrowPointsToItsSide)
{
    struct Case
    {
        const char* glyph;
        int dx, dy; // towards the tip, bitmap rows running downwards
    };
    const Case cases[] = {{"\u2BC8", 1, 0}, {"\u2BC5", 0, -1}, {"\u2BC7", -1, 0}, {"\u2BC6", 0, 1}};
    // All three channels must be under 90, so a strongly coloured pixel with one bright channel
    // does not count as part of the arrow.
    const auto isDark = [](const QColor& pixel) {
        return pixel.red() < 90 && pixel.green() < 90 && pixel.blue() < 90;
    };
    for (const Case& c : cases)
    {
        DragConnector handle(0.0, 0.0, 32.0, 32.0, c.glyph, nullptr);
        const QImage bitmap = handle.CreateTextBitmap();
        EXPECT_TRUE(isDark(bitmap.pixelColor(16 + 5 * c.dx, 16 + 5 * c.dy))) << c.glyph;
        EXPECT_FALSE(isDark(bitmap.pixelColor(16 - 8 * c.dx, 16 - 8 * c.dy))) << c.glyph;
        // Outside the 32 by 32 face nothing is drawn but the fill.
        EXPECT_FALSE(isDark(bitmap.pixelColor(60, 60)));
    }
}

TEST(DragConnectorTest, TheLabelTextureIsBuiltOnlyWithAContextAndOnlyOnAChange)
{
    DragConnector handle(0.0, 0.0, 32.0, 32.0, "\u2BC6", nullptr);
    // This part runs only while no context is current. With one left current, the calls below
    // could build a texture and the zero count would not hold.
    if (!OpenGlContext::HasCurrent())
    {
        handle.UpdateTextTexture();
        handle.SetIsHovered(true);
        EXPECT_FALSE(handle.IsTextureGenerated());
        EXPECT_EQ(handle.GetTextureBuildCount(), 0);
        // Puts the state back before the counted part. Left hovered, the handle would see the
        // later SetIsHovered(false) as a change and the count would be 2 instead of 1.
        handle.SetIsHovered(false);
    }

    REQUIRE_GL_CONTEXT(context, 64, 64);
    handle.UpdateTextTexture();
    EXPECT_TRUE(handle.IsTextureGenerated());
    const unsigned int texture = handle.TextTexture;
    EXPECT_NE(texture, 0u);
    EXPECT_EQ(handle.GetTextureBuildCount(), 1);

    handle.SetIsHovered(false); // unchanged
    handle.SetIsSelected(false);
    EXPECT_EQ(handle.GetTextureBuildCount(), 1);
    // From here the count goes 1, 2, 2, 3: a real change builds once, a repeated value builds
    // nothing, and selecting a hovered handle is a change of its own.
    handle.SetIsHovered(true);
    EXPECT_EQ(handle.GetTextureBuildCount(), 2);
    handle.SetIsHovered(true);
    EXPECT_EQ(handle.GetTextureBuildCount(), 2);
    handle.SetIsSelected(true);
    EXPECT_EQ(handle.GetTextureBuildCount(), 3);
    EXPECT_EQ(handle.TextTexture, texture) << "the same texture name is filled again";
}

// The engine's frame draws the current page with the view's rectangle.
TEST_F(EngineTest, TheFrameDrawsTheCurrentPageInTheViewRectangle)
{
    REQUIRE_GL_CONTEXT(context, 200, 100);
    InteractionEngine::Initialize(200.0, 100.0);
    InteractionEngine::OnOpenGlContextReady();
    // The viewport has the size given to Initialize, so a view pixel and a framebuffer pixel are
    // the same for the reads below.
    glViewport(0, 0, 200, 100);
    auto format = std::make_unique<PageElementFormat>();
    format->Background = std::make_unique<TalvermindBrush>(
        GradientStyle::SOLID, std::make_unique<TalvermindColor>(0.0, 1.0, 1.0, 255), nullptr);
    Page* page = CurrentPage();
    Element* square = StandardElementLibrary::Instance().GetElementByName("Square");
    page->PageElements.push_back(
        std::make_unique<PageElement>(square, 20.0, 20.0, 60.0, 60.0, std::move(format), "", page, true));
    // The element's page square 20..80 shows at view pixels 40..160 at zoom 2
    // about the origin (0, 0).
    InteractionEngine::SetZoom(2.0);
    // Set after the zoom, so the frame starts from (0, 0) whatever the zoom change did to the
    // origin.
    InteractionEngine::ChangeOrigin(0.0, 0.0);
    InteractionEngine::Render();
    unsigned char inside[4] = {};
    unsigned char outside[4] = {};
    // At zoom 2 the pixel (100, 50) is the page point (50, 25), inside the square, and (190, 95)
    // is (95, 47.5), to the right of its edge at 80.
    glReadPixels(100, 50, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, inside);
    glReadPixels(190, 95, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, outside);
    EXPECT_GT(inside[0], 200) << "red fill expected at the element's centre";
    EXPECT_LT(inside[1], 60);
    const auto background = RenderEngine::CreateDefaultBackgroundColor();
    EXPECT_NEAR(outside[0], background->R, 2);
    EXPECT_NEAR(outside[1], background->G, 2);
    EXPECT_NEAR(outside[2], background->B, 2);
    // TearDown calls ClearMemory again after this, so it has to bear a second call on an engine
    // already cleared.
    InteractionEngine::ClearMemory();
}
