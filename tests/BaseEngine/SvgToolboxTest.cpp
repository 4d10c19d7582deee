/*
 * Checks how SVG path text becomes a flat list of x, y values, and how marked paths become eight
 * fractions of the outline's length. Simple paths and arcs are compared with known coordinates,
 * while smooth and relative commands are compared with the same path written out in full. The
 * later tests use the letters U, I, O and P as position markers that split the closed outline into
 * four ranges, each giving a start and an end fraction. The small helpers compare lists within a
 * tolerance, and the tables feed one test body with many paths.
 */
#include "BaseEngine/SvgToolbox.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <locale>
#include <string>

namespace
{
const double pi = 3.14159265358979323846;

void expectPolygonNear(const Polygon& actual, const Polygon& expected, double tolerance = 1e-9)
{
    // A fatal assertion in a helper leaves the helper, not the calling test. That is enough here,
    // because it keeps the loop from indexing past the end of the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "value " << i;
}

// Looks for NaN alone; an infinite value passes.
bool hasNaN(const std::vector<double>& values)
{
    for (double value : values)
        if (std::isnan(value))
            return true;
    return false;
}

// ---- points of simple paths ---------------------------------------------

struct PathCase
{
    std::string path;
    // Flat x, y pairs, so a path with n points has 2n values.
    Polygon expected;
};

class SvgPathPointsTest : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(SvgPathPointsTest, GivesTheVerticesInOrder)
{
    expectPolygonNear(SvgToolbox::ConvertSvgPathToPolygon(GetParam().path), GetParam().expected);
}

// H and V change one coordinate and keep the other. The third row therefore runs (0,0), (10,0),
// (10,10), then the relative steps give (5,10) and (5,15). Z ends the list without repeating the
// start point.
INSTANTIATE_TEST_SUITE_P(
    Table, SvgPathPointsTest,
    ::testing::Values(
        PathCase{"M 0 0 L 0 100 L 100 100 L 100 0 Z", {0, 0, 0, 100, 100, 100, 100, 0}},
        PathCase{"M 0 50 l 50 50 l 50 -50 l -50 -50 Z", {0, 50, 50, 100, 100, 50, 50, 0}},
        PathCase{"M 0 0 H 10 V 10 h -5 v 5 Z", {0, 0, 10, 0, 10, 10, 5, 10, 5, 15}},
        PathCase{"m 10 10 l 5 0 z", {10, 10, 15, 10}},
        PathCase{"M10 20 L30 40 H50 V60", {10, 20, 30, 40, 50, 40, 50, 60}}, // command joined to its first number
        PathCase{"M 10, 20 L 30, 40", {10, 20, 30, 40}},                    // what follows a number is ignored
        PathCase{"M 1.5e1px +2 L -.5 1e-1", {15, 2, -0.5, 0.1}},
        PathCase{"M\t0\n0  L  1\r\n1", {0, 0, 1, 1}},
        PathCase{"M 0 0 L 1 0 M 5 5", {0, 0, 1, 0, 5, 5}}, // a later move draws like a line
        PathCase{"M 0 0 L 1 1 Z L 5 5", {0, 0, 1, 1}},      // the path ends at Z
        PathCase{"M 0 0 L 1 1 z L 5 5", {0, 0, 1, 1}},
        PathCase{"M 0 0 L 5", {0, 0}},                      // a command cut short is left out
        PathCase{"", {}}, PathCase{"   ", {}},
        // letters that are not commands are skipped, and so are the numbers after them
        PathCase{"M 0 0 X 5 5 L 10 10 Z", {0, 0, 10, 10}},
        PathCase{"M 0 0 U L 0 100 I Z", {0, 0, 0, 100}},
        PathCase{"M 0 0 \xC3\xA9 L 1 1 Z", {0, 0, 1, 1}},
        PathCase{"M 0 0 L abc 7", {0, 0, 0, 7}})); // a parameter that is not a number is 0

// ---- curves ---------------------------------------------------------------

TEST(SvgToolboxTest, CubicCurveIn18PartsEndingAtItsEndPoint)
{
    const Polygon polygon = SvgToolbox::ConvertSvgPathToPolygon("M 0 0 C 0 10 10 10 10 0");
    // One point for the move and 18 samples for the curve make 19 points, each with two values.
    ASSERT_EQ(polygon.size(), 2u * 19u);
    // Point 9 of 18 is the middle of the curve. There x = (0 + 3*0 + 3*10 + 10) / 8 = 5 and y = (0
    // + 3*10 + 3*10 + 0) / 8 = 7.5.
    EXPECT_NEAR(polygon[2 * 9], 5, 1e-12); // t = 1/2
    EXPECT_NEAR(polygon[2 * 9 + 1], 7.5, 1e-12);
    // Values 36 and 37 are the last point, number 18. The comparison allows a few units of
    // rounding only, so accumulated stepping error would fail here.
    EXPECT_DOUBLE_EQ(polygon[36], 10);
    EXPECT_DOUBLE_EQ(polygon[37], 0);
}

TEST(SvgToolboxTest, RoundedRectangleHas77Points)
{
    const Polygon polygon = SvgToolbox::ConvertSvgPathToPolygon(
        "M 0 50 L 0 85 Q 0 100 15 100 L 85 100 Q 100 100 100 85 L 100 15 Q 100 0 85 0 L 15 0 Q 0 0 0 15 Z");
    // One move, four lines and four curves of 18 points each give 1 + 4 + 72 = 77.
    ASSERT_EQ(polygon.size(), 2u * 77u);
    // Each curve ends at its end point: the first at point 2 + 17 = 19.
    EXPECT_DOUBLE_EQ(polygon[2 * 19], 15);
    EXPECT_DOUBLE_EQ(polygon[2 * 19 + 1], 100);
    // Point 76 is the last one and belongs to the fourth curve, so Z adds nothing after it.
    EXPECT_DOUBLE_EQ(polygon[2 * 76], 0);
    EXPECT_DOUBLE_EQ(polygon[2 * 76 + 1], 15);
}

// Paths that must sample to the same points: the smooth and relative forms
// written out in full.
struct EquivalentCase
{
    std::string path;
    std::string written;
};

class SvgPathEquivalenceTest : public ::testing::TestWithParam<EquivalentCase>
{
};

// Both sides come from the converter, so this proves that two spellings agree, not that the
// sampled points themselves are right. The curve and arc tests with literal coordinates cover
// that.
TEST_P(SvgPathEquivalenceTest, SamplesLikeTheFullForm)
{
    const Polygon expected = SvgToolbox::ConvertSvgPathToPolygon(GetParam().written);
    // Without this, two empty results would count as equal.
    ASSERT_FALSE(expected.empty());
    expectPolygonNear(SvgToolbox::ConvertSvgPathToPolygon(GetParam().path), expected);
}

// A reflected control point is twice the current point minus the old control point. In the first
// row (10,10) about (10,0) gives (10,-10). In a chain of T commands each reflected point feeds the
// next: (5,10) becomes (15,-10), then (25,10). When the previous command is of the other curve
// kind, the current point itself serves as the control point. Relative coordinates count from the
// start of their own command, so c 1 1 2 2 3 0 at (8,3) gives 9 4 10 5 11 3.
INSTANTIATE_TEST_SUITE_P(
    Table, SvgPathEquivalenceTest,
    ::testing::Values(
        // S reflects the previous cubic's second control point about the current point
        EquivalentCase{"M 0 0 C 0 10 10 10 10 0 S 20 -10 20 0", "M 0 0 C 0 10 10 10 10 0 C 10 -10 20 -10 20 0"},
        EquivalentCase{"M 0 0 C 0 10 10 10 10 0 S 20 -10 20 0 S 30 10 30 0",
                       "M 0 0 C 0 10 10 10 10 0 C 10 -10 20 -10 20 0 C 20 10 30 10 30 0"},
        EquivalentCase{"M 0 0 S 10 10 10 0", "M 0 0 C 0 0 10 10 10 0"}, // nothing to reflect
        EquivalentCase{"M 0 0 Q 5 10 10 0 S 20 -10 20 0", "M 0 0 Q 5 10 10 0 C 10 0 20 -10 20 0"},
        EquivalentCase{"M 0 0 c 0 10 10 10 10 0 s 10 -10 10 0", "M 0 0 C 0 10 10 10 10 0 C 10 -10 20 -10 20 0"},
        // T reflects the previous quadratic's control point
        EquivalentCase{"M 0 0 Q 5 10 10 0 T 20 0", "M 0 0 Q 5 10 10 0 Q 15 -10 20 0"},
        EquivalentCase{"M 0 0 Q 5 10 10 0 T 20 0 T 30 0", "M 0 0 Q 5 10 10 0 Q 15 -10 20 0 Q 25 10 30 0"},
        EquivalentCase{"M 0 0 T 10 0", "M 0 0 Q 0 0 10 0"},
        EquivalentCase{"M 0 0 C 0 10 10 10 10 0 T 20 0", "M 0 0 C 0 10 10 10 10 0 Q 10 0 20 0"},
        EquivalentCase{"M 0 0 q 5 10 10 0 t 10 0", "M 0 0 Q 5 10 10 0 Q 15 -10 20 0"},
        EquivalentCase{"M 5 5 l 1 1 h 2 v -3 c 1 1 2 2 3 0 q 1 1 2 0", "M 5 5 L 6 6 H 8 V 3 C 9 4 10 5 11 3 Q 12 4 13 3"},
        EquivalentCase{"M 10 10 a 10 10 0 0 1 10 10", "M 10 10 A 10 10 0 0 1 20 20"},
        // an arc with a zero radius is a straight line
        EquivalentCase{"M 0 0 A 0 10 0 0 1 5 5", "M 0 0 L 5 5"},
        EquivalentCase{"M 0 0 A 10 0 0 1 0 5 5", "M 0 0 L 5 5"},
        // an arc that ends where it starts adds nothing
        EquivalentCase{"M 5 5 A 10 10 0 0 1 5 5 L 6 6 Z", "M 5 5 L 6 6 Z"},
        EquivalentCase{"M 5 5 a 10 10 0 1 0 0 0 L 6 6 Z", "M 5 5 L 6 6 Z"}));

// ---- arcs -----------------------------------------------------------------

struct ArcCase
{
    std::string path;
    // Points the arc adds, without the one from the move: the angle divided by 2.5 degrees, so 90
    // gives 36, 180 gives 72 and 270 gives 108.
    std::size_t arcPoints;
    double centreX, centreY; // of the circle or the ellipse
    // These are the radii after growing and rotating, not the numbers in the path. A 20 10 turned
    // by 90 degrees is 10 along x and 20 along y.
    double radiusX, radiusY; // along x and y
    double endX, endY;
};

class SvgArcTest : public ::testing::TestWithParam<ArcCase>
{
};

TEST_P(SvgArcTest, OnePointPer2Point5DegreesOnTheEllipseEndingAtTheEnd)
{
    const ArcCase& c = GetParam();
    const Polygon polygon = SvgToolbox::ConvertSvgPathToPolygon(c.path);
    ASSERT_FALSE(hasNaN(polygon));
    // The count tells the short arc from the long one where both lie on the same circle, as in the
    // first and fourth rows with 36 and 108 points.
    ASSERT_EQ(polygon.size(), 2 * (1 + c.arcPoints));
    for (std::size_t i = 1; i <= c.arcPoints; ++i)
    {
        // Scaled by its radii, the ellipse becomes a unit circle, so u * u + v * v must be 1. The
        // loop starts at 1 because point 0 comes from the move.
        const double u = (polygon[2 * i] - c.centreX) / c.radiusX;
        const double v = (polygon[2 * i + 1] - c.centreY) / c.radiusY;
        EXPECT_NEAR(u * u + v * v, 1, 1e-9) << "point " << i;
    }
    EXPECT_NEAR(polygon[2 * c.arcPoints], c.endX, 1e-9);
    EXPECT_NEAR(polygon[2 * c.arcPoints + 1], c.endY, 1e-9);
}

// Two circles of radius 10 pass through (0,0) and (10,10), centred on (0,10) and (10,0), and the
// two flags choose the circle and the side. For the grown radius, the ends are 20 apart, so 10 is
// the smallest radius that reaches both. In the last row the arc spans about 0.57 degrees, less
// than one step, and the centre lies sqrt(100 * 100 - 0.5 * 0.5) above the chord.
INSTANTIATE_TEST_SUITE_P(
    Table, SvgArcTest,
    ::testing::Values(ArcCase{"M 0 0 A 10 10 0 0 1 10 10", 36, 0, 10, 10, 10, 10, 10},   // quarter, counter-clockwise
                      ArcCase{"M 0 0 A 10 10 0 0 0 10 10", 36, 10, 0, 10, 10, 10, 10},   // quarter, clockwise
                      ArcCase{"M 0 0 A 10 10 0 1 1 10 10", 108, 10, 0, 10, 10, 10, 10},  // three quarters
                      ArcCase{"M 0 0 A 10 10 0 1 0 10 10", 108, 0, 10, 10, 10, 10, 10},
                      ArcCase{"M 0 0 A 1 1 0 0 1 20 0", 72, 10, 0, 10, 10, 20, 0},       // radius grown to fit
                      ArcCase{"M 0 0 A -10 -10 0 0 1 10 10", 36, 0, 10, 10, 10, 10, 10}, // radii taken absolute
                      ArcCase{"M 0 0 A 20 10 90 0 1 10 20", 36, 0, 20, 10, 20, 10, 20},  // rotated ellipse
                      ArcCase{"M 0 0 A 100 100 0 0 1 1 0", 3, 0.5, std::sqrt(10000 - 0.25), 100, 100, 1,
                              0})); // very short: at least 3 points

TEST(SvgToolboxTest, ArcsWithEveryFlagCombinationStayFinite)
{
    // The ends are about 14.14 apart. Radii 5 and 1e-9 are too short and must grow, 7.07... is
    // just half the distance, where rounding could put a slightly negative number under a square
    // root, and 1e9 makes the arc almost straight.
    for (const char* flags : {"0 0", "0 1", "1 0", "1 1"})
        for (const char* radius : {"5", "7.0710678118654755", "1e-9", "1e9"})
        {
            const std::string path = std::string("M 0 0 A ") + radius + " " + radius + " 30 " + flags + " 10 10 Z";
            const Polygon polygon = SvgToolbox::ConvertSvgPathToPolygon(path);
            EXPECT_FALSE(hasNaN(polygon)) << path;
            // Eight values are the move and the minimum of three arc points. Z adds none, so the
            // last pair is the arc's end.
            ASSERT_GE(polygon.size(), 8u) << path;
            EXPECT_NEAR(polygon[polygon.size() - 2], 10, 1e-6) << path;
            EXPECT_NEAR(polygon.back(), 10, 1e-6) << path;
        }
}

// ---- numbers whatever the locale ------------------------------------------

TEST(SvgToolboxTest, ReadsNumbersWithAPointWhateverTheLocale)
{
    struct CommaDecimal : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };
    // The locale owns the new facet and deletes it. The C++ global locale and the C locale are set
    // separately, because number parsing may depend on either one.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // Passing null only queries the name. It is copied into a string because a later setlocale
    // call may overwrite the returned buffer.
    const std::string previousC = std::setlocale(LC_NUMERIC, nullptr);
    // If this locale is not installed the call changes nothing, and the test still covers the C++
    // locale.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // when installed
    // With a decimal comma, 1.5 would stop at 1 and 3,5 would read as 3.5. The expected reading is
    // 1.5 and 3, with ",5" ignored as text after a number.
    const Polygon polygon = SvgToolbox::ConvertSvgPathToPolygon("M 1.5 2.25 L 3,5 4");
    // Both locales go back before the result is checked, so a failed comparison cannot leave them
    // changed for later tests.
    std::setlocale(LC_NUMERIC, previousC.c_str());
    std::locale::global(previous);
    expectPolygonNear(polygon, {1.5, 2.25, 3, 4});
}

// ---- outline positions of marked paths -------------------------------------

void expectPercentsNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance)
{
    // Four ranges with a start and an end each. The expected list must hold eight values too,
    // since the loop reads both.
    ASSERT_EQ(actual.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "value " << i;
}

// Each start moves in by 20% of its range, and each end moves back by 20% of what remains, which
// is 16% of the range. The first range, 0 to 100, becomes 20 to 84, and the second, 100 to 900,
// becomes 260 to 772; both are then divided by 1800.
TEST(SvgToolboxTest, LongRectangleRangesShrinkInward)
{
    // Outline 1800 long, markers at 0, 100, 900 and 1000.
    const std::vector<double> percents =
        SvgToolbox::GetAugmentedSvgPathPercents("M 0 0 U L 0 100 I L 800 100 O L 800 0 P Z");
    expectPercentsNear(percents,
                       {1.0 / 90, 4.2 / 90, 0.144444444, 0.428888889, 0.511111111, 0.546666667, 0.644444444,
                        0.928888889},
                       1e-8);
}

TEST(SvgToolboxTest, LeftRangeWrapsThroughTheBeginning)
{
    // U comes last, so the first range runs over the closing line of 35 and on through the first
    // 50 to I, 85 in all. The outline is about 388.9 long: the start is 17 past U, at about 370.9,
    // and the end is 13.6 before I, at 36.4.
    const std::vector<double> percents = SvgToolbox::GetAugmentedSvgPathPercents(
        "M 0 50 L 0 100 I L 100 100 O L 100 15 P C 65 65 35 -35 0 15 U Z");
    expectPercentsNear(percents, {0.9537, 0.0936, 0.1801, 0.3447, 0.4296, 0.5695, 0.6656, 0.8611}, 1e-4);
    // A start greater than its end is how a range across the beginning shows in the result.
    EXPECT_GT(percents[0], percents[1]);
}

class SvgSquarePercentsTest : public ::testing::TestWithParam<std::string>
{
};

TEST_P(SvgSquarePercentsTest, SameRangesForEveryWayOfWritingTheSquare)
{
    // A square of side 10 whose sides are the four ranges, each a quarter.
    expectPercentsNear(SvgToolbox::GetAugmentedSvgPathPercents(GetParam()),
                       {0.05, 0.21, 0.30, 0.46, 0.55, 0.71, 0.80, 0.96}, 1e-12);
}

// The rows cover lower-case markers, relative lines, H and V, numbers joined to their command, and
// a skipped letter with its number. None of these may shift a marker or add length.
INSTANTIATE_TEST_SUITE_P(Table, SvgSquarePercentsTest,
                         ::testing::Values("M 10 0 U L 10 10 I L 20 10 O L 20 0 P Z",
                                           "m 10 0 u l 0 10 i l 10 0 o l 0 -10 p z",
                                           "M 10 0 U V 10 I H 20 O V 0 P Z", "M10 0 U L10 10 I L20 10 O L20 0 P Z",
                                           "M 10 0 U L 10 10 X 3 I L 20 10 O L 20 0 P Z"));

TEST(SvgToolboxTest, CurveLengthsFollowTheSampledPoints)
{
    // The curve's length is the perimeter of the converter's points up to its end.
    const Polygon curve = SvgToolbox::ConvertSvgPathToPolygon("M 0 0 Q 50 100 100 0");
    ASSERT_EQ(curve.size(), 2u * 19u);
    double curveLength = 0;
    // Adds the 18 straight pieces between the 19 points, which is slightly less than the true
    // length of the curve.
    for (std::size_t i = 1; i < 19; ++i)
        curveLength += std::hypot(curve[2 * i] - curve[2 * i - 2], curve[2 * i + 1] - curve[2 * i - 1]);
    // The remaining sides are 20 down to (100,-20), 100 across and 20 for the closing line.
    const double total = curveLength + 20 + 100 + 20;

    const std::vector<double> percents =
        SvgToolbox::GetAugmentedSvgPathPercents("M 0 0 U Q 50 100 100 0 I L 100 -20 O L 0 -20 P Z");
    const double top = curveLength / total;
    ASSERT_EQ(percents.size(), 8u);
    EXPECT_NEAR(percents[0], top * 0.2, 1e-12);
    // The end moves back by 20% of the 80% left after the start has moved.
    EXPECT_NEAR(percents[1], top - top * 0.8 * 0.2, 1e-12);
}

TEST(SvgToolboxTest, MarkersDoNotInterruptSmoothCurves)
{
    const std::vector<double> smooth = SvgToolbox::GetAugmentedSvgPathPercents(
        "M 0 0 U C 0 10 10 10 10 0 I S 20 -10 20 0 O L 20 -20 P Z");
    const std::vector<double> written = SvgToolbox::GetAugmentedSvgPathPercents(
        "M 0 0 U C 0 10 10 10 10 0 I C 10 -10 20 -10 20 0 O L 20 -20 P Z");
    expectPercentsNear(smooth, written, 1e-12);
}

TEST(SvgToolboxTest, ArcLengthsAndDegeneratePathsGiveFiniteFractions)
{
    // Half a circle of radius 10 (about 31.4 long) closed by its diameter (20).
    const std::vector<double> arc =
        SvgToolbox::GetAugmentedSvgPathPercents("M 0 0 U A 10 10 0 0 1 20 0 I L 10 0 O L 0 0 P Z");
    const double half = 10 * pi;
    const double top = half / (half + 20);
    ASSERT_EQ(arc.size(), 8u);
    // The tolerance is wide because a length measured along sampled points falls a little short of
    // 10 * pi.
    EXPECT_NEAR(arc[0], 0.2 * top, 1e-3);

    // These paths have no length, no markers, or both. Dividing by a zero total would give NaN,
    // yet eight values are still expected.
    for (const char* path : {"", "M 0 0 Z", "M 0 0 U I O P Z", "M 0 0 L 10 0"})
    {
        const std::vector<double> percents = SvgToolbox::GetAugmentedSvgPathPercents(path);
        ASSERT_EQ(percents.size(), 8u) << path;
        EXPECT_FALSE(hasNaN(percents)) << path;
    }
}
} // namespace
