/*
 * Checks plane geometry on flat coordinate lists, where a polygon is x0, y0, x1, y1 and so on, and
 * the closing edge back to the first point is implied. Small cases sit in tables that feed one
 * shared test body each, while the larger tests compare results with a reference: the curve's
 * formula, Boost.Geometry, or the same overlap test called without its summary. Many cases pin
 * down conventions at the limits, such as borders, touching edges, too few points, rounding and
 * infinite values, so a change there shows up even when ordinary shapes still pass.
 */
#include "BaseEngine/GeometryToolbox.h"

#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <array>
#include <cmath>
#include <random>
#include <utility>
#include <vector>
#include <limits>
#include <stdexcept>

namespace
{
const double pi = 3.14159265358979323846;

// ---- vectorAngle --------------------------------------------------------

struct AngleCase
{
    // The angle runs from u to v and is positive counterclockwise with y up: from (1, 0) to (0, 1)
    // is pi / 2, and to (0, -1) is -pi / 2.
    double ux, uy, vx, vy;
    double expected;
};

class VectorAngleTest : public ::testing::TestWithParam<AngleCase>
{
};

TEST_P(VectorAngleTest, SignedAngleFromUToV)
{
    const AngleCase c = GetParam();
    const double angle = vectorAngle(c.ux, c.uy, c.vx, c.vy);
    // An arc cosine of a value rounded just past 1 or -1 is NaN, so this is tested by itself
    // before the angle is compared.
    ASSERT_FALSE(std::isnan(angle));
    EXPECT_NEAR(angle, c.expected, 1e-7);
}

// Exactly opposite vectors, as (1, 1) and (-3, -3), are expected at +pi and not at -pi.
INSTANTIATE_TEST_SUITE_P(
    Table, VectorAngleTest,
    ::testing::Values(AngleCase{1, 0, 0, 1, pi / 2}, AngleCase{1, 0, 0, -1, -pi / 2},
                      AngleCase{1, 0, 2, 0, 0}, AngleCase{1, 0, 1, 1, pi / 4}, AngleCase{0, 1, 1, 0, -pi / 2},
                      AngleCase{1, 1, -3, -3, pi},
                      // zero vectors have no direction
                      AngleCase{0, 0, 1, 0, 0}, AngleCase{1, 0, 0, 0, 0}, AngleCase{0, 0, 0, 0, 0},
                      // parallel vectors whose cosine rounds to just above 1
                      AngleCase{-1.1309421239213453, -5.408455595010345, -0.77840274642323737,
                                -3.7225217807493842, 0}));

TEST(VectorAngleTest, AntiParallelVectorsWhoseCosineRoundsBelowMinusOne)
{
    // The cosine of these comes out as -1.0000000000000002.
    const double angle = vectorAngle(9.9808103093054719, -5.2782204740366154, -20.644163089942293,
                                     10.917394571570297);
    ASSERT_FALSE(std::isnan(angle));
    // Pi and -pi name the same direction here, and rounding can tip the sign either way, so only
    // the size is compared.
    EXPECT_NEAR(std::fabs(angle), pi, 1e-7);
}

TEST(VectorAngleTest, NearlyParallelVectorsKeepTheirSmallAngle)
{
    // The cosine of 1e-10 differs from 1 by about 5e-21, far below what a double can hold next to
    // 1. An angle taken from the cosine alone would come out as 0, which the tolerance of 1e-20
    // rejects.
    EXPECT_NEAR(vectorAngle(1, 0, 1, 1e-10), 1e-10, 1e-20);
    EXPECT_NEAR(vectorAngle(1, 0, 1, -1e-10), -1e-10, 1e-20);
}

// ---- orientation ----------------------------------------------------------

struct OrientationCase
{
    double ux, uy, vx, vy;
    VectorOrientation expected;
};

class VectorOrientationTest : public ::testing::TestWithParam<OrientationCase>
{
};

// The cross product is ux * vy - uy * vx; positive means v lies to the left of u. A zero vector
// gives 0 and so counts as collinear, as do opposite vectors.
TEST_P(VectorOrientationTest, ByTheSignOfTheCrossProduct)
{
    const OrientationCase c = GetParam();
    EXPECT_EQ(GeometryToolbox::DetermineVectorOrientation(c.ux, c.uy, c.vx, c.vy), c.expected);
}

// The last case has a cross product of about 0.000001 and must still be Left, so any tolerance for
// collinear has to be smaller than that.
INSTANTIATE_TEST_SUITE_P(Table, VectorOrientationTest,
                         ::testing::Values(OrientationCase{1, 0, 0, 1, VectorOrientation::Left},
                                           OrientationCase{1, 0, 0, -1, VectorOrientation::Right},
                                           OrientationCase{1, 0, 2, 0, VectorOrientation::Collinear},
                                           OrientationCase{1, 0, -2, 0, VectorOrientation::Collinear},
                                           OrientationCase{0, 0, 3, 4, VectorOrientation::Collinear},
                                           OrientationCase{1, 1, 1, 1.000001, VectorOrientation::Left}));

// ---- point in polygon ---------------------------------------------------

struct InsideCase
{
    double x, y;
    bool inside;
};

class PointInSquareTest : public ::testing::TestWithParam<InsideCase>
{
};

TEST_P(PointInSquareTest, InEitherDirection)
{
    const InsideCase c = GetParam();
    // The same square is listed in both directions, because callers may pass either and the answer
    // must not depend on it.
    const Polygon clockwise{0, 0, 0, 10, 10, 10, 10, 0};
    const Polygon counterClockwise{0, 0, 10, 0, 10, 10, 0, 10};
    EXPECT_EQ(GeometryToolbox::IsPointInPolygon(c.x, c.y, clockwise), c.inside);
    EXPECT_EQ(GeometryToolbox::IsPointInPolygon(c.x, c.y, counterClockwise), c.inside);
}

// The border is half open: points on the left edge x = 0 and the bottom edge y = 0 are inside,
// those on x = 10 and y = 10 are not. Two squares side by side therefore never both claim a point
// on their common edge.
INSTANTIATE_TEST_SUITE_P(Table, PointInSquareTest,
                         ::testing::Values(InsideCase{5, 5, true}, InsideCase{5, 0, true}, InsideCase{0, 5, true},
                                           InsideCase{0, 0, true}, InsideCase{10, 5, false},
                                           InsideCase{5, 10, false}, InsideCase{-1, 5, false},
                                           InsideCase{5, -0.001, false}, InsideCase{20, 20, false}));

TEST(GeometryToolboxTest, PointInConcaveAndDegeneratePolygons)
{
    // A U shape: the notch between the arms is outside.
    const Polygon u{0, 0, 0, 10, 3, 10, 3, 3, 7, 3, 7, 10, 10, 10, 10, 0};
    // (1, 8) is in the left arm and (5, 1) in the base, while (5, 8) is in the notch, which spans
    // x from 3 to 7 above y = 3.
    EXPECT_TRUE(GeometryToolbox::IsPointInPolygon(1, 8, u));
    EXPECT_TRUE(GeometryToolbox::IsPointInPolygon(5, 1, u));
    EXPECT_FALSE(GeometryToolbox::IsPointInPolygon(5, 8, u));

    // Fewer than three points enclose nothing, so even the polygon's only point, or the middle of
    // its only edge, is outside.
    EXPECT_FALSE(GeometryToolbox::IsPointInPolygon(0, 0, Polygon{}));
    EXPECT_FALSE(GeometryToolbox::IsPointInPolygon(1, 1, Polygon{1, 1}));
    EXPECT_FALSE(GeometryToolbox::IsPointInPolygon(1, 1, Polygon{0, 0, 2, 2}));
}

// ---- distances ----------------------------------------------------------

struct SegmentDistanceCase
{
    double x, y;
    // Four values, x and y of one end and then of the other.
    std::vector<double> segment;
    double expected;
};

class PointSegmentDistanceTest : public ::testing::TestWithParam<SegmentDistanceCase>
{
};

TEST_P(PointSegmentDistanceTest, ToTheNearestPointOfTheSegment)
{
    const SegmentDistanceCase& c = GetParam();
    EXPECT_NEAR(GeometryToolbox::PointLineSegmentDistance(c.x, c.y, c.segment), c.expected, 1e-12);
}

// The nearest point is limited to the segment. (0, 1) would project to x = 0, before the end at
// (1, 0), so the distance is to that end: the root of 1 + 1. With both ends equal the squared
// length is 0, and a projection that divides by it needs its own branch.
INSTANTIATE_TEST_SUITE_P(
    Table, PointSegmentDistanceTest,
    ::testing::Values(SegmentDistanceCase{0, 5, {0, 0, 0, 0}, 5},              // a point, not a segment
                      SegmentDistanceCase{0, 1, {1, 0, 3, 0}, std::sqrt(2.0)}, // before the first end
                      SegmentDistanceCase{5, 0, {1, 0, 3, 0}, 2},              // beyond the second end
                      SegmentDistanceCase{2, 3, {1, 0, 3, 0}, 3},              // above the middle
                      SegmentDistanceCase{2, 0, {1, 0, 3, 0}, 0},              // on it
                      SegmentDistanceCase{0, 2, {0, 0, 2, 2}, std::sqrt(2.0)}));

TEST(GeometryToolboxTest, LengthsAndPointDistances)
{
    EXPECT_DOUBLE_EQ(GeometryToolbox::LineSegmentLength({0, 0, 3, 4}), 5);
    EXPECT_DOUBLE_EQ(GeometryToolbox::LineSegmentLength({2, 2, 2, 2}), 0);
    EXPECT_DOUBLE_EQ(GeometryToolbox::PointPointDistance(1, 1, -2, -3), 5);
    // Lists with fewer than four values must throw instead of being read past their end, and the
    // empty list is held to the same rule.
    EXPECT_THROW(GeometryToolbox::LineSegmentLength({0, 0, 3}), std::out_of_range);
    EXPECT_THROW(GeometryToolbox::PointLineSegmentDistance(0, 0, {}), std::out_of_range);
}

// ---- circle and curve ---------------------------------------------------

TEST(GeometryToolboxTest, CirclePolygonHas145PointsClockwiseFromAngleZero)
{
    // The sides differ, yet the result is a circle of radius 5 around (5, 5): the 20 neither
    // stretches nor shifts it.
    const Polygon circle = GeometryToolbox::CreateCirclePolygon(10, 20);
    // Steps of 2.5 degrees make 144 different points, and the repeated first one makes 145. Each
    // takes two values.
    ASSERT_EQ(circle.size(), 2u * 145u);
    EXPECT_NEAR(circle[0], 10, 1e-12);
    EXPECT_NEAR(circle[1], 5, 1e-12);
    EXPECT_NEAR(circle[2], 10, 1e-12); // 360 degrees repeats the first point
    EXPECT_NEAR(circle[3], 5, 1e-12);
    for (std::size_t i = 0; i < 145; ++i)
        EXPECT_NEAR(GeometryToolbox::PointPointDistance(circle[2 * i], circle[2 * i + 1], 5, 5), 5, 1e-9);
    // 357.5 degrees, then down to 2.5 degrees: clockwise with y up.
    EXPECT_LT(circle[5], 5);
    // Point k, from 1 on, lies at 360 - 2.5 * (k - 1) degrees. The last is point 144, at 2.5
    // degrees, stored at indexes 288 and 289.
    EXPECT_NEAR(circle[288], 5 + 5 * std::cos(2.5 * pi / 180), 1e-12);
    EXPECT_NEAR(circle[289], 5 + 5 * std::sin(2.5 * pi / 180), 1e-12);
    // The corners lie on the circle, so the polygon is slightly smaller than the disc: about 78.51
    // against 78.54. The tolerance leaves room for that.
    EXPECT_NEAR(GeometryToolbox::PolygonArea(circle), pi * 25, 0.1);
}

struct CurveCase
{
    // Counts the points between the ends, which are not part of the result. Zero or a negative
    // count gives an empty list.
    int count;
    std::vector<double> expected;
};

class QuadraticBezierTest : public ::testing::TestWithParam<CurveCase>
{
};

// Point i of count lies at t = i / (count + 1). For count 3 the first has t = 1/4, so x is 0.375 *
// 2 + 0.0625 * 4 = 1 and y is 0.375 * 4 = 1.5.
TEST_P(QuadraticBezierTest, PointsStrictlyBetweenStartAndEnd)
{
    const CurveCase& c = GetParam();
    // From (0, 0) over the control (2, 4) to (4, 0).
    const std::vector<double> points = GeometryToolbox::CreateQuadraticBezierCurve(0, 0, 2, 4, 4, 0, c.count);
    ASSERT_EQ(points.size(), c.expected.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_NEAR(points[i], c.expected[i], 1e-12) << i;
}

// Curves of any number of points, few (as rounded corners have) or many,
// are the points of the curve's formula exactly.
TEST(GeometryToolboxTest, QuadraticBezierPointsAreThoseOfTheFormulaAtAnyCount)
{
    for (int count = 1; count <= 80; ++count) {
        const std::vector<double> points = GeometryToolbox::CreateQuadraticBezierCurve(-3.5, 7.25, 11.0, -2.0, 40.125, 19.0, count);
        ASSERT_EQ(points.size(), 2 * static_cast<std::size_t>(count));
        // The appending form starts with two values in the list, so its points begin at index 2
        // and must equal the created ones exactly.
        std::vector<double> appended{1.0, 2.0};
        GeometryToolbox::AppendQuadraticBezierCurve(appended, -3.5, 7.25, 11.0, -2.0, 40.125, 19.0, count);
        ASSERT_EQ(appended.size(), points.size() + 2);
        EXPECT_EQ(std::vector<double>(appended.begin() + 2, appended.end()), points);
        for (int i = 1; i <= count; ++i) {
            const double t = i / (count + 1.0);
            const double a = (1.0 - t) * (1.0 - t);
            const double b = 2.0 * (1.0 - t) * t;
            const double c = t * t;
            // Compared with EXPECT_EQ and no tolerance, so the order of the operations matters: a
            // rearranged sum or a running increment of t could differ in the last bits and fail.
            EXPECT_EQ(points[2 * static_cast<std::size_t>(i) - 2], a * -3.5 + b * 11.0 + c * 40.125) << count << " " << i;
            EXPECT_EQ(points[2 * static_cast<std::size_t>(i) - 1], a * 7.25 + b * -2.0 + c * 19.0) << count << " " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, QuadraticBezierTest,
                         ::testing::Values(CurveCase{1, {2, 2}},                        // t = 0.5 only
                                           CurveCase{3, {1, 1.5, 2, 2, 3, 1.5}},         // t = 1/4, 1/2, 3/4
                                           CurveCase{0, {}}, CurveCase{-3, {}}));

// ---- areas and overlap --------------------------------------------------

TEST(GeometryToolboxTest, PolygonAreaIgnoresDirection)
{
    // The signed area changes its sign with the direction of the outline, so the first two cases
    // agree only if the sign is dropped. The triangle gives 4 * 3 / 2 = 6, and fewer than three
    // points give 0.
    EXPECT_DOUBLE_EQ(GeometryToolbox::PolygonArea({0, 0, 0, 1, 1, 1, 1, 0}), 1);
    EXPECT_DOUBLE_EQ(GeometryToolbox::PolygonArea({0, 0, 1, 0, 1, 1, 0, 1}), 1);
    EXPECT_DOUBLE_EQ(GeometryToolbox::PolygonArea({0, 0, 4, 0, 0, 3}), 6);
    EXPECT_DOUBLE_EQ(GeometryToolbox::PolygonArea({}), 0);
    EXPECT_DOUBLE_EQ(GeometryToolbox::PolygonArea({1, 1, 5, 5}), 0);
}

struct DisjointCase
{
    Polygon polygon;
    // One corner and the extent from it. Width and height may be negative, in which case x and y
    // name the far corner.
    double x, y, width, height;
    bool disjoint;
};

class PolygonRectangleDisjointTest : public ::testing::TestWithParam<DisjointCase>
{
};

TEST_P(PolygonRectangleDisjointTest, Table)
{
    const DisjointCase& c = GetParam();
    // Both overloads must give the tabled answer. The second takes a summary made from the very
    // same polygon.
    EXPECT_EQ(GeometryToolbox::IsPolygonRectangleDisjoint(c.polygon, c.x, c.y, c.width, c.height), c.disjoint);
    EXPECT_EQ(GeometryToolbox::IsPolygonRectangleDisjoint(c.polygon, GeometryToolbox::Summarize(c.polygon), c.x, c.y,
                                                          c.width, c.height),
              c.disjoint);
}

const Polygon square{0, 0, 0, 10, 10, 10, 10, 0};
const Polygon squareCounterClockwise{0, 0, 10, 0, 10, 10, 0, 10};
const double infinity = std::numeric_limits<double>::infinity();

// Too few points and infinite values have opposite outcomes: a polygon of two points or none is
// reported as not disjoint even far away, while one with an infinite coordinate is disjoint even
// from a rectangle at (5, 5). The rectangle from (15, 15) with size -10 covers 5 to 15 both ways
// and so overlaps the square.
INSTANTIATE_TEST_SUITE_P(
    Table, PolygonRectangleDisjointTest,
    ::testing::Values(DisjointCase{{0, 0, 100, 100}, 500, 500, 1, 1, false}, // two points: never disjoint
                      DisjointCase{{}, 500, 500, 1, 1, false},
                      DisjointCase{square, 20, 20, 5, 5, true}, DisjointCase{square, 5, 5, 10, 10, false},
                      DisjointCase{square, 2, 2, 1, 1, false},      // inside
                      DisjointCase{square, -5, -5, 30, 30, false},  // around
                      DisjointCase{square, 10, 0, 5, 5, false},     // touching edges meet
                      DisjointCase{squareCounterClockwise, 20, 20, 5, 5, true},
                      DisjointCase{squareCounterClockwise, 5, 5, 10, 10, false},
                      DisjointCase{square, 15, 15, -10, -10, false}, // a rectangle given from its far corner
                      DisjointCase{{0, 0, infinity, 10, 10, 10, 10, 0}, 5, 5, 1, 1, true})); // unusable input

// The overlap test answers the clear cases itself: the same answers as the
// geometry library's, for outlines of many points and rectangles placed at
// random, on the outline's corners and edges, and around it.
TEST(GeometryToolboxTest, PolygonRectangleDisjointAgreesWithTheGeometryLibrary)
{
    namespace bg = boost::geometry;
    using Point = bg::model::d2::point_xy<double>;
    using Shape = bg::model::polygon<Point>;
    // The reference answer. It reads the first point without a check, so the polygon must have at
    // least one. By default Boost's polygons are closed and clockwise, hence the repeated first
    // point and the call to correct.
    auto library = [](const Polygon& polygon, double x, double y, double w, double h) {
        Shape shape;
        for (std::size_t i = 0; i + 1 < polygon.size(); i += 2)
            shape.outer().emplace_back(polygon[i], polygon[i + 1]);
        shape.outer().emplace_back(polygon[0], polygon[1]);
        bg::correct(shape);
        Shape box;
        for (const auto& corner : {std::pair<double, double>{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}, {x, y}})
            box.outer().emplace_back(corner.first, corner.second);
        // The corners run clockwise only while w and h have the same sign. A negative width
        // reverses them, and correct turns them back.
        bg::correct(box);
        return bg::disjoint(shape, box);
    };
    std::vector<Polygon> outlines;
    Polygon circle;
    Polygon star;
    // An ellipse with a corner every 5 degrees; unlike CreateCirclePolygon it does not repeat its
    // first point.
    for (int i = 0; i < 72; ++i) {
        const double angle = i * 2.0 * M_PI / 72.0;
        circle.push_back(400.0 + 150.0 * std::cos(angle));
        circle.push_back(300.0 + 100.0 * std::sin(angle));
    }
    // Radii of 100 and 40 alternate every 36 degrees. The star is concave, so a rectangle can lie
    // within its bounds, between two points, and still be clear of it.
    for (int i = 0; i < 10; ++i) {
        const double angle = i * M_PI / 5.0;
        const double radius = i % 2 ? 40.0 : 100.0;
        star.push_back(400.0 + radius * std::cos(angle));
        star.push_back(300.0 + radius * std::sin(angle));
    }
    outlines.push_back(circle);
    outlines.push_back(star);
    outlines.push_back({250, 200, 250, 400, 550, 400, 550, 200});
    // A fixed seed gives the same sequence in each run, so a failing rectangle can be found again.
    std::mt19937 random(11);
    // The outlines stay within 250 to 550 across and 200 to 400 up. Corners drawn from this wider
    // range give both hits and misses.
    std::uniform_real_distribution<double> place(150.0, 650.0);
    std::uniform_real_distribution<double> size(0.5, 300.0);
    int overlapping = 0;
    int apart = 0;
    for (const Polygon& outline : outlines) {
        std::vector<std::array<double, 4>> rectangles;
        for (int i = 0; i < 3000; ++i)
            rectangles.push_back({place(random), place(random), size(random), size(random)});
        // Rectangles whose corner or edge lies on a corner of the outline.
        for (std::size_t i = 0; i + 1 < outline.size(); i += 2)
            for (double w : {10.0, -10.0})
                rectangles.push_back({outline[i], outline[i + 1], w, 25.0});
        for (const auto& r : rectangles) {
            const bool expected = library(outline, r[0], r[1], r[2], r[3]);
            EXPECT_EQ(GeometryToolbox::IsPolygonRectangleDisjoint(outline, r[0], r[1], r[2], r[3]), expected)
                << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
            ++(expected ? apart : overlapping);
        }
    }
    // Guards the test itself: if nearly all rectangles fell on one side, agreement with the
    // library would prove little.
    EXPECT_GT(apart, 1000);
    EXPECT_GT(overlapping, 1000);
}

// With the polygon's summary the overlap test gives the same answer as
// without, also where runs of edges lie clear of the rectangle but cross the
// level of its bottom, for rectangles touching or a hair from the outline,
// and for outlines with an odd value, a repeated point or a non-finite value.
TEST(GeometryToolboxTest, PolygonRectangleDisjointWithTheSummaryGivesTheSameAnswers)
{
    std::vector<Polygon> outlines;
    Polygon circle = GeometryToolbox::CreateCirclePolygon(150.0, 100.0);
    // Values alternate between x and y, so the step of 2 moves whole points and shifts the circle
    // away from the origin.
    for (std::size_t i = 0; i < circle.size(); i += 2) {
        circle[i] += 300.0;
        circle[i + 1] += 250.0;
    }
    outlines.push_back(circle);
    Polygon comb;
    // A zigzag between y = 420 and y = 300 from x = 200 to 420, closed below by two corners at y =
    // 200. A level between 300 and 420 crosses its many teeth, so edges far from a rectangle still
    // count for what is inside.
    for (int i = 0; i < 23; ++i) {
        comb.push_back(200.0 + 10.0 * i);
        comb.push_back(i % 2 ? 300.0 : 420.0);
    }
    comb.insert(comb.end(), {420.0, 200.0, 200.0, 200.0});
    outlines.push_back(comb);
    outlines.push_back({250, 200, 250, 400, 550, 400, 550, 200});
    outlines.push_back({250, 200, 250, 400, 550, 400, 550, 200, 7});
    outlines.push_back({250, 200, 250, 200, 250, 400, 550, 400, 550, 200});
    outlines.push_back({250, 200, 250, std::numeric_limits<double>::quiet_NaN(), 550, 400, 550, 200});
    std::mt19937 random(5);
    std::uniform_real_distribution<double> place(150.0, 650.0);
    std::uniform_real_distribution<double> size(0.5, 120.0);
    for (const Polygon& outline : outlines) {
        // Made once for each outline and used for all its rectangles; it describes these exact
        // points, so the outline must not change afterwards.
        const PolygonSummary summary = GeometryToolbox::Summarize(outline);
        std::vector<std::array<double, 4>> rectangles;
        for (int i = 0; i < 4000; ++i)
            rectangles.push_back({place(random), place(random), size(random), size(random)});
        // The bound i + 1 < size leaves out the unpaired last value of the nine-value outline. The
        // outline with a NaN also yields rectangles with a NaN corner, and the two overloads must
        // agree on those too.
        for (std::size_t i = 0; i + 1 < outline.size(); i += 2)
            for (double offset : {0.0, 1e-7, 1e-3, 2.0}) {
                // Beside each corner, touching it and a little apart, and
                // with the bottom at its level.
                rectangles.push_back({outline[i] + offset, outline[i + 1] + offset, 8.0, 6.0});
                // Negative sizes put this rectangle to the lower left of the corner, opposite the
                // one before it.
                rectangles.push_back({outline[i] - offset, outline[i + 1] - offset, -8.0, -6.0});
                rectangles.push_back({outline[i] + 40.0, outline[i + 1], 8.0, 6.0 + offset});
                // No outline goes beyond x = 550 or below x = 200, so these end at 180 at most.
                // They are clear on the left while their height is still level with the outline's
                // edges.
                rectangles.push_back({outline[i] - 400.0, outline[i + 1] - offset, 30.0, 6.0});
            }
        for (const auto& r : rectangles)
            EXPECT_EQ(GeometryToolbox::IsPolygonRectangleDisjoint(outline, summary, r[0], r[1], r[2], r[3]),
                      GeometryToolbox::IsPolygonRectangleDisjoint(outline, r[0], r[1], r[2], r[3]))
                << outline.size() << ": " << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
    }
}

struct IntersectionCase
{
    Polygon first;
    Polygon second;
    double area;
};

class PolygonIntersectionAreaTest : public ::testing::TestWithParam<IntersectionCase>
{
};

TEST_P(PolygonIntersectionAreaTest, Table)
{
    const IntersectionCase& c = GetParam();
    // Swapping the polygons must not change the area, so each case is computed both ways round.
    EXPECT_NEAR(GeometryToolbox::PolygonPolygonIntersectionArea(c.first, c.second), c.area, 1e-9);
    EXPECT_NEAR(GeometryToolbox::PolygonPolygonIntersectionArea(c.second, c.first), c.area, 1e-9);
}

// The squares from 0 to 10 and from 5 to 15 share 5 * 5 = 25, whichever way each is listed. A
// common edge has no area, and neither has a pair with an infinite coordinate or with fewer than
// three points.
INSTANTIATE_TEST_SUITE_P(
    Table, PolygonIntersectionAreaTest,
    ::testing::Values(IntersectionCase{square, {0, 0, 10, 10}, 0}, // two points have no area
                      IntersectionCase{square, {}, 0},
                      IntersectionCase{square, {5, 5, 5, 15, 15, 15, 15, 5}, 25},
                      IntersectionCase{squareCounterClockwise, {5, 5, 15, 5, 15, 15, 5, 15}, 25},
                      IntersectionCase{square, {5, 5, 15, 5, 15, 15, 5, 15}, 25},
                      IntersectionCase{square, {2, 2, 2, 4, 4, 4, 4, 2}, 4},     // contained
                      IntersectionCase{square, {20, 20, 20, 30, 30, 30, 30, 20}, 0},
                      IntersectionCase{square, {10, 0, 10, 10, 20, 10, 20, 0}, 0}, // sharing an edge
                      IntersectionCase{square, {0, 0, infinity, 10, 10, 10, 10, 0}, 0})); // unusable input

TEST(GeometryToolboxTest, CircleOverlapsItsBoundingSquareByItsArea)
{
    const Polygon circle = GeometryToolbox::CreateCirclePolygon(10, 10);
    // The circle touches the square's sides but never leaves it, so the overlap is the whole
    // circle. It is compared with the polygon's own area because pi * 25 is about 0.02 larger, far
    // outside the tolerance.
    EXPECT_NEAR(GeometryToolbox::PolygonPolygonIntersectionArea(circle, square), GeometryToolbox::PolygonArea(circle),
                1e-9);
}
} // namespace
