// Connections: the side chosen at each end, the routes with their corners,
// snapping, the branching point, rounded corners, labels, the hover test, the
// dirty marks of label and arrow changes, and that nothing is left pointing at a
// freed branch. Runs without an OpenGL context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "BaseEngine/Book.h"
#include "BaseEngine/HyperConnection.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/UndoAction.h"
#include "ElementEngine/SimpleElement.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "ModelTestShapes.h"
#include "support/GlTestContext.h"

namespace
{
using Point = std::pair<double, double>;
using CD = ConnectionDirection;

// A 100 by 100 square, outline from the bottom-left corner up the left side.
// One end per side attaches at the middle of that side.
SimpleElement& Box()
{
    // The outline runs clockwise with each side a quarter of its length, so a side's range is a
    // pair of fractions: 0.05 to 0.20 is the left side, 0.30 to 0.45 the top, 0.55 to 0.70 the
    // right and 0.80 to 0.95 the bottom. The middle of the left range, 0.125, is half way up, at
    // (0, 50). The static shape is built on the first call and shared by the tests that follow.
    static SimpleElement shape("Connection test box", Polygon{0, 0, 0, 100, 100, 100, 100, 0}, 100.0, 100.0,
                               {0.05, 0.20, 0.30, 0.45, 0.55, 0.70, 0.80, 0.95});
    return shape;
}

// The same square with each side's range on the opposite edge, so that labels
// placed beside an end fall inside the element and must move.
SimpleElement& InsideOutBox()
{
    // The ranges keep the order left, top, right, bottom, but the left one now lies on the right
    // edge and the top one on the bottom edge, and the other way round. An end entering from the
    // left therefore attaches at fraction 0.625, which is (100, 50), and the route crosses the
    // element to reach it.
    static SimpleElement shape("Connection test inside-out box", Polygon{0, 0, 0, 100, 100, 100, 100, 0}, 100.0,
                               100.0, {0.55, 0.70, 0.80, 0.95, 0.05, 0.20, 0.30, 0.45});
    return shape;
}

// Turns a side into text so that a failed EXPECT_STREQ prints the two sides by name instead of as
// numbers.
const char* SideName(CD side)
{
    switch (side)
    {
    case CD::LEFT: return "LEFT";
    case CD::RIGHT: return "RIGHT";
    case CD::TOP: return "TOP";
    case CD::BOTTOM: return "BOTTOM";
    case CD::STRAIGHT: return "STRAIGHT";
    }
    return "?";
}

class ConnectionTest : public ::testing::Test
{
protected:
    // Runs before each test of the fixture. The DPI has to be set before elements are placed and
    // routed, because the snap distance, the corner cut and the label margins are derived from it.
    void SetUp() override
    {
        // 192 DPI: pixel scale 1, snap distance 3.75 points = 10 pixels.
        PrimaryWindow::SetDpiForTesting(192.0);
        page = modeltest::AddPage(book);
    }
    // The DPI is set through a static function and so outlives a test. Several tests switch to
    // 144, and without this reset the next one would compute its distances with pixel scale 0.75.
    void TearDown() override { PrimaryWindow::SetDpiForTesting(192.0); }

    // Places an element with its bottom-left corner at (x, y). Y grows upwards here, so an element
    // with a larger y lies above.
    PageElement* Add(double x, double y, double w = 100.0, double h = 100.0, SimpleElement& shape = Box())
    {
        return modeltest::AddElement(*page, shape, x, y, w, h);
    }

    // Connects sources to a target in the order given, which is also the order of Branches that
    // the tests index. The result is null when no source is accepted, for example when the target
    // is its own sole source.
    HyperConnection* Connect(PageElement* target, std::vector<PageElement*> sources, bool showArrow = true)
    {
        return target->AddConnectionFrom(sources, showArrow);
    }

    Book book;
    Page* page = nullptr;
};

// Compares with a tolerance of 1e-9 because attachment points come from fractions of the outline,
// which need not be exact in floating point.
void ExpectPoint(Point actual, double x, double y, const char* what)
{
    EXPECT_NEAR(actual.first, x, 1e-9) << what;
    EXPECT_NEAR(actual.second, y, 1e-9) << what;
}

// Takes flat lists of x, y, x, y values. The size is asserted first because the loop indexes both
// lists. A failed ASSERT leaves this helper but not the test that called it.
void ExpectPoints(const std::vector<double>& actual, const std::vector<double>& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << what << " value " << i;
}

// Holds for an empty list too, so callers that need values check the size as well.
bool AllFinite(const std::vector<double>& values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// A book of its own for one row of a table: a 100 by 100 target at the origin,
// connected from sources of the same size with their corners at the given points.
struct RowPage
{
    // The order of the members matters: they are initialised in the order of declaration, and page
    // needs a constructed book, target a finished page.
    Book book;
    Page* page;
    PageElement* target;

    explicit RowPage(SimpleElement& targetShape = Box())
        : page(modeltest::AddPage(book)), target(modeltest::AddElement(*page, targetShape, 0, 0, 100, 100))
    {
    }
    // Adds the sources in the order of the corners, so Branches[i] belongs to corners[i]. Tables
    // with two sources rely on this to tell the first corners from the second.
    HyperConnection* ConnectFrom(const std::vector<Point>& corners, SimpleElement& sourceShape = Box(),
                                 bool showArrow = true)
    {
        std::vector<PageElement*> sources;
        for (const Point& corner : corners)
            sources.push_back(modeltest::AddElement(*page, sourceShape, corner.first, corner.second, 100, 100));
        return target->AddConnectionFrom(sources, showArrow);
    }
};

// ---- Sides and end points of a single branch ----

struct SideCase
{
    const char* name;
    double sx, sy;               // the source's corner (target at 0, 0; both 100 by 100)
    CD targetSide, sourceSide;
    double tx, ty;               // target point
    double px, py;               // source point (after snapping)
    // The corners of the route as flat x, y pairs, listed from the source towards the target. An
    // empty list stands for a straight line.
    std::vector<double> corners;
};

// Checks the whole chain for one source: votes choose the target's side, the source takes the
// opposite one, both ends get a point on their outline, and the corners follow from the two
// points.
TEST_F(ConnectionTest, SingleBranchSidesPointsAndCorners)
{
    // In "up right" the source is entirely to the right and entirely above, so RIGHT and TOP have
    // one vote each and RIGHT wins the tie. The ends are (300, 250) and (100, 50), and the route
    // turns half way between them at x = 200, first at y = 250 and then at y = 50. In "above,
    // offset" the x extents overlap, so TOP is the sole vote.
    const std::vector<SideCase> cases = {
        {"right", 300, 0, CD::RIGHT, CD::LEFT, 100, 50, 300, 50, {}},
        {"left", -300, 0, CD::LEFT, CD::RIGHT, 0, 50, -200, 50, {}},
        {"above", 0, 300, CD::TOP, CD::BOTTOM, 50, 100, 50, 300, {}},
        {"below", 0, -300, CD::BOTTOM, CD::TOP, 50, 0, 50, -200, {}},
        // Diagonal neighbours vote twice; ties go to LEFT, RIGHT, TOP, BOTTOM in that order.
        {"up right", 300, 200, CD::RIGHT, CD::LEFT, 100, 50, 300, 250, {200, 250, 200, 50}},
        {"up left", -300, 200, CD::LEFT, CD::RIGHT, 0, 50, -200, 250, {-100, 250, -100, 50}},
        {"down right", 300, -200, CD::RIGHT, CD::LEFT, 100, 50, 300, -150, {200, -150, 200, 50}},
        {"down left", -300, -200, CD::LEFT, CD::RIGHT, 0, 50, -200, -150, {-100, -150, -100, 50}},
        // Vertical routes: corners half way up.
        {"above, offset", 30, 300, CD::TOP, CD::BOTTOM, 50, 100, 80, 300, {80, 200, 50, 200}},
        {"below, offset", 40, -300, CD::BOTTOM, CD::TOP, 50, 0, 90, -200, {90, -100, 50, -100}},
        // Within 10 pixels (3.75 points) of level the source end snaps and the route is straight.
        {"above, snapped", 8, 300, CD::TOP, CD::BOTTOM, 50, 100, 50, 300, {}},
        {"right, snapped", 300, -9, CD::RIGHT, CD::LEFT, 100, 50, 300, 50, {}},
        {"right, just not snapped", 300, 10, CD::RIGHT, CD::LEFT, 100, 50, 300, 60, {200, 60, 200, 50}},
        // Overlapping extents in both axes: straight between the centres.
        {"overlapping", 50, 50, CD::STRAIGHT, CD::STRAIGHT, 50, 50, 100, 100, {}},
        // Touching is not "entirely beside".
        {"touching right edge", 100, 0, CD::STRAIGHT, CD::STRAIGHT, 50, 50, 150, 50, {}},
    };
    for (const SideCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row gets its own book. On a shared page the connections of earlier rows would end
        // at the same target, and ends on one side are spread over its range instead of sitting in
        // the middle.
        RowPage row;
        HyperConnection* connection = row.ConnectFrom({{c.sx, c.sy}});
        ASSERT_NE(connection, nullptr);
        // Asserted rather than expected, since front() on an empty list is undefined.
        ASSERT_EQ(connection->Branches.size(), 1u);
        HyperConnectionBranch* branch = connection->Branches.front().get();
        EXPECT_STREQ(SideName(connection->GetTargetConnectionDirection()), SideName(c.targetSide));
        EXPECT_STREQ(SideName(branch->GetSourceConnectionDirection()), SideName(c.sourceSide));
        ExpectPoint(connection->GetTargetConnectionPoint(), c.tx, c.ty, "target point");
        ExpectPoint(branch->GetSourceConnectionPoint(), c.px, c.py, "source point");
        ExpectPoints(branch->GetMidPoints(), c.corners, "corners");
        // With a single branch there is no branching point, so the branch ends at the connection's
        // target point.
        ExpectPoint(branch->GetEndPoint(), c.tx, c.ty, "end point");
    }
}

TEST_F(ConnectionTest, SnapsWithinThreeAndThreeQuarterPoints)
{
    // A source end 3 points above the target end becomes level with it; at 4
    // points the route takes two corners.
    PageElement* target = Add(0, 0);
    // At 192 DPI 3.75 points are 10 pixels, so 3 points are 8 pixels and the unsnapped source end
    // would lie at y = 58.
    PageElement* near = Add(300, modeltest::Points(3.0));
    HyperConnection* connection = Connect(target, {near});
    HyperConnectionBranch* branch = connection->Branches.front().get();
    // Snapping moves the source end and leaves the target end where it is: 58 becomes 50, the
    // height of the target point.
    ExpectPoint(branch->GetSourceConnectionPoint(), 300, 50, "snapped source point");
    EXPECT_TRUE(branch->GetMidPoints().empty());
    EXPECT_TRUE(branch->GetMidPointsCurve().empty());

    // Moving the element reroutes the existing branch, so the same pointers can be checked again.
    // 4 points are about 10.67 pixels, just beyond the snap distance.
    near->MoveTo(300, modeltest::Points(4.0));
    const double sy = 50 + modeltest::Points(4.0);
    ExpectPoint(branch->GetSourceConnectionPoint(), 300, sy, "source point");
    ExpectPoints(branch->GetMidPoints(), {200, sy, 200, 50}, "corners");
}

TEST_F(ConnectionTest, SnapDistanceFollowsTheDpi)
{
    // At 144 DPI 3.75 points are 7.5 pixels: an offset of 8 pixels is not snapped.
    PrimaryWindow::SetDpiForTesting(144.0);
    // The same offset of 8 pixels snaps at 192 DPI, where the limit is 10 pixels. The ends here
    // lie at y = 50 and y = 58, and the route keeps both corners.
    PageElement* target = Add(0, 0);
    PageElement* source = Add(300, 8);
    HyperConnection* connection = Connect(target, {source});
    ExpectPoints(connection->Branches.front()->GetMidPoints(), {200, 58, 200, 50}, "corners");
}

// ---- Several branches ----

TEST_F(ConnectionTest, TwoBranchesOnTheLeftMeetAHundredPixelsOut)
{
    // Both sources are entirely to the left, one of them also above and the other also below. LEFT
    // therefore has two votes against one each for TOP and BOTTOM, and wins without the tie order.
    PageElement* target = Add(0, 0);
    PageElement* upper = Add(-400, 200);
    PageElement* lower = Add(-400, -300);
    HyperConnection* connection = Connect(target, {upper, lower});
    ASSERT_EQ(connection->Branches.size(), 2u);
    EXPECT_EQ(connection->GetTargetConnectionDirection(), CD::LEFT);
    ExpectPoint(connection->GetTargetConnectionPoint(), 0, 50, "target point");
    // The branching point lies 100 pixels straight out from the target point, on the side the
    // connection enters: 0 - 100 = -100, at the same height.
    ExpectPoint(connection->GetBranchingPoint(), -100, 50, "branching point");
    const HyperConnectionBranch* a = connection->Branches[0].get();
    const HyperConnectionBranch* b = connection->Branches[1].get();
    // The side is chosen once for the whole connection, and both sources leave by the side
    // opposite to it.
    EXPECT_EQ(a->GetSourceConnectionDirection(), CD::RIGHT);
    EXPECT_EQ(b->GetSourceConnectionDirection(), CD::RIGHT);
    ExpectPoint(a->GetSourceConnectionPoint(), -300, 250, "upper source point");
    ExpectPoint(b->GetSourceConnectionPoint(), -300, -250, "lower source point");
    // One corner each, at the branching point's x.
    ExpectPoints(a->GetMidPoints(), {-100, 250}, "upper corner");
    ExpectPoints(b->GetMidPoints(), {-100, -250}, "lower corner");
    // With several branches the end point is the branching point. The piece from there to the
    // target point is common to the branches and is not part of the corners of either.
    ExpectPoint(a->GetEndPoint(), -100, 50, "branches end at the branching point");
}

TEST_F(ConnectionTest, BranchingPointsForEachSide)
{
    struct Case
    {
        // The two sources' corners, the expected side, the expected branching point and each
        // branch's corners as x, y pairs.
        const char* name;
        double s1x, s1y, s2x, s2y;
        CD side;
        double bx, by;
        std::vector<double> corners1, corners2;
    };
    // In "top" the sources vote TOP twice and LEFT and RIGHT once each. The target point (50, 100)
    // moved out by 100 gives the branching point (50, 200). The sources' bottom middles are at x =
    // -150 and x = 250, so each branch turns once at y = 200, straight below its source.
    const std::vector<Case> cases = {
        {"top", -200, 400, 200, 400, CD::TOP, 50, 200, {-150, 200}, {250, 200}},
        {"bottom", -200, -400, 200, -400, CD::BOTTOM, 50, -100, {-150, -100}, {250, -100}},
        {"right", 400, 300, 400, -300, CD::RIGHT, 200, 50, {200, 350}, {200, -250}},
        // A source level with the target point runs straight into the branching point.
        {"left, one level", -400, 0, -400, 300, CD::LEFT, -100, 50, {}, {-100, 350}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RowPage row;
        HyperConnection* connection = row.ConnectFrom({{c.s1x, c.s1y}, {c.s2x, c.s2y}});
        EXPECT_STREQ(SideName(connection->GetTargetConnectionDirection()), SideName(c.side));
        ExpectPoint(connection->GetBranchingPoint(), c.bx, c.by, "branching point");
        ExpectPoints(connection->Branches[0]->GetMidPoints(), c.corners1, "first corners");
        ExpectPoints(connection->Branches[1]->GetMidPoints(), c.corners2, "second corners");
    }
}

// The snap distance shrinks with the DPI, but the 100 units from target point to branching point
// stay the same at pixel scale 0.75.
TEST_F(ConnectionTest, BranchingDistanceIsNotScaledByTheDpi)
{
    PrimaryWindow::SetDpiForTesting(144.0);
    PageElement* target = Add(0, 0);
    HyperConnection* connection = Connect(target, {Add(-400, 200), Add(-400, -300)});
    ExpectPoint(connection->GetBranchingPoint(), -100, 50, "branching point");
}

// A single source overlapping the target in both axes gives STRAIGHT. Two such sources still need
// a side, because the branching point is laid out from the target's side.
TEST_F(ConnectionTest, OverlappingSourcesOfTwoBranchesAreNotStraight)
{
    PageElement* target = Add(0, 0);
    HyperConnection* connection = Connect(target, {Add(20, 20), Add(-20, -20)});
    // No votes at all: the first of LEFT, RIGHT, TOP, BOTTOM.
    EXPECT_EQ(connection->GetTargetConnectionDirection(), CD::LEFT);
    EXPECT_EQ(connection->Branches[0]->GetSourceConnectionDirection(), CD::RIGHT);
}

TEST_F(ConnectionTest, EndsOnOneSideAreSpreadOverItsRange)
{
    // Two connections entering the target's left side: the lower source takes
    // the range's start (0.05 of the outline: 20 up the left side), the upper
    // its end (0.20: 80 up).
    PageElement* target = Add(0, 0);
    // On its own this connection attaches at the middle of the left side, (0, 50). Adding the
    // second one has to move it, which is why its point is read after both exist.
    HyperConnection* low = Connect(target, {Add(-400, -300)});
    HyperConnection* high = Connect(target, {Add(-400, 150)});
    // The lower one votes LEFT and BOTTOM: LEFT wins the tie.
    ASSERT_EQ(low->GetTargetConnectionDirection(), CD::LEFT);
    ASSERT_EQ(high->GetTargetConnectionDirection(), CD::LEFT);
    // The range 0.05 to 0.20 covers 5 to 20 percent of an outline 400 long, that is 20 to 80 units
    // up from the bottom-left corner. With two ends, each takes one limit of the range.
    ExpectPoint(low->GetTargetConnectionPoint(), 0, 20, "lower");
    ExpectPoint(high->GetTargetConnectionPoint(), 0, 80, "upper");
}

// ---- Rounded corners ----

struct CurveRig
{
    // A connection with one branch and no page or elements behind it, for feeding corners straight
    // into the curve computation.
    HyperConnection connection{nullptr};
    HyperConnectionBranch* branch = nullptr;

    CurveRig(Point source, Point end)
    {
        // The connection owns the branch through the unique_ptr; the rig's own pointer is just a
        // shortcut to it and needs no delete.
        connection.Branches.push_back(std::make_unique<HyperConnectionBranch>(nullptr));
        branch = connection.Branches.front().get();
        // This link is normally there once a branch belongs to a connection and has to be set by
        // hand here. It holds the address of the rig's own member, so a rig must stay where it was
        // constructed.
        branch->Connection = &connection;
        // The end is given to the connection and not to the branch, because a single branch takes
        // its end point from the connection's target point. Both ends are in place before a test
        // sets corners, since the cut depends on the lengths of the legs to them.
        connection.SetTargetConnectionPoint(end);
        branch->SetSourceConnectionPoint(source);
    }
};

// The legs are 10 long, from (0, 0) to (10, 0), and 50 long, from (10, 0) to (10, 50). The cut is
// the smallest of 20 and the two legs, so the curve starts 10 before the corner, at the source
// itself, and ends 10 after it at (10, 10).
TEST_F(ConnectionTest, CornerWithLegsOfTenAndFiftyIsCutAtTen)
{
    CurveRig rig({0, 0}, {10, 50});
    rig.branch->SetMidPoints({10, 0});
    const std::vector<double>& curve = rig.branch->GetMidPointsCurve();
    // start, 5 curve points (trunc(10 / 2)), end
    ASSERT_EQ(curve.size(), 2u * 7u);
    // Points are stored as x, y pairs, so the seventh and last point is at indices 12 and 13.
    EXPECT_DOUBLE_EQ(curve[0], 0);
    EXPECT_DOUBLE_EQ(curve[1], 0);
    EXPECT_DOUBLE_EQ(curve[12], 10);
    EXPECT_DOUBLE_EQ(curve[13], 10);
    // The first inner point is the quadratic curve at t = 1/6 with the corner as
    // control point.
    const double t = 1.0 / 6.0;
    // The curve runs from (0, 0) to (10, 10) with (10, 0) as control point. Five inner points
    // split t into six steps. At t = 1/6 this gives x = 100/36 + 10/36, about 3.06, and y = 10/36,
    // about 0.28.
    EXPECT_NEAR(curve[2], (1 - t) * (1 - t) * 0 + 2 * (1 - t) * t * 10 + t * t * 10, 1e-12);
    EXPECT_NEAR(curve[3], (1 - t) * (1 - t) * 0 + 2 * (1 - t) * t * 0 + t * t * 10, 1e-12);
}

TEST_F(ConnectionTest, RoundedCornersTable)
{
    struct Case
    {
        const char* name;
        double dpi;
        Point source, end;
        std::vector<double> corners;
        // Counts points, not values: the curve holds twice as many numbers.
        size_t curvePoints;
        std::vector<double> firstStartEnd; // x, y of the first cut start and end; empty: sharp
    };
    // The cut is 20 times the pixel scale, limited by the shorter leg, and the number of inner
    // points is half the cut, truncated. A cut of 15 gives 7 inner points, 2 gives one and 1.5
    // gives none, leaving start and end. With a leg shorter than 1 the corner is kept as a single
    // point.
    const std::vector<Case> cases = {
        {"long legs, cut 20", 192, {0, 0}, {100, 100}, {100, 0}, 1 + 10 + 1, {80, 0, 100, 20}},
        {"pixel scale 0.75, cut 15", 144, {0, 0}, {100, 100}, {100, 0}, 1 + 7 + 1, {85, 0, 100, 15}},
        {"leg of 2, cut 2", 192, {98, 0}, {100, 100}, {100, 0}, 1 + 1 + 1, {98, 0, 100, 2}},
        {"leg of 1.5, cut 1.5, no inner points", 192, {98.5, 0}, {100, 100}, {100, 0}, 2, {98.5, 0, 100, 1.5}},
        {"leg below 1 stays sharp", 192, {99.5, 0}, {100, 100}, {100, 0}, 1, {}},
        {"zero-length leg stays sharp", 192, {100, 0}, {100, 100}, {100, 0}, 1, {}},
        {"corner on the end stays sharp", 192, {0, 0}, {100, 0}, {100, 0}, 1, {}},
        {"all three points equal", 192, {5, 5}, {5, 5}, {5, 5}, 1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PrimaryWindow::SetDpiForTesting(c.dpi);
        CurveRig rig(c.source, c.end);
        rig.branch->SetMidPoints(c.corners);
        const std::vector<double>& curve = rig.branch->GetMidPointsCurve();
        // Rows with a leg of length zero would give NaN if the leg were normalised by its length,
        // so finiteness is checked before the individual values.
        EXPECT_TRUE(AllFinite(curve));
        ASSERT_EQ(curve.size(), 2 * c.curvePoints);
        if (c.firstStartEnd.empty())
        {
            // A sharp corner is passed through unchanged as one point. The row then has no start
            // and end to compare, so the loop must go on before firstStartEnd is indexed.
            ExpectPoints(curve, c.corners, "sharp corner");
            continue;
        }
        EXPECT_NEAR(curve[0], c.firstStartEnd[0], 1e-12);
        EXPECT_NEAR(curve[1], c.firstStartEnd[1], 1e-12);
        // The last two values are the end of the cut, which lies on the leg leaving the corner.
        EXPECT_NEAR(curve[curve.size() - 2], c.firstStartEnd[2], 1e-12);
        EXPECT_NEAR(curve[curve.size() - 1], c.firstStartEnd[3], 1e-12);
    }
}

// The legs are 100, 200 and 100 long, so both corners get the full cut of 20 and their curves do
// not meet on the shared middle leg.
TEST_F(ConnectionTest, TwoCornersOfASingleBranchRoute)
{
    PageElement* target = Add(0, 0);
    PageElement* source = Add(300, 200);
    HyperConnection* connection = Connect(target, {source});
    const HyperConnectionBranch* branch = connection->Branches.front().get();
    ExpectPoints(branch->GetMidPoints(), {200, 250, 200, 50}, "corners");
    const std::vector<double>& curve = branch->GetMidPointsCurve();
    // Each corner: start, 10 inner points, end.
    ASSERT_EQ(curve.size(), 2u * 24u);
    // The 24 points are 12 for each corner, one corner after the other: values 0 to 23 belong to
    // (200, 250) and 24 to 47 to (200, 50). The first curve starts at (220, 250), 20 before its
    // corner on the way in from x = 300, and ends at (200, 230), 20 below it.
    ExpectPoints({curve[0], curve[1], curve[22], curve[23]}, {220, 250, 200, 230}, "first corner");
    ExpectPoints({curve[24], curve[25], curve[46], curve[47]}, {200, 70, 180, 50}, "second corner");
}

TEST_F(ConnectionTest, NonFiniteCornersStaySharpWithoutNaN)
{
    CurveRig rig({0, 0}, {100, 100});
    rig.branch->SetMidPoints({std::nan(""), 0});
    // One point, the corner itself, is expected. Its values are not checked because the given x is
    // already NaN.
    ASSERT_EQ(rig.branch->GetMidPointsCurve().size(), 2u);
    CurveRig far({0, 0}, {100, 100});
    // An infinite corner makes the legs infinitely long. Scaling such a leg to a unit direction
    // would divide infinity by infinity and turn the coordinates into NaN.
    far.branch->SetMidPoints({HUGE_VAL, 0});
    const std::vector<double>& curve = far.branch->GetMidPointsCurve();
    ASSERT_EQ(curve.size(), 2u);
    // Tests for NaN and not for finiteness, because the corner that is passed through has an
    // infinite x.
    EXPECT_FALSE(std::isnan(curve[0]) || std::isnan(curve[1]));
}

TEST_F(ConnectionTest, NoCornersNoCurve)
{
    CurveRig rig({0, 0}, {100, 0});
    rig.branch->SetMidPoints({});
    EXPECT_TRUE(rig.branch->GetMidPointsCurve().empty());
}

// ---- Label size ----

TEST_F(ConnectionTest, LabelSizeTable)
{
    // A requested size in pixels, the label size kept from it, and the size of the texture that
    // has to hold the label.
    struct Case
    {
        double dpi;
        int width, height;
        int labelWidth, labelHeight, textureWidth, textureHeight;
    };
    // A side is first limited to 256 times the pixel scale, and negative sides become 0. Texture
    // sides are rounded up to a power of two of at least 8, so 9 becomes 16. If the product
    // exceeds 16384, a strip is used instead: 200 by 200 would need 256 by 256, so it gets 256 by
    // 64 and the label height is cut to 64. Equal sides take the wide strip.
    const std::vector<Case> cases = {
        {192, 300, 40, 256, 40, 256, 64},
        {192, 100, 20, 100, 20, 128, 32},
        {192, 5, 5, 5, 5, 8, 8},
        {192, 8, 8, 8, 8, 8, 8},
        {192, 8, 9, 8, 9, 8, 16},
        {192, 20, 200, 20, 200, 32, 256},
        // More than 16384 texture pixels: a wide or a tall strip, the label cut to it.
        {192, 200, 200, 200, 64, 256, 64},
        {192, 100, 200, 64, 200, 64, 256},
        {192, 300, 300, 256, 64, 256, 64},
        // Pixel scale 0.75: sides at most 192; strips of 192 by 48.
        {144, 300, 40, 192, 40, 256, 64},
        {144, 150, 150, 150, 48, 192, 48},
        {192, 0, 0, 0, 0, 8, 8},
        {192, -5, 30, 0, 30, 8, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.width << " x " << c.height);
        PrimaryWindow::SetDpiForTesting(c.dpi);
        // A branch without a connection is enough here, as the sizes depend on the arguments and
        // the DPI alone. The DPI must therefore be set before SetLabelSize.
        HyperConnectionBranch branch(nullptr);
        branch.SetLabelSize(c.width, c.height);
        EXPECT_EQ(branch.GetLabelWidth(), c.labelWidth);
        EXPECT_EQ(branch.GetLabelHeight(), c.labelHeight);
        EXPECT_EQ(branch.GetLabelTextureWidth(), c.textureWidth);
        EXPECT_EQ(branch.GetLabelTextureHeight(), c.textureHeight);
    }
}

// ---- Label position (label 50 by 20; margins 10 and 5 at pixel scale 1) ----

struct LabelCase
{
    const char* name;
    // Choose the inside-out shape for one end, which makes the label's first place overlap that
    // element's outline.
    bool insideOutTarget, insideOutSource;
    double sx, sy;
    LabelPosition position;
    bool showArrow;
    // The expected bottom-left corner of the label.
    double labelX, labelY;
};

TEST_F(ConnectionTest, LabelPositionTable)
{
    // Leaving left from (300, 50), the label's right edge stays 10 away from the end: x = 300 - 10
    // - 50 = 240, and its bottom is 5 above the line, y = 55. For the inside-out source the end is
    // at (400, 50), so (340, 55) falls inside the element and the label goes below the line: y =
    // 50 - 5 - 20 = 25. At the target an arrow adds 20: x = 100 + 10 + 20 = 130.
    const std::vector<LabelCase> cases = {
        // At the beginning, beside the source end.
        {"beginning, leaves left", false, false, 300, 0, LabelPosition::BEGINNING, true, 240, 55},
        {"beginning, leaves right", false, false, -300, 0, LabelPosition::BEGINNING, true, -190, 55},
        {"beginning, leaves bottom", false, false, 0, 300, LabelPosition::BEGINNING, true, 55, 270},
        {"beginning, leaves top", false, false, 0, -300, LabelPosition::BEGINNING, true, 55, -190},
        // Overlapping the source's outline: below the line, or left of it.
        {"beginning, left, moved down", false, true, 300, 0, LabelPosition::BEGINNING, true, 340, 25},
        {"beginning, top, moved left", false, true, 0, -300, LabelPosition::BEGINNING, true, -5, -290},
        // At the end of a single branch, clear of the arrow head (20 more).
        {"end, right, arrow", false, false, 300, 0, LabelPosition::END, true, 130, 55},
        {"end, right, no arrow", false, false, 300, 0, LabelPosition::END, false, 110, 55},
        {"end, left, arrow", false, false, -300, 0, LabelPosition::END, true, -80, 55},
        {"end, top, arrow", false, false, 0, 300, LabelPosition::END, true, 55, 130},
        {"end, bottom, arrow", false, false, 0, -300, LabelPosition::END, true, 55, -50},
        // Overlapping the target's outline: moved.
        {"end, right, moved down", true, false, 300, 0, LabelPosition::END, true, 30, 25},
    };
    for (const LabelCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        RowPage row(c.insideOutTarget ? InsideOutBox() : Box());
        HyperConnection* connection =
            row.ConnectFrom({{c.sx, c.sy}}, c.insideOutSource ? InsideOutBox() : Box(), c.showArrow);
        HyperConnectionBranch* branch = connection->Branches.front().get();
        // The size must be known before the position is calculated: on the left and below, the
        // label's own width or height is subtracted from the end point.
        branch->SetLabelSize(50, 20);
        branch->TheLabelPosition = c.position;
        // Assigning the field directly places nothing, so the calculation is called by hand.
        // SetLabelPosition, in contrast, also moves the label and marks the book dirty.
        branch->CalculateLabelPosition();
        EXPECT_DOUBLE_EQ(branch->GetLabelX(), c.labelX);
        EXPECT_DOUBLE_EQ(branch->GetLabelY(), c.labelY);
    }
}

// A STRAIGHT branch has no side to place the label beside, so CalculateLabelPosition leaves the
// coordinates at 0, 0.
TEST_F(ConnectionTest, StraightBranchLabelIsNotMoved)
{
    PageElement* target = Add(0, 0);
    HyperConnection* connection = Connect(target, {Add(50, 50)});
    HyperConnectionBranch* branch = connection->Branches.front().get();
    ASSERT_EQ(branch->GetSourceConnectionDirection(), CD::STRAIGHT);
    branch->SetLabelSize(50, 20);
    branch->CalculateLabelPosition();
    EXPECT_EQ(branch->GetLabelX(), 0.0);
    EXPECT_EQ(branch->GetLabelY(), 0.0);
}

TEST_F(ConnectionTest, EndLabelOfTwoBranchesIsNeverMovedForOverlap)
{
    // A wide target whose left range lies on its right edge: the branching point
    // (100 left of the target point) and the corners lie inside the target.
    PageElement* target = Add(0, 0, 300, 100, InsideOutBox());
    // Its y extent, 20 to 120, overlaps the target's, so it votes LEFT alone. Its source end is at
    // y = 70, which is 20 away from the target point and too far to snap, so the branch keeps one
    // corner.
    PageElement* s1 = Add(-400, 20);
    PageElement* s2 = Add(-400, -300);
    HyperConnection* connection = Connect(target, {s1, s2});
    ASSERT_EQ(connection->GetTargetConnectionDirection(), CD::LEFT);
    ExpectPoint(connection->GetBranchingPoint(), 200, 50, "branching point");
    HyperConnectionBranch* branch = connection->Branches.front().get();
    ExpectPoints(branch->GetMidPoints(), {200, 70}, "corner");
    branch->SetLabelSize(50, 20);
    branch->TheLabelPosition = LabelPosition::END;
    branch->CalculateLabelPosition();
    // Beside the last corner, inside the target, not moved.
    EXPECT_DOUBLE_EQ(branch->GetLabelX(), 140);
    EXPECT_DOUBLE_EQ(branch->GetLabelY(), 75);
}

TEST_F(ConnectionTest, EndLabelOfASnappedBranchSitsAtTheBranchingPoint)
{
    PageElement* target = Add(0, 0);
    HyperConnection* connection = Connect(target, {Add(-400, 0), Add(-400, 300)});
    HyperConnectionBranch* level = connection->Branches.front().get();
    // Confirms the precondition: without a corner the label has to fall back on the branching
    // point (-100, 50) as its reference.
    ASSERT_TRUE(level->GetMidPoints().empty());
    level->SetLabelSize(50, 20);
    level->TheLabelPosition = LabelPosition::END;
    level->CalculateLabelPosition();
    EXPECT_DOUBLE_EQ(level->GetLabelX(), -100 - 10 - 50);
    EXPECT_DOUBLE_EQ(level->GetLabelY(), 55);
}

// ---- Label text ----

TEST_F(ConnectionTest, LabelTextMarksDirtyOnlyWhenItChanges)
{
    PageElement* target = Add(0, 0);
    HyperConnection* connection = Connect(target, {Add(300, 0)});
    HyperConnectionBranch* branch = connection->Branches.front().get();
    // Building the page and the connection may have marked the book, so the mark is cleared just
    // before the change under test.
    book.SetIsDirty(false, true);

    branch->SetLabelText("Yes", true);
    EXPECT_TRUE(book.GetIsDirty());
    EXPECT_EQ(branch->GetLabelText(), "Yes");
    // The text was measured: the label is no longer its initial 256 by 256.
    EXPECT_GT(branch->GetLabelWidth(), 0);
    // The measured size depends on the font, so the test gives bounds instead of exact numbers.
    EXPECT_LT(branch->GetLabelWidth(), 256);
    EXPECT_GT(branch->GetLabelHeight(), 0);
    EXPECT_LT(branch->GetLabelHeight(), 256);
    // Placed beside the source end (leaving the source's left side at 300, 50).
    EXPECT_DOUBLE_EQ(branch->GetLabelX(), 300 - 10 - branch->GetLabelWidth());
    EXPECT_DOUBLE_EQ(branch->GetLabelY(), 55);

    book.SetIsDirty(false, true);
    // Setting the same text again is not an edit and must leave the book unmarked.
    branch->SetLabelText("Yes", true);
    EXPECT_FALSE(book.GetIsDirty());
}

TEST_F(ConnectionTest, EmptyLabelTextKeepsTheLabelAsItWas)
{
    PageElement* target = Add(0, 0);
    HyperConnection* connection = Connect(target, {Add(300, 0)});
    HyperConnectionBranch* branch = connection->Branches.front().get();
    branch->SetLabelText("", true);
    EXPECT_EQ(branch->GetLabelWidth(), 256);
    // Shows that no size was computed for the empty text: a label width of 256 passed through
    // SetLabelSize would have given a texture width of 256, not 64.
    EXPECT_EQ(branch->GetLabelTextureWidth(), 64);
    EXPECT_EQ(branch->LabelTexture, 0u); // no OpenGL context in these tests
}

TEST_F(ConnectionTest, LabelLongerThanTheLimitIsCut)
{
    PageElement* target = Add(0, 0);
    HyperConnection* connection = Connect(target, {Add(300, 0)});
    HyperConnectionBranch* branch = connection->Branches.front().get();
    // Two words of 60 wide letters exceed the largest label both as one line and word by word, so
    // the limits take effect whatever the exact font metrics are.
    branch->SetLabelText(std::string(60, 'W') + " " + std::string(60, 'W'), false);
    EXPECT_LE(branch->GetLabelWidth(), 256);
    EXPECT_LE(branch->GetLabelHeight(), 256);
    EXPECT_EQ(branch->GetLabelTextureWidth(), 256);
    // With a width of 256 this leaves at most 64 for the height, the wide strip of the size table.
    EXPECT_LE(branch->GetLabelTextureWidth() * branch->GetLabelTextureHeight(), 16384);
    // The label is drawn into the texture, so a label taller than the texture would lose its lower
    // or upper part.
    EXPECT_LE(branch->GetLabelHeight(), branch->GetLabelTextureHeight());
}

// ---- Editor changes mark the book dirty ----

TEST_F(ConnectionTest, LabelStylePositionAndArrowChangesMarkTheBookDirty)
{
    PageElement* target = Add(0, 0);
    HyperConnection* connection = Connect(target, {Add(300, 0)});
    HyperConnectionBranch* branch = connection->Branches.front().get();
    branch->SetLabelText("Label", true);

    // Puts the book into a known state before a change: not dirty, and with a move recorded as the
    // undo step. Afterwards the book must be dirty and the undo action null, because undoing the
    // earlier move no longer fits the changed page.
    auto expectDirtiedAndUndoDropped = [&](const char* what, auto&& change) {
        book.SetIsDirty(false, true);
        book.GetUndoAction()->SetMove(target);
        change();
        EXPECT_TRUE(book.GetIsDirty()) << what;
        EXPECT_TRUE(book.GetUndoAction()->IsNull) << what;
    };
    expectDirtiedAndUndoDropped("bold", [&] { branch->SetLabelStyle(true, false, false, false); });
    EXPECT_TRUE(branch->LabelIsBold);
    expectDirtiedAndUndoDropped("position", [&] { branch->SetLabelPosition(LabelPosition::END); });
    EXPECT_EQ(branch->TheLabelPosition, LabelPosition::END);
    // Placed at the end: beside the target point (100, 50), clear of the arrow.
    EXPECT_DOUBLE_EQ(branch->GetLabelX(), 130);
    expectDirtiedAndUndoDropped("arrow off", [&] { connection->SetShowArrow(false); });
    EXPECT_FALSE(connection->ShowArrow);
    // The label moved in by the arrow's clearance.
    EXPECT_DOUBLE_EQ(branch->GetLabelX(), 110);
    expectDirtiedAndUndoDropped("arrow on", [&] { connection->SetShowArrow(true); });
    expectDirtiedAndUndoDropped("style of an empty label", [&] {
        branch->SetLabelText("", false);
        // Clearing the text may itself mark the book, so the mark is reset inside the change. What
        // the helper then sees comes from SetLabelStyle, which has to mark the book even without
        // text to redraw.
        book.SetIsDirty(false, true);
        branch->SetLabelStyle(false, true, true, true);
    });
}

// ---- Hit test ----

TEST_F(ConnectionTest, HitTestNearSmallElements)
{
    // Two 40-pixel elements: 15 pixels beside the branch counts outside the
    // elements, not inside either outline.
    PageElement* target = Add(0, 0, 40, 40);
    PageElement* source = Add(200, 0, 40, 40);
    HyperConnection* connection = Connect(target, {source});
    const HyperConnectionBranch* branch = connection->Branches.front().get();
    // Fixes the line used by the table: it runs level at y = 20 from x = 40 to x = 200, so
    // distances can be read from the points directly.
    ExpectPoint(branch->GetSourceConnectionPoint(), 200, 20, "source point");
    ExpectPoint(connection->GetTargetConnectionPoint(), 40, 20, "target point");
    struct Case
    {
        double x, y;
        bool close;
    };
    // The limit is 20 pixels from the line: y = 39.9 is 19.9 away and counts, 40.1 does not. The
    // point (260, 20) is level with the line but 60 past its end, so the distance is taken to the
    // piece between the ends and not to its extension.
    for (const Case& c : std::vector<Case>{{120, 35, true},
                                           {120, 5, true},
                                           {120, 39.9, true},
                                           {120, 40.1, false},
                                           {30, 35, false},  // 18 from the target end, but inside the target
                                           {205, 25, false}, // inside the source
                                           {45, 35, true},   // 15 from the line, just outside the target
                                           {260, 20, false}})
        EXPECT_EQ(branch->IsPointCloseToBranch(c.x, c.y), c.close) << c.x << ", " << c.y;
}

TEST_F(ConnectionTest, HitTestNearLargeElementsIncludesTheirInside)
{
    PageElement* target = Add(0, 0);
    HyperConnection* connection = Connect(target, {Add(300, 0)});
    const HyperConnectionBranch* branch = connection->Branches.front().get();
    // This point is 5 inside the target's right edge. Unlike with the 40-pixel elements, points
    // inside a large element still count when they are near the end of the branch.
    EXPECT_TRUE(branch->IsPointCloseToBranch(95, 55));
    // 19 and 21 pixels above the line at y = 50, on either side of the limit of 20.
    EXPECT_TRUE(branch->IsPointCloseToBranch(200, 69));
    EXPECT_FALSE(branch->IsPointCloseToBranch(200, 71));
}

TEST_F(ConnectionTest, HitTestFollowsCornersAndTheTrunk)
{
    PageElement* target = Add(0, 0);
    HyperConnection* connection = Connect(target, {Add(-400, 200), Add(-400, -300)});
    // Its route is (-300, 250), (-100, 250), (-100, 50) and then along the trunk to (0, 50).
    const HyperConnectionBranch* upper = connection->Branches[0].get();
    // Along the first leg (source to corner), the second (corner to branching
    // point) and the trunk (branching point to target point).
    EXPECT_TRUE(upper->IsPointCloseToBranch(-200, 260));
    // 10 to the right of the second leg at x = -100.
    EXPECT_TRUE(upper->IsPointCloseToBranch(-90, 150));
    // 10 above the trunk. The trunk is common to both branches but counts as part of this one.
    EXPECT_TRUE(upper->IsPointCloseToBranch(-50, 60));
    // 100 away from both legs, in the inner bend of the corner.
    EXPECT_FALSE(upper->IsPointCloseToBranch(-200, 150));
    // The other branch's leg is not this branch.
    EXPECT_FALSE(upper->IsPointCloseToBranch(-200, -250));
    EXPECT_TRUE(connection->Branches[1]->IsPointCloseToBranch(-200, -250));
}

// ---- No connection of an element to itself ----

TEST_F(ConnectionTest, AnElementIsNeverConnectedToItself)
{
    PageElement* a = Add(0, 0);
    PageElement* b = Add(300, 0);
    // The refusal must come before anything is registered: neither the incoming connections nor
    // the outgoing branches of the element may hold a trace of it.
    EXPECT_EQ(a->AddConnectionFrom({a}, true), nullptr);
    EXPECT_TRUE(a->GetInConnections().empty());
    EXPECT_TRUE(a->GetOutBranches().empty());

    HyperConnection* connection = Connect(a, {b});
    // A later addition is refused in the same way, and the branch already there stays.
    EXPECT_EQ(connection->AddBranch(a), nullptr);
    EXPECT_EQ(connection->Branches.size(), 1u);

    // The preview connection cannot go from an element into itself.
    HyperConnection preview(nullptr);
    preview.IsPreview = true;
    // With source and target equal, neither end is attached. The single outgoing branch that b
    // still has is the one leading to a.
    preview.ConnectSourceToTarget(b, b);
    EXPECT_TRUE(preview.Branches.empty());
    EXPECT_EQ(preview.Target, nullptr);
    EXPECT_EQ(b->GetOutBranches().size(), 1u);

    // Merging b's preview into a connection whose target is b is refused.
    HyperConnection* intoB = Connect(b, {Add(600, 0)});
    // From b to a is allowed, so the preview has a branch. Merging it into a connection that ends
    // at b would create a branch from b to b, which has to be refused at that point again.
    preview.ConnectSourceToTarget(b, a);
    ASSERT_EQ(preview.Branches.size(), 1u);
    preview.MergeIntoConnection(intoB);
    EXPECT_EQ(intoB->Branches.size(), 1u);
    // Detaches the preview from both elements. It is a local of this test while the elements live
    // in the fixture's book, so they must not keep pointers to it.
    preview.ConnectSourceToTarget(nullptr, nullptr);
}

// ---- Preview connection and merging ----

TEST_F(ConnectionTest, PreviewConnectionFollowsItsSourceAndTarget)
{
    PageElement* source = Add(0, 0);
    PageElement* first = Add(300, 0);
    PageElement* second = Add(0, 300);
    HyperConnection preview(nullptr);
    preview.IsPreview = true;
    // The mark is cleared here and checked at the end, after four changes of the preview's ends.
    book.SetIsDirty(false, true);

    preview.ConnectSourceToTarget(source, first);
    ASSERT_EQ(preview.Branches.size(), 1u);
    HyperConnectionBranch* branch = preview.Branches.front().get();
    EXPECT_EQ(preview.Target, first);
    // A preview is entered in the elements' lists like any other connection, which is what gives
    // it a side and a route.
    EXPECT_EQ(first->GetInConnections(), std::vector<HyperConnection*>{&preview});
    EXPECT_EQ(source->GetOutBranches(), std::vector<HyperConnectionBranch*>{branch});
    EXPECT_EQ(preview.GetTargetConnectionDirection(), CD::LEFT);
    ExpectPoint(preview.GetTargetConnectionPoint(), 300, 50, "routed into the first target");

    // Changing the target must take the preview out of the old target's list as well as enter it
    // into the new one. The new target is straight above the source, so it is entered from below.
    preview.ConnectSourceToTarget(source, second);
    EXPECT_TRUE(first->GetInConnections().empty());
    EXPECT_EQ(second->GetInConnections(), std::vector<HyperConnection*>{&preview});
    EXPECT_EQ(preview.GetTargetConnectionDirection(), CD::BOTTOM);

    // Now the source changes. The same branch object moves from one element's outgoing list to the
    // other's, so pointers to it stay valid.
    preview.ConnectSourceToTarget(first, second);
    EXPECT_TRUE(source->GetOutBranches().empty());
    EXPECT_EQ(first->GetOutBranches(), std::vector<HyperConnectionBranch*>{branch});

    preview.ConnectSourceToTarget(nullptr, nullptr);
    EXPECT_EQ(preview.Target, nullptr);
    // Detaching clears the links but keeps the branch, ready to be attached again.
    EXPECT_EQ(branch->Source, nullptr);
    EXPECT_TRUE(first->GetOutBranches().empty());
    EXPECT_TRUE(second->GetInConnections().empty());
    // The preview marks nothing.
    EXPECT_FALSE(book.GetIsDirty());
}

TEST_F(ConnectionTest, MergeAddsABranchToTheOtherConnection)
{
    PageElement* target = Add(0, 0);
    HyperConnection* existing = Connect(target, {Add(-400, 200)});
    PageElement* newcomer = Add(-400, -300);
    HyperConnection preview(nullptr);
    preview.IsPreview = true;
    // The preview needs a target of its own to be attached, so it gets an unrelated element
    // further left. Merging uses its source and not this target.
    preview.ConnectSourceToTarget(newcomer, Add(-800, 0));
    preview.MergeIntoConnection(existing);
    ASSERT_EQ(existing->Branches.size(), 2u);
    EXPECT_EQ(existing->Branches[1]->Source, newcomer);
    EXPECT_EQ(existing->Branches[1]->Connection, existing);
    // Searched for rather than compared with a whole list, because the newcomer also still has the
    // preview's own branch among its outgoing ones.
    EXPECT_NE(std::find(newcomer->GetOutBranches().begin(), newcomer->GetOutBranches().end(),
                        existing->Branches[1].get()),
              newcomer->GetOutBranches().end());
    // Re-routed as a two-branch connection.
    ExpectPoint(existing->GetBranchingPoint(), -100, 50, "branching point");
    // Merging makes a new branch in the other connection and leaves the preview's branch with the
    // preview, which therefore still has to be detached.
    EXPECT_EQ(preview.Branches.size(), 1u);
    preview.ConnectSourceToTarget(nullptr, nullptr);
}

// ---- Nothing dangles ----

TEST_F(ConnectionTest, RemovingABranchClearsEveryReferenceToIt)
{
    PageElement* target = Add(0, 0);
    PageElement* s1 = Add(-400, 200);
    PageElement* s2 = Add(-400, -300);
    HyperConnection* connection = Connect(target, {s1, s2});
    HyperConnectionBranch* branch = connection->Branches[0].get();
    // The page holds plain pointers to the selected and the hovered branch, so both must be
    // cleared when the branch goes.
    page->SetSelectedBranch(branch);
    page->SetHoveredBranch(branch);

    EXPECT_TRUE(connection->RemoveBranch(branch));
    EXPECT_EQ(connection->Branches.size(), 1u);
    EXPECT_TRUE(s1->GetOutBranches().empty());
    EXPECT_EQ(page->GetSelectedBranch(), nullptr);
    EXPECT_EQ(page->GetHoveredBranch(), nullptr);
    // The branch is no longer in the connection, so a second removal reports false. The pointer is
    // stale from the first removal on and must not be dereferenced.
    EXPECT_FALSE(connection->RemoveBranch(branch));
}

TEST_F(ConnectionTest, FreeingAConnectionClearsEveryReferenceToItsBranches)
{
    PageElement* target = Add(0, 0);
    PageElement* s1 = Add(-400, 200);
    PageElement* s2 = Add(-400, -300);
    HyperConnection* connection = Connect(target, {s1, s2});
    PageElement* other = Add(600, 0);
    // Gives s1 a second outgoing branch that has to survive when the first connection is freed.
    HyperConnection* kept = Connect(other, {s1});
    page->SetSelectedBranch(connection->Branches[1].get());
    page->SetHoveredBranch(connection->Branches[0].get());

    auto& in = target->GetInConnections();
    // The target's list holds plain pointers, so the connection is taken out before it is deleted.
    // Otherwise the list would keep the address of freed memory.
    in.erase(std::remove(in.begin(), in.end(), connection), in.end());
    // Deleting the connection destroys its branches, since it owns them. Their destruction has to
    // clear the sources' lists and the page's selected and hovered branch.
    delete connection;
    EXPECT_EQ(s1->GetOutBranches(), std::vector<HyperConnectionBranch*>{kept->Branches[0].get()});
    EXPECT_TRUE(s2->GetOutBranches().empty());
    EXPECT_EQ(page->GetSelectedBranch(), nullptr);
    EXPECT_EQ(page->GetHoveredBranch(), nullptr);
}

// Every branch listed anywhere is a live branch of a connection of the page,
// with matching back references.
void ExpectConsistent(Page& page)
{
    // Filled in the first pass from the owning side and used in the second to look up pointers
    // found elsewhere.
    std::set<const HyperConnectionBranch*> live;
    for (const auto& element : page.PageElements)
        for (HyperConnection* connection : element->GetInConnections())
        {
            ASSERT_EQ(connection->Target, element.get());
            for (const auto& branch : connection->Branches)
            {
                live.insert(branch.get());
                ASSERT_EQ(branch->Connection, connection);
                ASSERT_NE(branch->Source, nullptr);
                const auto& out = branch->Source->GetOutBranches();
                // Exactly one entry: none would lose the branch for its source, two would leave
                // one behind when the branch is removed.
                ASSERT_EQ(std::count(out.begin(), out.end(), branch.get()), 1);
            }
        }
    for (const auto& element : page.PageElements)
        for (const HyperConnectionBranch* branch : element->GetOutBranches())
        {
            // The address is looked up before the next line follows the pointer, so a reference to
            // a freed branch fails here without being dereferenced.
            ASSERT_EQ(live.count(branch), 1u);
            ASSERT_EQ(branch->Source, element.get());
        }
    ASSERT_TRUE(!page.GetSelectedBranch() || live.count(page.GetSelectedBranch()));
    ASSERT_TRUE(!page.GetHoveredBranch() || live.count(page.GetHoveredBranch()));
}

TEST_F(ConnectionTest, RandomEditsLeaveNoReferenceToFreedBranches)
{
    // A fixed seed, so that a failing run can be repeated.
    std::mt19937 random(3);
    std::vector<PageElement*> elements;
    // A grid of six columns and five rows, 300 apart with gaps of 200 between elements. For
    // example i = 7 is column 1, row 1, at (300, 300).
    for (int i = 0; i < 30; ++i)
        elements.push_back(Add(300.0 * (i % 6), 300.0 * (i / 6)));
    // The distribution includes both limits, hence count - 1. The count must not be 0, since 0 - 1
    // would wrap to the largest size_t; the callers check for empty lists first.
    auto pick = [&random](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
    for (int c = 0; c < 60; ++c)
    {
        std::vector<PageElement*> sources;
        for (int s = 0; s < 3; ++s)
            sources.push_back(elements[pick(elements.size())]);
        // Drops repeats that stand next to each other: 4, 4, 7 becomes 4, 7, while 4, 7, 4 stays.
        // The target may be among the sources as well, which exercises the refusal of
        // self-connections.
        sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
        Connect(elements[pick(elements.size())], sources);
    }
    ExpectConsistent(*page);

    // Collects the branches anew at each step, because a list from an earlier step may contain
    // freed ones.
    auto allBranches = [&]() {
        std::vector<HyperConnectionBranch*> branches;
        for (const auto& element : page->PageElements)
            for (HyperConnection* connection : element->GetInConnections())
                for (const auto& branch : connection->Branches)
                    branches.push_back(branch.get());
        return branches;
    };
    // Each fifth step deletes an element, so the 30 elements are used up after 150 steps and the
    // second condition ends the loop.
    for (int step = 0; step < 200 && !page->PageElements.empty(); ++step)
    {
        std::vector<HyperConnectionBranch*> branches = allBranches();
        if (!branches.empty())
        {
            // Selected and hovered are picked independently, so they may be the same branch or two
            // different ones. The selected one is the branch removed below, which tests the
            // clearing of the page's pointers.
            page->SetSelectedBranch(branches[pick(branches.size())]);
            page->SetHoveredBranch(branches[pick(branches.size())]);
        }
        if (step % 5 == 4)
        {
            // Delete an element with everything attached to it.
            ASSERT_TRUE(page->DeletePageElement(page->PageElements[pick(page->PageElements.size())].get()));
        }
        else if (!branches.empty())
        {
            // Remove one branch; a connection left without branches goes too.
            HyperConnectionBranch* branch = page->GetSelectedBranch();
            // Connection and source are read before the removal, because the branch is freed by
            // it.
            HyperConnection* connection = branch->Connection;
            PageElement* source = branch->Source;
            ASSERT_TRUE(connection->RemoveBranch(branch));
            if (connection->Branches.empty())
            {
                auto& in = connection->Target->GetInConnections();
                in.erase(std::remove(in.begin(), in.end(), connection), in.end());
                // Read before the delete for the same reason: the target is still needed
                // afterwards.
                PageElement* target = connection->Target;
                delete connection;
                // With one connection fewer, the ends left on the target have to be spread over
                // their sides again. The same holds for the source below, which lost an outgoing
                // end.
                target->RecalculatePoints(true);
            }
            else
                connection->RecalculatePoints();
            source->RecalculatePoints(true);
        }
        // Checked after each single edit, so a failure shows up at the step that caused it.
        ExpectConsistent(*page);
    }
}

TEST_F(ConnectionTest, ClearMemoryOfABranchFreesItsRouteAndTexture)
{
    PageElement* target = Add(0, 0);
    // A diagonal source gives the route two corners; a level one would leave nothing to free.
    HyperConnection* connection = Connect(target, {Add(300, 200)});
    HyperConnectionBranch* branch = connection->Branches.front().get();
    ASSERT_FALSE(branch->GetMidPoints().empty());
    // Clears the data of the branch but not the branch itself, so it can still be queried
    // afterwards.
    branch->ClearMemory();
    EXPECT_TRUE(branch->GetMidPoints().empty());
    EXPECT_TRUE(branch->GetMidPointsCurve().empty());
    EXPECT_EQ(branch->LabelTexture, 0u);
}

TEST_F(ConnectionTest, MovingAnElementReroutesItsConnections)
{
    PageElement* target = Add(0, 0);
    PageElement* source = Add(300, 0);
    HyperConnection* connection = Connect(target, {source});
    ASSERT_EQ(connection->GetTargetConnectionDirection(), CD::RIGHT);
    // Moves the source from beside the target to straight above it. The connection has to vote
    // again for its side, not just shift its end point.
    source->MoveTo(0, 300);
    EXPECT_EQ(connection->GetTargetConnectionDirection(), CD::TOP);
    ExpectPoint(connection->GetTargetConnectionPoint(), 50, 100, "target point");
    ExpectPoint(connection->Branches.front()->GetSourceConnectionPoint(), 50, 300, "source point");
}
}

namespace
{
// With an OpenGL context a branch has a label texture from its construction,
// which its label is drawn into and which is deleted with the branch's memory.
TEST(ConnectionLabelTexture, LivesWithTheBranch)
{
    REQUIRE_GL_CONTEXT(context, 64, 64);
    // This test does not use the fixture, so it sets the DPI itself.
    PrimaryWindow::SetDpiForTesting(192.0);
    Book book;
    Page* page = modeltest::AddPage(book);
    PageElement* target = modeltest::AddElement(*page, Box(), 0, 0, 100, 100);
    PageElement* source = modeltest::AddElement(*page, Box(), 300, 0, 100, 100);
    HyperConnection* connection = target->AddConnectionFrom({source}, true);
    HyperConnectionBranch* branch = connection->Branches.front().get();
    // OpenGL does not hand out 0 as a texture name, so 0 can stand for no texture.
    ASSERT_NE(branch->LabelTexture, 0u);
    branch->SetLabelText("Label", true);
    EXPECT_LT(branch->GetLabelWidth(), 256);
    // Called while the context still exists, because a texture can be deleted only with its
    // context current.
    branch->ClearMemory();
    EXPECT_EQ(branch->LabelTexture, 0u);
}
}
