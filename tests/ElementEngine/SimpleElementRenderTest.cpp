// Shapes drawing themselves through the render engine's primitives, read back
// from an off-screen framebuffer.
#include "RenderEngine/RenderTestSupport.h"

#include "ElementEngine/Element.h"

using namespace rendertest;

namespace
{
const TalvermindColor kRedFill(0.0, 1.0, 1.0, 255);
const Rgba kTransparent{0, 0, 0, 0};

class SimpleElementRenderTest : public PageViewFixture
{
protected:
    PageElement* AddPictureElement(const std::string& shape, double x, double y, double width, double height,
                                   const Rgba& picture)
    {
        PageElement* element = AddElement(shape, x, y, width, height, kRedFill);
        element->SetImage(TwoColourPng(picture, picture));
        element->SetText("");
        return element;
    }

    Polygon Draw(PageElement* element, bool is2d = true)
    {
        glColor4ub(255, 255, 255, 255);
        return element->TheElement->Render(&PointAt(element, is2d));
    }
};

TEST_F(SimpleElementRenderTest, RenderReturnsTheBoundaryPolygonIn2dAnd3d)
{
    for (const char* name : {"Square", "Circle", "E13", "E17", "E18", "E19", "Pie chart"}) {
        PageElement* element = AddElement(name, 30, 40, 120, 90, kRedFill);
        const Polygon expected = element->TheElement->GetBoundaryPolygon(30, 40, element->GetWidth(),
                                                                         element->GetHeight());
        EXPECT_EQ(Draw(element, true), expected) << name;
        EXPECT_EQ(Draw(element, false), expected) << name;
    }
}

TEST_F(SimpleElementRenderTest, FolderBodyTakesTheFirstColourAndTheTabTheTexture)
{
    // Reference 800 by 100 scaled to 200 by 100: body 0..200 x 20..90, tab
    // over its top-left (E17: x 0..125) or top-right (E18: x 75..200), y 60..120.
    const struct
    {
        const char* Name;
        int TabX, EmptyX;
    } folders[] = {{"E17", 60, 150}, {"E18", 150, 30}};
    for (const auto& folder : folders) {
        UsePageView();
        PageElement* element = AddPictureElement(folder.Name, 0, 20, 200, 100, kGreen);
        Draw(element);
        EXPECT_TRUE(Near(ReadPixel(100, 50), kRed)) << folder.Name << ReadPixel(100, 50);
        EXPECT_TRUE(Near(ReadPixel(folder.TabX, 110), kGreen)) << folder.Name << ReadPixel(folder.TabX, 110);
        EXPECT_TRUE(Near(ReadPixel(folder.EmptyX, 110), kTransparent, 0)) << folder.Name;
        page_->PageElements.pop_back();
    }
}

struct OutlineCase
{
    const char* Shape;
    bool BlackBorders;
    bool PageBackground;
    bool Wide; // 4 pixels rather than 2
};

class SimpleElementOutlineTest : public SimpleElementRenderTest, public ::testing::WithParamInterface<OutlineCase>
{
};

TEST_P(SimpleElementOutlineTest, OutlineHasThePageColourOrBlack)
{
    const OutlineCase& c = GetParam();
    const TalvermindColor pageColor(0.8, 0.6, 0.9, 255);
    if (c.PageBackground)
        page_->SetEditorAnd2dBackgroundColor(pageColor.Clone());
    page_->SetIsBlackBordersAndConnections(c.BlackBorders);
    PageElement* element = AddElement(c.Shape, 50, 50, 100, 100, kRedFill);
    Draw(element);
    const Rgba outline = c.BlackBorders     ? kBlack
                         : c.PageBackground ? ColorOf(pageColor)
                                            : ColorOf(*RenderEngine::CreateDefaultBackgroundColor());
    // The left edge is x = 50: a 2-wide line covers 49..51, a 4-wide one 48..52.
    EXPECT_TRUE(Near(ReadPixel(50, 70), outline, 8)) << ReadPixel(50, 70);
    EXPECT_TRUE(Near(ReadPixel(51, 70), c.Wide ? outline : kRed, 8)) << ReadPixel(51, 70);
    EXPECT_TRUE(Near(ReadPixel(53, 70), kRed, 8)) << ReadPixel(53, 70);
    // The outline leaves the colour opaque white.
    GLfloat current[4] = {0, 0, 0, 0};
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_FLOAT_EQ(current[0] + current[1] + current[2] + current[3], 4.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Outlines, SimpleElementOutlineTest,
    ::testing::Values(OutlineCase{"Square", false, false, false}, OutlineCase{"Square", false, true, false},
                      OutlineCase{"Square", true, true, false}, OutlineCase{"E17", false, false, true},
                      OutlineCase{"E17", true, false, true}, OutlineCase{"E18", true, true, true}),
    [](const ::testing::TestParamInfo<OutlineCase>& info) {
        return std::string(info.param.Shape) + (info.param.BlackBorders ? "BlackBorders" : "") +
               (info.param.PageBackground ? "PageBackground" : "");
    });

TEST_F(SimpleElementRenderTest, ThreeDFolderDrawsOnlyItsPanel)
{
    // 400 wide: a panel of 250 by 90 with a 156.25 wide tab, centred on
    // (Y3d, Z3d) = (0, 0): scene y -125..125, z -45..45, the part right of
    // the tab only up to z 15.
    PageElement* folder = AddPictureElement("E17", 0, 0, 400, 100, kGreen);
    UseSceneView(-100.0, -100.0);
    glDisable(GL_BLEND);
    Draw(folder, false);
    EXPECT_EQ(ReadPixel(100, 130).A, 255);  // scene (0, 30): the tab
    EXPECT_EQ(ReadPixel(100, 110).A, 255);  // scene (0, 10): the panel
    EXPECT_EQ(ReadPixel(180, 130).A, 0);    // scene (80, 30): the 2D tab would be here
    EXPECT_EQ(ReadPixel(100, 150).A, 0);    // scene (0, 50): above the panel
}

TEST_F(SimpleElementRenderTest, ThreeDElementIsExtrudedInItsFirstColour)
{
    PageElement* element = AddPictureElement("Square", 10, 20, 100, 60, kGreen);
    element->Y3d = 300.0;
    element->Z3d = -600.0;
    UsePageView();
    Draw(element, true);
    EXPECT_TRUE(Near(ReadPixel(60, 50), kGreen)) << ReadPixel(60, 50);

    // Seen straight on, the back face (opaque, drawn last) covers the
    // textured front: scene y 250..350, z -630..-570.
    UseSceneView(250.0, -700.0);
    Draw(element, false);
    EXPECT_TRUE(Near(ReadPixel(50, 100), kRed)) << ReadPixel(50, 100);
    EXPECT_TRUE(Near(ReadPixel(150, 100), kTransparent, 0)) << ReadPixel(150, 100);
    // No outline in 3D: the plane's edge has the face colour.
    EXPECT_TRUE(Near(ReadPixel(1, 100), kRed)) << ReadPixel(1, 100);
}
} // namespace
