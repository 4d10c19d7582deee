// The editor view: origin, zoom, conversions between view pixels and page
// coordinates, zoom limits, pan, framing and the visible rectangle handed to
// the render engine.
#include "EngineTestSupport.h"

#include "RenderEngine/RenderEngine.h"

#include <cmath>

using enginetest::EngineTest;

namespace
{
// The page point at the centre of the view.
std::pair<double, double> centrePoint()
{
    // The result depends on the current origin and zoom, so tests take it before and after a zoom
    // and compare. In the 1000 by 800 view this is pixel (500, 400).
    return InteractionEngine::ViewToPage(InteractionEngine::GetWidth() / 2, InteractionEngine::GetHeight() / 2);
}

// Called after a change of origin or zoom to prove that the change also reached the render engine.
// 1000 and 800 are the view's size in pixels, so at zoom 2.0 the rectangle must span 500 by 400
// page units from the origin.
void expectOrthoMatchesView()
{
    const double zoom = InteractionEngine::GetZoom();
    EXPECT_DOUBLE_EQ(RenderEngine::GetOrthoLeft(), InteractionEngine::GetOriginX());
    EXPECT_DOUBLE_EQ(RenderEngine::GetOrthoBottom(), InteractionEngine::GetOriginY());
    EXPECT_DOUBLE_EQ(RenderEngine::GetOrthoRight(), InteractionEngine::GetOriginX() + 1000.0 / zoom);
    EXPECT_DOUBLE_EQ(RenderEngine::GetOrthoTop(), InteractionEngine::GetOriginY() + 800.0 / zoom);
}
}

TEST_F(EngineTest, StartsWithOneCleanPageAtTheOriginUnzoomed)
{
    // The fatal checks come before the dereferences: without a book or a first page the lines
    // below would crash instead of failing.
    ASSERT_NE(InteractionEngine::GetBook(), nullptr);
    ASSERT_EQ(InteractionEngine::GetBook()->GetPages().size(), 1u);
    EXPECT_EQ(CurrentPage(), InteractionEngine::GetBook()->GetPages().front().get());
    EXPECT_EQ(CurrentPage()->GetName(), "First Page");
    EXPECT_FALSE(InteractionEngine::GetBook()->GetIsDirty());
    EXPECT_DOUBLE_EQ(InteractionEngine::GetZoom(), 1.0);
    EXPECT_DOUBLE_EQ(InteractionEngine::GetOriginX(), 0.0);
    EXPECT_DOUBLE_EQ(InteractionEngine::GetOriginY(), 0.0);
    EXPECT_DOUBLE_EQ(RenderEngine::GetOrthoRight(), ViewWidth);
    EXPECT_DOUBLE_EQ(RenderEngine::GetOrthoTop(), ViewHeight);
    ASSERT_NE(InteractionEngine::TheStandardElementLibrary, nullptr);
    EXPECT_NE(InteractionEngine::TheStandardElementLibrary->GetElementByName("Square"), nullptr);
}

TEST_F(EngineTest, ViewPixelsWithYUpConvertToPageCoordinatesAndBack)
{
    struct Case
    {
        double originX, originY, zoom, viewX, viewY, pageX, pageY;
    };
    // A page coordinate is the origin plus the view pixel divided by the zoom. In the fourth case
    // x is 100 + 10 / 2 = 105 and y is -50 + 20 / 2 = -40.
    const Case cases[] = {
        {0, 0, 1.0, 0, 0, 0, 0},          // bottom-left corner of the view
        {0, 0, 1.0, 1000, 800, 1000, 800}, // top-right corner
        {100, -50, 1.0, 10, 20, 110, -30},
        {100, -50, 2.0, 10, 20, 105, -40},
        {-300, 200, 0.5, 400, 100, 500, 400},
    };
    for (const Case& c : cases)
    {
        // The zoom goes first because SetZoom keeps the view centre and so moves the origin; in
        // the other order the origin of the case would be lost.
        InteractionEngine::SetZoom(c.zoom);
        InteractionEngine::ChangeOrigin(c.originX, c.originY);
        const auto page = InteractionEngine::ViewToPage(c.viewX, c.viewY);
        EXPECT_DOUBLE_EQ(page.first, c.pageX);
        EXPECT_DOUBLE_EQ(page.second, c.pageY);
        // Feeds the computed page point back, so the two conversions are checked as inverses of
        // each other. The tolerance allows for rounding in the division and the multiplication.
        const auto view = InteractionEngine::PageToView(page.first, page.second);
        EXPECT_NEAR(view.first, c.viewX, 1e-9);
        EXPECT_NEAR(view.second, c.viewY, 1e-9);
        expectOrthoMatchesView();
    }
}

TEST_F(EngineTest, WheelZoomStepsAboutTheViewCentreWithinItsLimits)
{
    // An origin off zero, so that a zoom about the page origin would show. At zoom 1.0 the centre
    // is then (623, 355).
    InteractionEngine::ChangeOrigin(123.0, -45.0);
    const auto centre = centrePoint();
    struct Case
    {
        double startZoom;
        int delta;
        double expected;
    };
    // Only the sign of the delta counts: 1 and 120 both lead from 1.0 to 1.1, and 0 counts as a
    // step down. Near a limit the step is cut short, as from 4.95 to 5.0 and from 0.25 to 0.2.
    const Case cases[] = {
        {1.0, 120, 1.1}, {1.0, -120, 0.9}, {1.0, 1, 1.1}, {1.0, -1, 0.9}, {1.0, 0, 0.9},
        {5.0, 120, 5.0}, {4.95, 120, 5.0}, {0.2, -120, 0.2}, {0.25, -120, 0.2},
        // A zoom set beyond the limits is brought back by the next wheel step.
        {7.0, -120, 5.0}, {0.05, 120, 0.2},
    };
    for (const Case& c : cases)
    {
        // SetZoom keeps the centre too, so the one centre taken before the loop holds for every
        // case.
        InteractionEngine::SetZoom(c.startZoom);
        // The first two arguments lie far from the view centre at (500, 400). If the zoom were
        // anchored there, the centre checks below would fail.
        InteractionEngine::OnMouseWheel(3.0, 4.0, c.delta);
        EXPECT_NEAR(InteractionEngine::GetZoom(), c.expected, 1e-12) << c.startZoom << " " << c.delta;
        const auto after = centrePoint();
        EXPECT_NEAR(after.first, centre.first, 1e-9);
        EXPECT_NEAR(after.second, centre.second, 1e-9);
        expectOrthoMatchesView();
    }
}

TEST_F(EngineTest, SetZoomTakesAnyPositiveValueAndKeepsTheCentre)
{
    InteractionEngine::ChangeOrigin(-10.0, 30.0);
    const auto centre = centrePoint();
    // 7.0 and 0.01 lie outside the range from 0.2 to 5.0 that the wheel keeps to. The last value,
    // 2.5, is the one the next loop expects to survive.
    for (double zoom : {7.0, 0.01, 1.0, 2.5})
    {
        InteractionEngine::SetZoom(zoom);
        EXPECT_DOUBLE_EQ(InteractionEngine::GetZoom(), zoom);
        const auto after = centrePoint();
        EXPECT_NEAR(after.first, centre.first, 1e-9);
        EXPECT_NEAR(after.second, centre.second, 1e-9);
    }
    // A zoom that would make page coordinates infinite or undefined is ignored.
    for (double zoom : {0.0, -1.0, std::nan(""), static_cast<double>(INFINITY)})
    {
        // Zero would divide by zero in ViewToPage, and NaN needs care because it compares false
        // with everything, so a plain test for zero or less lets it through.
        InteractionEngine::SetZoom(zoom);
        EXPECT_DOUBLE_EQ(InteractionEngine::GetZoom(), 2.5);
    }
}

TEST_F(EngineTest, PanMovesTheOriginByPageUnits)
{
    InteractionEngine::SetZoom(2.0);
    InteractionEngine::ChangeOrigin(10.0, 20.0);
    // The offsets are added as they are, not divided by the zoom: 10 - 15 = -5. Taken as pixels at
    // zoom 2.0 they would give 2.5.
    InteractionEngineTestAccess::MoveOrigin(-15.0, 5.5);
    EXPECT_DOUBLE_EQ(InteractionEngine::GetOriginX(), -5.0);
    EXPECT_DOUBLE_EQ(InteractionEngine::GetOriginY(), 25.5);
    EXPECT_DOUBLE_EQ(InteractionEngine::GetZoom(), 2.0);
    expectOrthoMatchesView();
}

TEST_F(EngineTest, FocusToFramesTheElementsWithAZoomOfAtMostOne)
{
    Page* page = CurrentPage();
    // Two elements spanning a 2000 by 100 box.
    PageElement* left = AddSquare(page, 0.0, 0.0, 100.0, 100.0);
    PageElement* right = AddSquare(page, 1900.0, 0.0, 100.0, 100.0);
    InteractionEngine::FocusTo({left, right});
    // Widened by 10 on each side the box is 2020 by 120. The width allows a zoom of about 0.495
    // and the height about 6.67; the smaller one wins, so both directions fit.
    EXPECT_NEAR(InteractionEngine::GetZoom(), 1000.0 / 2020.0, 1e-12);
    // The box (widened by 10) is centred in the view.
    const double zoom = InteractionEngine::GetZoom();
    // The width fills the view exactly, so x is -10. The view is 1616 units high, which leaves
    // 1496 to share above and below the box: y is -10 - 748 = -758.
    EXPECT_NEAR(InteractionEngine::GetOriginX(), -10.0 - (1000.0 / zoom - 2020.0) / 2.0, 1e-9);
    EXPECT_NEAR(InteractionEngine::GetOriginY(), -10.0 - (800.0 / zoom - 120.0) / 2.0, 1e-9);
    expectOrthoMatchesView();

    // A small element is not blown up: zoom 1.0, not 11.4.
    PageElement* small = AddSquare(page, 300.0, 400.0, 50.0, 50.0);
    InteractionEngine::FocusTo({small});
    EXPECT_DOUBLE_EQ(InteractionEngine::GetZoom(), 1.0);
    // The widened box is 70 by 70 and starts at (290, 390), so the origin is (-175, 25).
    EXPECT_DOUBLE_EQ(InteractionEngine::GetOriginX(), 290.0 - (1000.0 - 70.0) / 2.0);
    EXPECT_DOUBLE_EQ(InteractionEngine::GetOriginY(), 390.0 - (800.0 - 70.0) / 2.0);

    // Nothing to frame: the view stays.
    InteractionEngine::ChangeOrigin(5.0, 6.0);
    InteractionEngine::SetZoom(3.0);
    // Read after SetZoom, which has moved the origin away from the 5.0 set above.
    const double originX = InteractionEngine::GetOriginX();
    InteractionEngine::FocusTo({});
    EXPECT_DOUBLE_EQ(InteractionEngine::GetZoom(), 3.0);
    EXPECT_DOUBLE_EQ(InteractionEngine::GetOriginX(), originX);
}

TEST_F(EngineTest, FocusToNeverZoomsOutBeyondTheLowerLimit)
{
    Page* page = CurrentPage();
    PageElement* a = AddSquare(page, 0.0, 0.0, 100.0, 100.0);
    PageElement* b = AddSquare(page, 20000.0, 0.0, 100.0, 100.0);
    // The widened box is 20120 units wide and would need a zoom of about 0.05, so the limit wins
    // and the elements do not both fit in the view.
    InteractionEngine::FocusTo({a, b});
    EXPECT_DOUBLE_EQ(InteractionEngine::GetZoom(), InteractionEngine::MinimumZoom);
}

TEST_F(EngineTest, PanToTopLeftPutsTheContentTwentyUnitsInsideTheTopLeftCorner)
{
    // An empty page: the origin.
    InteractionEngine::ChangeOrigin(300.0, 400.0);
    InteractionEngine::PanToTopLeft();
    EXPECT_DOUBLE_EQ(InteractionEngine::GetOriginX(), 0.0);
    EXPECT_DOUBLE_EQ(InteractionEngine::GetOriginY(), 0.0);

    Page* page = CurrentPage();
    // The left edge at 150 comes from this square and the top edge at 390 from the next one, so
    // the corner is that of the common bounds and not of a single element.
    AddSquare(page, 150.0, 100.0, 100.0, 80.0);
    AddSquare(page, 400.0, 300.0, 60.0, 90.0); // top edge 390
    for (double zoom : {1.0, 2.0, 0.5})
    {
        InteractionEngine::SetZoom(zoom);
        InteractionEngine::PanToTopLeft();
        EXPECT_DOUBLE_EQ(InteractionEngine::GetZoom(), zoom);
        EXPECT_DOUBLE_EQ(InteractionEngine::GetOriginX(), 130.0);
        // The view's top edge is at 390 + 20 = 410 and the origin lies one view height below it:
        // 10 at zoom 2.0, -1190 at zoom 0.5.
        EXPECT_DOUBLE_EQ(InteractionEngine::GetOriginY(), 410.0 - 800.0 / zoom);
        // The top-left content corner is 20 page units inside the view's top-left corner.
        const auto corner = InteractionEngine::PageToView(150.0, 390.0);
        // View y grows upwards, so the top edge is pixel 800. At zoom 2.0 the corner is at pixel
        // (40, 760).
        EXPECT_NEAR(corner.first, 20.0 * zoom, 1e-9);
        EXPECT_NEAR(corner.second, 800.0 - 20.0 * zoom, 1e-9);
    }
}
