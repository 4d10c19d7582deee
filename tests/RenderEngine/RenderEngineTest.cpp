// The editor view of a page, read back from an off-screen framebuffer.
#include "RenderEngine/RenderTestSupport.h"

using namespace rendertest;

namespace
{
const TalvermindColor kFill(0.33, 0.8, 0.7, 255);
const TalvermindColor kPageBackground(0.1, 0.5, 0.4, 255);

class RenderPageTest : public RenderFixture
{
protected:
    // A one-branch connection from source into target with its points set by
    // hand (no rounded corners): the line runs from the source point to the
    // target point.
    HyperConnection* Connect(PageElement* source, PageElement* target, HyperConnection::Point sourcePoint,
                             HyperConnection::Point targetPoint)
    {
        // Comes first because the branch set up below exists only once the connection is made. One
        // source gives one branch, which the connection owns and front().get() only borrows.
        HyperConnection* connection = target->AddConnectionFrom({source}, true);
        connection->SetTargetConnectionPoint(targetPoint);
        HyperConnectionBranch* branch = connection->Branches.front().get();
        branch->SetSourceConnectionPoint(sourcePoint);
        // A branch whose direction is STRAIGHT shows no label, so the label tests need this set to
        // RIGHT.
        branch->SetSourceConnectionDirection(ConnectionDirection::RIGHT);
        branch->SetMidPoints({});
        return connection;
    }

    // Two small squares out of the way and a horizontal connection between
    // them, from (40, 100) to (160, 100).
    HyperConnection* HorizontalConnection()
    {
        PageElement* source = AddElement("Square", 0, 90, 40, 20, kFill);
        PageElement* target = AddElement("Square", 160, 90, 40, 20, kFill);
        // The points lie on the middle of the facing edges: the source ends at 0 + 40 = 40, the
        // target starts at 160, and both are centred on y = 90 + 10 = 100.
        return Connect(source, target, {40.0, 100.0}, {160.0, 100.0});
    }
};

TEST_F(RenderPageTest, NoPageIsOnlyTheClearedBackground)
{
    // The colour channels are given from 0 to 255 but alpha from 0 to 1, so 1.0f reads back as
    // 255.
    RenderEngine::RenderPage(nullptr, 0.0, kSize, 0.0, kSize, context_.get(), false, 10.0f, 20.0f, 30.0f, 1.0f);
    EXPECT_EQ(CountDifferent(0, 0, kSize, kSize, {10, 20, 30, 255}, 0), 0);

    // The short form clears to the default editor background.
    RenderEngine::SetOrthoParams(0.0, kSize, 0.0, kSize);
    RenderEngine::RenderPage(nullptr);
    EXPECT_EQ(CountDifferent(0, 0, kSize, kSize, ColorOf(*RenderEngine::CreateDefaultBackgroundColor()), 0), 0);
}

TEST_F(RenderPageTest, ShortFormClearsToThePageBackground)
{
    AddElement("Square", 50, 50, 100, 100, kFill);
    // The one-argument RenderPage takes its view from here. A view of 0..kSize maps one page unit
    // to one pixel, so page coordinates can be used as pixel positions.
    RenderEngine::SetOrthoParams(0.0, kSize, 0.0, kSize);
    RenderEngine::RenderPage(page_);
    EXPECT_TRUE(Near(ReadPixel(10, 10), ColorOf(*RenderEngine::CreateDefaultBackgroundColor()), 0));

    // The page takes ownership of the colour it is given, so the shared constant is handed over as
    // a copy.
    page_->SetEditorAnd2dBackgroundColor(kPageBackground.Clone());
    RenderEngine::RenderPage(page_);
    EXPECT_TRUE(Near(ReadPixel(10, 10), ColorOf(kPageBackground), 0)) << ReadPixel(10, 10);
}

TEST_F(RenderPageTest, ElementIsFilledWithItsTextureAndOutlinedInThePageColour)
{
    page_->SetEditorAnd2dBackgroundColor(kPageBackground.Clone());
    AddElement("Square", 50, 50, 100, 100, kFill);
    Render(kBlack);
    EXPECT_TRUE(Near(ReadPixel(100, 100), ColorOf(kFill))) << ReadPixel(100, 100);
    // The outline, 2 wide on the left edge x = 50, has the page's colour.
    EXPECT_TRUE(Near(ReadPixel(50, 100), ColorOf(kPageBackground), 8)) << ReadPixel(50, 100);
    EXPECT_TRUE(Near(ReadPixel(52, 100), ColorOf(kFill))) << ReadPixel(52, 100);
    EXPECT_TRUE(Near(ReadPixel(20, 100), kBlack, 0));
}

// The counted window starts 10 inside the element, clear of its outline, so pixels that differ
// from the fill by more than 40 levels can only come from the text.
TEST_F(RenderPageTest, ElementTextShowsOnItsFill)
{
    AddElement("Square", 20, 20, 160, 160, kFill, "WWWWWW");
    Render(kBlack);
    // The fill's foreground colour (white on this fill) appears inside.
    EXPECT_GT(CountDifferent(30, 30, 140, 140, ColorOf(kFill), 40), 50);
}

TEST_F(RenderPageTest, SelectedElementGetsTheRedRectangle)
{
    // A circle: its bounding rectangle's corners lie outside the shape.
    PageElement* circle = AddElement("Circle", 50, 50, 100, 100, kFill);
    Render(kBlack);
    EXPECT_TRUE(Near(ReadPixel(50, 50), kBlack, 0));

    circle->SetIsSelected(true);
    Render(kBlack);
    EXPECT_TRUE(Near(ReadPixel(50, 51), kRed, 8)) << ReadPixel(50, 51);
    EXPECT_TRUE(Near(ReadPixel(149, 149), kRed, 8)) << ReadPixel(149, 149);
    EXPECT_TRUE(Near(ReadPixel(100, 100), ColorOf(kFill)));
}

TEST_F(RenderPageTest, HoveredElementGetsItsShapeOutlinedInTheContrastColour)
{
    PageElement* circle = AddElement("Circle", 50, 50, 100, 100, kFill);
    circle->SetIsHovered(true);
    Render(kBlack);
    // The contrast colour of any fill is white; the rectangle's corner stays empty.
    EXPECT_TRUE(Near(ReadPixel(50, 100), kWhite, 8)) << ReadPixel(50, 100);
    EXPECT_TRUE(Near(ReadPixel(100, 149), kWhite, 8)) << ReadPixel(100, 149);
    EXPECT_TRUE(Near(ReadPixel(51, 51), kBlack, 0)) << ReadPixel(51, 51);
}

TEST_F(RenderPageTest, ConnectionLineAndHorizontalArrowHead)
{
    HorizontalConnection();
    Render(kBlack);
    EXPECT_TRUE(Near(ReadPixel(80, 100), kWhite, 8)) << ReadPixel(80, 100);
    EXPECT_TRUE(Near(ReadPixel(80, 110), kBlack, 0));
    // Arrow: tip at (160, 100), base 20 back at x = 140, 20 to either side.
    EXPECT_TRUE(Near(ReadPixel(145, 112), kWhite, 8)) << ReadPixel(145, 112);
    // The head narrows towards its tip: x = 145 is 15 short of the tip, so the head reaches 15 to
    // either side, rows 85 to 115. Both 112 and 88 lie inside, while x = 135 is behind the base.
    EXPECT_TRUE(Near(ReadPixel(145, 88), kWhite, 8)) << ReadPixel(145, 88);
    EXPECT_TRUE(Near(ReadPixel(135, 112), kBlack, 0)) << ReadPixel(135, 112);
}

TEST_F(RenderPageTest, ArrowOnlyForHorizontalOrVerticalLastSegment)
{
    PageElement* source = AddElement("Square", 0, 0, 20, 20, kFill);
    PageElement* target = AddElement("Square", 180, 180, 20, 20, kFill);
    HyperConnection* connection = Connect(source, target, {100.0, 20.0}, {100.0, 160.0});
    Render(kBlack);
    // Vertical: base at y = 140, from x = 80 to 120.
    EXPECT_TRUE(Near(ReadPixel(112, 145), kWhite, 8)) << ReadPixel(112, 145);

    // Diagonal: no arrow, only the line.
    connection->Branches.front()->SetSourceConnectionPoint({20.0, 20.0});
    connection->SetTargetConnectionPoint({160.0, 160.0});
    Render(kBlack);
    EXPECT_TRUE(Near(ReadPixel(100, 100), kWhite, 8)) << ReadPixel(100, 100);
    // A vertical head with its tip at (160, 160) would cover (150, 140), and a horizontal one
    // would cover (140, 150), so black at both pixels rules out either kind.
    EXPECT_TRUE(Near(ReadPixel(150, 140), kBlack, 0)) << ReadPixel(150, 140);
    EXPECT_TRUE(Near(ReadPixel(140, 150), kBlack, 0)) << ReadPixel(140, 150);

    // No arrow when the connection hides it.
    connection->Branches.front()->SetSourceConnectionPoint({100.0, 20.0});
    connection->SetTargetConnectionPoint({100.0, 160.0});
    // The line is vertical again, as in the first part where (112, 145) was white, so this flag
    // alone takes the head away.
    connection->ShowArrow = false;
    Render(kBlack);
    EXPECT_TRUE(Near(ReadPixel(112, 145), kBlack, 0)) << ReadPixel(112, 145);
}

TEST_F(RenderPageTest, ArrowPointsAlongTheLastCurvePoint)
{
    PageElement* source = AddElement("Square", 0, 0, 20, 20, kFill);
    PageElement* target = AddElement("Square", 180, 180, 20, 20, kFill);
    HyperConnection* connection = Connect(source, target, {20.0, 20.0}, {160.0, 100.0});
    // The route turns at (100, 20) and (100, 100); its rounded curve ends on
    // the last, horizontal leg, so the arrow is horizontal.
    connection->Branches.front()->SetMidPoints({100.0, 20.0, 100.0, 100.0});
    // The four numbers are x and y in turn and make two turning points. Without a curve the head
    // would only be tried on plain legs, and the rounded case would go untested.
    ASSERT_FALSE(connection->Branches.front()->GetMidPointsCurve().empty());
    Render(kBlack);
    EXPECT_TRUE(Near(ReadPixel(145, 112), kWhite, 8)) << ReadPixel(145, 112);
    // This pixel is on the first leg. A straight line from (20, 20) to (160, 100) would pass x =
    // 60 at about y = 43, so white here means that the route was followed.
    EXPECT_TRUE(Near(ReadPixel(60, 20), kWhite, 8)) << ReadPixel(60, 20);
}

TEST_F(RenderPageTest, SelectedAndHoveredBranchesAreRedAndGreen)
{
    HyperConnection* connection = HorizontalConnection();
    HyperConnectionBranch* branch = connection->Branches.front().get();
    page_->SetHoveredBranch(branch);
    Render(kBlack);
    EXPECT_TRUE(Near(ReadPixel(80, 100), kGreen, 8)) << ReadPixel(80, 100);
    // The arrow takes the last colour drawn.
    EXPECT_TRUE(Near(ReadPixel(145, 110), kGreen, 8)) << ReadPixel(145, 110);

    // The branch stays hovered while it is selected, so red means that selection goes before
    // hovering. An ordinary line, 2 wide, covers rows 99 and 100; row 101 is reached only by the
    // wider highlight.
    page_->SetSelectedBranch(branch);
    Render(kBlack);
    EXPECT_TRUE(Near(ReadPixel(80, 100), kRed, 8)) << ReadPixel(80, 100);
    EXPECT_TRUE(Near(ReadPixel(145, 110), kRed, 8)) << ReadPixel(145, 110);
    // Highlighted lines are 4 wide.
    EXPECT_TRUE(Near(ReadPixel(80, 101), kRed, 8)) << ReadPixel(80, 101);
}

TEST_F(RenderPageTest, SeveralBranchesMeetInATrunkWithTheArrowFromTheBranchingPoint)
{
    PageElement* first = AddElement("Square", 0, 0, 20, 20, kFill);
    PageElement* second = AddElement("Square", 0, 180, 20, 20, kFill);
    PageElement* target = AddElement("Square", 180, 90, 20, 20, kFill);
    HyperConnection* connection = target->AddConnectionFrom({first, second}, true);
    connection->SetTargetConnectionPoint({180.0, 100.0});
    // Both branches run to this point, one from below and one from above, and the trunk goes on
    // from it to (180, 100). The head takes its direction from the trunk: at x = 165 it reaches 15
    // to either side, so row 112 is inside.
    connection->SetBranchingPoint({100.0, 100.0});
    connection->Branches[0]->SetSourceConnectionPoint({100.0, 20.0});
    connection->Branches[0]->SetMidPoints({});
    connection->Branches[1]->SetSourceConnectionPoint({100.0, 180.0});
    connection->Branches[1]->SetMidPoints({});
    Render(kBlack);
    EXPECT_TRUE(Near(ReadPixel(100, 50), kWhite, 8)) << ReadPixel(100, 50);
    EXPECT_TRUE(Near(ReadPixel(100, 150), kWhite, 8)) << ReadPixel(100, 150);
    EXPECT_TRUE(Near(ReadPixel(130, 100), kWhite, 8)) << ReadPixel(130, 100);
    // Horizontal arrow into (180, 100).
    EXPECT_TRUE(Near(ReadPixel(165, 112), kWhite, 8)) << ReadPixel(165, 112);
}

TEST_F(RenderPageTest, ConnectionWithoutBranchesDrawsNothing)
{
    PageElement* source = AddElement("Square", 180, 0, 20, 20, kFill);
    PageElement* target = AddElement("Square", 180, 180, 20, 20, kFill);
    HyperConnection* connection = target->AddConnectionFrom({source}, true);
    // RemoveBranch takes away the only branch but leaves the connection, which is still used
    // below.
    ASSERT_TRUE(connection->RemoveBranch(connection->Branches.front().get()));
    ASSERT_TRUE(connection->Branches.empty());
    // Lies inside the 170 by 170 window that is checked, so a trunk or head drawn to this point
    // would be noticed. Both elements start at x = 180, outside the window.
    connection->SetTargetConnectionPoint({100.0, 100.0});
    Render(kBlack);
    EXPECT_EQ(CountDifferent(0, 0, 170, 170, kBlack, 0), 0);
}

TEST_F(RenderPageTest, BranchLabelIsDrawnUnlessEmptyOrStraight)
{
    HyperConnectionBranch* branch = HorizontalConnection()->Branches.front().get();
    branch->SetLabelText("Label", false);
    // The text is set before this call because the label's size depends on it; the box read below
    // is that of the placed label.
    branch->CalculateLabelPosition();
    const int x = static_cast<int>(branch->GetLabelX());
    const int y = static_cast<int>(branch->GetLabelY());
    const int width = static_cast<int>(branch->GetLabelWidth());
    const int height = static_cast<int>(branch->GetLabelHeight());
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    // The line reaches up to y = 101. A label box that starts higher keeps the line out of the
    // counts, so the later checks can ask for no difference at all.
    ASSERT_GT(y, 101) << "the label sits above the line";

    Render(kBlack);
    EXPECT_GT(CountDifferent(x, y, width, height, kBlack, 40), 10);

    branch->SetSourceConnectionDirection(ConnectionDirection::STRAIGHT);
    Render(kBlack);
    EXPECT_EQ(CountDifferent(x, y, width, height, kBlack, 0), 0);

    // The direction is put back, so that the empty text alone hides the label in the last part.
    branch->SetSourceConnectionDirection(ConnectionDirection::RIGHT);
    branch->SetLabelText("", false);
    Render(kBlack);
    EXPECT_EQ(CountDifferent(x, y, width, height, kBlack, 0), 0);
}

TEST_F(RenderPageTest, BlackBordersPageDrawsBlackConnectionsOutlinesAndLabels)
{
    HyperConnectionBranch* branch = HorizontalConnection()->Branches.front().get();
    page_->SetIsBlackBordersAndConnections(true);
    branch->SetLabelText("Label", false);
    branch->CalculateLabelPosition();
    AddElement("Square", 10, 150, 40, 40, kFill);
    Render(kWhite);
    EXPECT_TRUE(Near(ReadPixel(80, 100), kBlack, 8)) << ReadPixel(80, 100);
    EXPECT_TRUE(Near(ReadPixel(145, 110), kBlack, 8)) << ReadPixel(145, 110);
    EXPECT_TRUE(Near(ReadPixel(10, 170), kBlack, 8)) << ReadPixel(10, 170);
    // Label glyphs are black on the white background.
    const int x = static_cast<int>(branch->GetLabelX());
    const int y = static_cast<int>(branch->GetLabelY());
    // Counts pixels with all three channels below 100; the pale edges of smoothed glyphs are left
    // out.
    int dark = 0;
    for (const Rgba& pixel : ReadPixels(x, y, static_cast<int>(branch->GetLabelWidth()),
                                        static_cast<int>(branch->GetLabelHeight())))
        if (pixel.R < 100 && pixel.G < 100 && pixel.B < 100)
            ++dark;
    EXPECT_GT(dark, 10);
}

TEST_F(RenderPageTest, PictureIsDrawnUprightOverTheElement)
{
    PageElement* element = AddElement("Square", 40, 40, 120, 120, kFill);
    element->SetImage(TwoColourPng(kRed, kBlue));
    // Without a text no glyph can fall on the two pixels read. The y axis points up, so a picture
    // drawn upside down would swap red and blue.
    element->SetText("");
    Render(kBlack);
    EXPECT_TRUE(Near(ReadPixel(100, 130), kRed, 8)) << ReadPixel(100, 130);
    EXPECT_TRUE(Near(ReadPixel(100, 70), kBlue, 8)) << ReadPixel(100, 70);
}

// One view rectangle in page units and two pixels to look at. A page coordinate p lands on pixel
// (p - Left) * 200 / (Right - Left): at half zoom 50 and 90 land on 25 and 45, so pixel 35 is fill
// and pixel 60 is background.
struct ViewCase
{
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* Name;
    double Left, Right, Bottom, Top;
    int FillX, FillY;     // a pixel inside the element
    int EmptyX, EmptyY;   // a pixel of the background
};

class RenderPageViewTest : public RenderPageTest, public ::testing::WithParamInterface<ViewCase>
{
};

TEST_P(RenderPageViewTest, TheRectangleDecidesWhereThePageAppears)
{
    const ViewCase& view = GetParam();
    AddElement("Square", 50, 50, 40, 40, kFill);
    RenderEngine::SetOrthoParams(view.Left, view.Right, view.Bottom, view.Top);
    EXPECT_EQ(RenderEngine::GetOrthoLeft(), view.Left);
    EXPECT_EQ(RenderEngine::GetOrthoTop(), view.Top);
    RenderEngine::RenderPage(page_);
    const Rgba background = ColorOf(*RenderEngine::CreateDefaultBackgroundColor());
    EXPECT_TRUE(Near(ReadPixel(view.FillX, view.FillY), ColorOf(kFill))) << ReadPixel(view.FillX, view.FillY);
    EXPECT_TRUE(Near(ReadPixel(view.EmptyX, view.EmptyY), background, 0)) << ReadPixel(view.EmptyX, view.EmptyY);
}

// The element covers page 50..90 on both axes.
INSTANTIATE_TEST_SUITE_P(
    Views, RenderPageViewTest,
    ::testing::Values(ViewCase{"Identity", 0, 200, 0, 200, 70, 70, 100, 100},
                      ViewCase{"ZoomTwo", 50, 150, 50, 150, 70, 70, 100, 100},   // pixels 0..80
                      ViewCase{"ZoomHalf", 0, 400, 0, 400, 35, 35, 60, 60},      // pixels 25..45
                      ViewCase{"PanRightUp", -50, 150, -50, 150, 120, 120, 70, 70},   // pixels 100..140
                      ViewCase{"PanAndZoom", 40, 80, 40, 80, 150, 150, 10, 10}),   // pixels 50..250
    [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.Name); });
} // namespace
