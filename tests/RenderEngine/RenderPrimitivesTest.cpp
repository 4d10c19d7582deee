// The drawing primitives: tessellated fills, outlines, lines, labels, the 3D
// placement of an element's plane and its texture coordinates.
#include "RenderEngine/RenderTestSupport.h"

#include "ElementEngine/Element.h"
#include "ElementEngine/ElementRenderInfo.h"
#include "RenderEngine/RenderTessellation.h"

using namespace rendertest;

// Draws primitives into an off-screen frame and reads back pixels or GL state, or calls the
// tessellation helpers and compares the coordinates they return. The fixture supplies a current
// context, a book with one page and a view of one pixel per page unit, cleared to transparent
// black, so an untouched pixel reads as zero. Element-dependent code works on the record that
// PointAt fills and publishes through RenderEngine, so PointAt comes first. Is2d in that record
// selects page or scene coordinates, and the tests that draw in 3D also replace the projection
// with UseSceneView. Near and CountDifferent ignore alpha, which therefore gets its own checks.
class RenderEngineTestAccess
{
public:
    static void RenderLabelWithTexture(HyperConnectionBranch* branch) { RenderEngine::RenderLabelWithTexture(branch); }
};

namespace
{
// Hue, saturation and brightness are fractions, alpha runs to 255. Brightness 0.8 gives a
// strongest channel of about 204, so this fill cannot be mistaken for the cleared frame.
const TalvermindColor kFill(0.6, 0.7, 0.8, 255);

class RenderPrimitivesTest : public PageViewFixture
{
};

TEST_F(RenderPrimitivesTest, PolygonsOfFewerThanThreePointsFillNothing)
{
    // Coordinates are flat x, y pairs: these hold no point, one point, two points, and two points
    // plus a stray x.
    const Polygon polygons[] = {{}, {10.0, 10.0}, {10.0, 10.0, 190.0, 190.0}, {10.0, 10.0, 190.0, 190.0, 5.0}};
    for (const Polygon& polygon : polygons) {
        RenderEngine::RenderPolygonWithColor(polygon, kFill);
        // The frame is not cleared between rounds, so a stray pixel from an earlier polygon would
        // fail the later rounds too.
        EXPECT_EQ(CountDifferent(0, 0, kSize, kSize, {0, 0, 0, 0}, 0), 0) << polygon.size() << " values";
    }
    RenderEngine::RenderPolygonWithColor({10.0, 10.0, 190.0, 10.0, 10.0, 190.0}, kFill);
    // (50, 50) lies inside the triangle, whose slanted side runs along x + y = 200. This shows
    // that three points are enough to fill.
    EXPECT_TRUE(Near(ReadPixel(50, 50), ColorOf(kFill), 0));
}

TEST_F(RenderPrimitivesTest, ColourFillKeepsItsAlpha)
{
    // With the fixture's blending on, alpha 100 would be stored as 100 * 100 / 255, about 39, and
    // red as 100. Without it the written values can be read back exactly.
    glDisable(GL_BLEND);
    const TalvermindColor translucent(0.0, 1.0, 1.0, 100);
    RenderEngine::RenderPolygonWithColor({20.0, 20.0, 180.0, 20.0, 180.0, 180.0, 20.0, 180.0}, translucent);
    const Rgba pixel = ReadPixel(100, 100);
    EXPECT_EQ(pixel.R, 255);
    EXPECT_EQ(pixel.A, 100);
}

TEST_F(RenderPrimitivesTest, OutlineIgnoresAlphaAndLeavesOpaqueWhite)
{
    // The second colour has alpha 40: if the outline were blended with it, only about 16 percent
    // of the colour would reach the black frame. Black, the third, would show up in the current
    // colour if white were not restored.
    const TalvermindColor colors[] = {TalvermindColor(0.0, 1.0, 1.0, 255), TalvermindColor(0.33, 1.0, 0.5, 40),
                                      TalvermindColor(0.0, 0.0, 0.0, 255)};
    for (const TalvermindColor& color : colors) {
        glClear(GL_COLOR_BUFFER_BIT);
        RenderEngine::RenderPolygonOutline({50.0, 50.0, 150.0, 50.0, 150.0, 150.0, 50.0, 150.0}, color, 4.0f);
        GLfloat current[4] = {0, 0, 0, 0};
        glGetFloatv(GL_CURRENT_COLOR, current);
        EXPECT_FLOAT_EQ(current[0], 1.0f);
        EXPECT_FLOAT_EQ(current[1], 1.0f);
        EXPECT_FLOAT_EQ(current[2], 1.0f);
        EXPECT_FLOAT_EQ(current[3], 1.0f);
        GLfloat width = 0.0f;
        glGetFloatv(GL_LINE_WIDTH, &width);
        // The line width is not restored: code that draws lines afterwards inherits the 4 pixels
        // unless it sets its own.
        EXPECT_FLOAT_EQ(width, 4.0f);
        // Drawn opaque whatever the colour's alpha; the inside stays empty.
        EXPECT_TRUE(Near(ReadPixel(50, 100), ColorOf(color), 8)) << ReadPixel(50, 100);
        EXPECT_TRUE(Near(ReadPixel(100, 100), {0, 0, 0, 0}, 0));
    }
}

TEST_F(RenderPrimitivesTest, LinesAreWhiteSegmentsTakenInPairs)
{
    // A red current colour proves that RenderLine sets white itself instead of using what it
    // finds.
    glColor4ub(255, 0, 0, 255);
    // Two segments; the trailing lone point is ignored.
    RenderEngine::RenderLine({10.0, 50.5, 190.0, 50.5, 100.5, 10.0, 100.5, 190.0, 30.0, 30.0});
    EXPECT_TRUE(Near(ReadPixel(30, 50), kWhite, 8)) << ReadPixel(30, 50);
    EXPECT_TRUE(Near(ReadPixel(100, 150), kWhite, 8)) << ReadPixel(100, 150);
    // Not joined: nothing between the end of one segment and the start of the next.
    EXPECT_TRUE(Near(ReadPixel(150, 30), {0, 0, 0, 0}, 0));
    // One pixel wide.
    EXPECT_TRUE(Near(ReadPixel(30, 52), {0, 0, 0, 0}, 0));
}

TEST_F(RenderPrimitivesTest, EmptyLabelDrawsNothingAndLeavesTexturingAsItWas)
{
    // The branch comes from a real connection between two elements on the page, so it belongs to
    // the fixture's book and lives until TearDown.
    PageElement* source = AddElement("Square", 0, 0, 40, 40, kFill);
    PageElement* target = AddElement("Square", 150, 150, 40, 40, kFill);
    HyperConnectionBranch* branch = target->AddConnectionFrom({source}, true)->Branches.front().get();
    ASSERT_TRUE(branch->GetLabelText().empty());
    // CurrentBranch is shared static state, set here for the label drawing and cleared below
    // before the book that owns the branch is destroyed.
    RenderEngine::CurrentBranch = branch;
    // Both starting states are tried, since a function that simply switched texturing off at its
    // end would pass with only one of them.
    for (const bool texturing : {true, false}) {
        if (texturing)
            glEnable(GL_TEXTURE_2D);
        else
            glDisable(GL_TEXTURE_2D);
        RenderEngineTestAccess::RenderLabelWithTexture(branch);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, texturing);
    }
    glDisable(GL_TEXTURE_2D);
    // This also sets the baseline for the label below: the frame is known to be empty, so pixels
    // counted there come from the text.
    EXPECT_EQ(CountDifferent(0, 0, kSize, kSize, {0, 0, 0, 0}, 0), 0);

    branch->SetLabelText("Label", true);
    glColor4ub(255, 255, 255, 255);
    RenderEngineTestAccess::RenderLabelWithTexture(branch);
    RenderEngine::CurrentBranch = nullptr;
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // The tolerance of 40 leaves out faint smoothed edges, and only a minimum count is asked for,
    // so the check does not depend on exact glyph shapes.
    EXPECT_GT(CountDifferent(0, 0, kSize, kSize, {0, 0, 0, 0}, 40), 10);
}

TEST_F(RenderPrimitivesTest, FolderSolidPartIsTheFirstFillColourFullyOpaque)
{
    // The two gradient colours differ in hue and the first has alpha 90, so using the second
    // colour, a mix of both or the stored alpha would show in the pixels.
    auto format = std::make_unique<PageElementFormat>();
    format->Background = std::make_unique<TalvermindBrush>(
        GradientStyle::LINEAR_DOWN, std::make_unique<TalvermindColor>(0.0, 1.0, 1.0, 90),
        std::make_unique<TalvermindColor>(0.6, 1.0, 1.0, 255));
    auto folder = std::make_unique<PageElement>(Shape("E17"), 20, 20, 160, 160, std::move(format), "WWWWWW", page_,
                                                true);
    // Without a texture the solid result would prove nothing, so the test stops here if none was
    // made.
    ASSERT_NE(folder->TextTexture, 0u);
    PointAt(folder.get());
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    // The last argument asks for the solid part: the fill must be plain even though texturing is
    // on and the folder has text.
    RenderEngine::RenderPolygonWithTexture({20.0, 20.0, 180.0, 20.0, 180.0, 180.0, 20.0, 180.0}, true);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    const Rgba red{255, 0, 0, 255};
    // Zero tolerance over the full 160 by 160 square rules out any trace of the gradient or the
    // letters.
    EXPECT_EQ(CountDifferent(20, 20, 160, 160, red, 0), 0);
    EXPECT_EQ(ReadPixel(100, 100).A, 255);
}

TEST_F(RenderPrimitivesTest, SemiTransparent3dFaceTakesFourFifthsOfTheAlpha)
{
    PageElement* element = AddElement("Square", 10, 20, 100, 60, kFill);
    element->Y3d = 300.0;
    element->Z3d = -600.0;
    PointAt(element);
    info_.Is2d = false;
    UseSceneView(250.0, -700.0);
    // The raw alpha is wanted: blended onto the empty frame, 204 would be stored as 204 * 204 /
    // 255, about 163.
    glDisable(GL_BLEND);
    // The element's own box at depth 5: scene y 250..350, z -630..-570.
    const std::vector<double> face = {10, 20, 5, 110, 20, 5, 110, 80, 5, 10, 80, 5};
    const TalvermindColor opaque(0.0, 1.0, 1.0, 255);
    RenderEngine::Render3dPolygonWithColor(face, opaque, true);
    // 255 * 4 / 5 = 204. Pixel (50, 100) is scene (300, -600), the centre of the element.
    EXPECT_EQ(ReadPixel(50, 100).A, 204);
    EXPECT_EQ(ReadPixel(50, 100).R, 255);
    RenderEngine::Render3dPolygonWithColor(face, opaque, false);
    // The opaque face covers the same pixels and, with blending off, replaces the 204 left by the
    // first call.
    EXPECT_EQ(ReadPixel(50, 100).A, 255);
    // Corners: page (10, 20) lands on scene (250, -630), pixel (0, 70).
    EXPECT_EQ(ReadPixel(1, 71).A, 255);
    EXPECT_EQ(ReadPixel(1, 68).A, 0);
    // The opposite corner, page (110, 80), lands on scene (350, -570), pixel (100, 130). This
    // pixel is just inside it and the next check is just outside.
    EXPECT_EQ(ReadPixel(98, 128).A, 255);
    EXPECT_EQ(ReadPixel(102, 128).A, 0);
}

TEST_F(RenderPrimitivesTest, PagePointsMapOntoTheElementsVerticalPlane)
{
    PageElement* element = AddElement("Square", 10, 20, 100, 60, kFill);
    element->X3d = 7.0;
    element->Y3d = 300.0;
    element->Z3d = -600.0;
    const VertexCoordinates corner = RenderTessellation::PagePointTo3d(*element, 10.0, 20.0, 0.0);
    EXPECT_DOUBLE_EQ(corner.Coordinates[0], 7.0);
    // The page x offset from the element's centre is added to Y3d: 300 + (10 - 60) = 250. Page y
    // goes to z the same way: -600 + (20 - 50) = -630.
    EXPECT_DOUBLE_EQ(corner.Coordinates[1], 250.0);
    EXPECT_DOUBLE_EQ(corner.Coordinates[2], -630.0);
    const VertexCoordinates centre = RenderTessellation::PagePointTo3d(*element, 60.0, 50.0, -30.0);
    // The depth argument is added to X3d: 7 - 30 = -23. The centre of the element itself maps to
    // Y3d and Z3d unchanged.
    EXPECT_DOUBLE_EQ(centre.Coordinates[0], -23.0);
    EXPECT_DOUBLE_EQ(centre.Coordinates[1], 300.0);
    EXPECT_DOUBLE_EQ(centre.Coordinates[2], -600.0);
    const auto back = RenderTessellation::ScenePointToPage(*element, corner.Coordinates);
    EXPECT_DOUBLE_EQ(back.first, 10.0);
    EXPECT_DOUBLE_EQ(back.second, 20.0);

    // A folder of width 400 is centred on its 250 by 90 panel.
    auto folder = std::make_unique<PageElement>(Shape("E17"), 10, 20, 400, 200, SolidFormat(kFill), "", page_, true);
    folder->Y3d = 300.0;
    folder->Z3d = -600.0;
    const VertexCoordinates folderCorner = RenderTessellation::PagePointTo3d(*folder, 10.0, 20.0, 0.0);
    // The panel starts at the element's own corner, so its centre is (10 + 125, 20 + 45) = (135,
    // 65). That gives 300 + (10 - 135) = 175 and -600 + (20 - 65) = -645.
    EXPECT_DOUBLE_EQ(folderCorner.Coordinates[1], 175.0);
    EXPECT_DOUBLE_EQ(folderCorner.Coordinates[2], -645.0);
    const auto folderBack = RenderTessellation::ScenePointToPage(*folder, folderCorner.Coordinates);
    EXPECT_DOUBLE_EQ(folderBack.first, 10.0);
    EXPECT_DOUBLE_EQ(folderBack.second, 20.0);
}

TEST_F(RenderPrimitivesTest, TextureCoordinatesAreTheSameIn2dAnd3d)
{
    PageElement* element = AddElement("Square", 10, 20, 100, 60, kFill);
    element->Y3d = 300.0;
    element->Z3d = -600.0;
    PointAt(element);
    const double scale = element->GetTextTextureScale();
    // Texture size times scale is the page length the texture spans, the divisor that turns page
    // offsets into coordinates.
    const double textureWidth = element->GetTextTextureWidth() * scale;
    const double textureHeight = element->GetTextTextureHeight() * scale;
    const double pagePoints[][2] = {{10, 20}, {110, 80}, {60, 50}, {10, 80}};
    for (const auto& point : pagePoints) {
        const double flat[3] = {point[0], point[1], 0.0};
        info_.Is2d = true;
        const auto uv2d = RenderTessellation::TextTextureCoordinate(info_, flat);
        EXPECT_DOUBLE_EQ(uv2d.first, (point[0] - 10.0) / textureWidth);
        // The texture's first row is the element's top.
        EXPECT_DOUBLE_EQ(uv2d.second, (80.0 - point[1]) / textureHeight);
        info_.Is2d = false;
        const VertexCoordinates scene = RenderTessellation::PagePointTo3d(*element, point[0], point[1], 0.0);
        const auto uv3d = RenderTessellation::TextTextureCoordinate(info_, scene.Coordinates);
        // The 3D path first undoes the placement, which may round, so a tiny difference is
        // allowed.
        EXPECT_NEAR(uv3d.first, uv2d.first, 1e-12);
        EXPECT_NEAR(uv3d.second, uv2d.second, 1e-12);
    }
}

TEST_F(RenderPrimitivesTest, FolderTextureStartsAboveTheTopAndOverARightTab)
{
    auto right = std::make_unique<PageElement>(Shape("E18"), 0, 0, 1000, 100, SolidFormat(kFill), "", page_, true);
    PointAt(right.get());
    // The tab's left edge (x 500) and the element's top (y 100) are 30 rows
    // below the texture's first row.
    const double point[3] = {500.0, 100.0, 0.0};
    // In 2D the texture's origin is therefore page (500, 130), 30 units above the top edge.
    const auto uv = RenderTessellation::TextTextureCoordinate(info_, point);
    EXPECT_DOUBLE_EQ(uv.first, 0.0);
    EXPECT_DOUBLE_EQ(uv.second, 30.0 / (right->GetTextTextureHeight() * right->GetTextTextureScale()));

    // In 3D the panel's top-left corner is the texture's first texel.
    right->Y3d = 0.0;
    right->Z3d = 0.0;
    info_.Is2d = false;
    // The panel is 250 by 90 from the element's corner (0, 0), so its top-left is page (0, 90),
    // not the tab's edge at x 500 used in 2D.
    const VertexCoordinates topLeft = RenderTessellation::PagePointTo3d(*right, 0.0, 90.0, 0.0);
    const auto uv3d = RenderTessellation::TextTextureCoordinate(info_, topLeft.Coordinates);
    EXPECT_DOUBLE_EQ(uv3d.first, 0.0);
    EXPECT_DOUBLE_EQ(uv3d.second, 0.0);
}

TEST_F(RenderPrimitivesTest, TexturedPolygonIn3dStandsUprightAtItsPlace)
{
    PageElement* element = AddElement("Square", 10, 20, 100, 100, kFill);
    // Different halves make the direction visible: a picture drawn upside down would swap the two
    // colours checked below.
    element->SetImage(TwoColourPng(kRed, kBlue));
    element->SetText("");
    element->Y3d = 100.0;
    element->Z3d = 100.0;
    PointAt(element);
    info_.Is2d = false;
    UseSceneView(0.0, 0.0);
    glColor4ub(255, 255, 255, 255);
    // The element's box: scene y 50..150, z 50..150.
    RenderEngine::RenderPolygonWithTexture({10, 20, 110, 20, 110, 120, 10, 120}, false);
    EXPECT_TRUE(Near(ReadPixel(100, 130), kRed, 8)) << ReadPixel(100, 130);
    EXPECT_TRUE(Near(ReadPixel(100, 70), kBlue, 8)) << ReadPixel(100, 70);
    // Scene z 40 is below the box and, in the next check, scene y 40 is left of it. Drawing at the
    // page position (10, 20) would cover both.
    EXPECT_EQ(ReadPixel(100, 40).A, 0);
    EXPECT_EQ(ReadPixel(40, 100).A, 0);
}
} // namespace
