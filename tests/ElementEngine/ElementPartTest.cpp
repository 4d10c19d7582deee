/*
 * Checks how an ElementPart stretches its polygon from a 100-unit reference frame to a target box,
 * both as a scaled polygon and as a whole-pixel bounding rectangle. Most tests build their part
 * with makePart, which lays a rectangle across one axis and lets a bit mask choose the stay and
 * fill behaviour. The polygon cases run from a table through one parameterised test, while the
 * rectangle, default and clone checks stand alone. Expected positions are measured from the box's
 * origin, so the tests keep no state between them.
 */
#include "ElementEngine/ElementPart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
enum Flag
{
    NONE = 0,
    STAY_LEFT = 1 << 0,
    STAY_RIGHT = 1 << 1,
    FILL_LEFT = 1 << 2,
    FILL_RIGHT = 1 << 3,
    STAY_BOTTOM = 1 << 4,
    STAY_TOP = 1 << 5,
    FILL_BOTTOM = 1 << 6,
    FILL_TOP = 1 << 7,
};

// The rectangle spans low to high on the tested axis and the full 0 to 100 on the other, as
// alternating x and y values. ScaleNormal defaults to false here although a new ElementPart has it
// set, because with it set the flags have no effect.
ElementPart makePart(double low, double high, bool horizontal, int flags, bool scaleNormal = false)
{
    ElementPart part;
    part.Polygon = horizontal ? Polygon{low, 0, low, 100, high, 100, high, 0}
                              : Polygon{0, low, 0, high, 100, high, 100, low};
    part.ScaleNormal = scaleNormal;
    part.StayLeftInScale = flags & STAY_LEFT;
    part.StayRightInScale = flags & STAY_RIGHT;
    part.FillLeftInScale = flags & FILL_LEFT;
    part.FillRightInScale = flags & FILL_RIGHT;
    part.StayBottomInScale = flags & STAY_BOTTOM;
    part.StayTopInScale = flags & STAY_TOP;
    part.FillBottomInScale = flags & FILL_BOTTOM;
    part.FillTopInScale = flags & FILL_TOP;
    return part;
}

struct ScaleCase
{
    const char* name;
    bool horizontal;
    int flags;
    bool scaleNormal;
    double low, high; // the part's extent in the 100-unit reference frame
    double size;      // the element's size along that axis
    double expectedLow, expectedHigh;
};

// With 100 reference units stretched to 300, BothFillsKeepMargins keeps 25 units free at each end
// and gives 25..275, while NoFlagIsProportional triples both ends to 75..225. Below the reference
// size the flags give way to plain scaling: at size 50, 0..20 becomes 0..10.
const ScaleCase SCALE_CASES[] = {
    {"FillRightGrows", true, FILL_RIGHT, false, 25, 100, 300, 25, 300},
    {"StayRightMoves", true, STAY_RIGHT, false, 80, 100, 300, 280, 300},
    {"BothFillsKeepMargins", true, FILL_LEFT | FILL_RIGHT, false, 25, 75, 300, 25, 275},
    {"FillLeftGrowsFromZero", true, FILL_LEFT, false, 0, 75, 300, 0, 275},
    {"StayLeftKeepsWidth", true, STAY_LEFT, false, 0, 20, 300, 0, 20},
    {"StayLeftNarrowIsProportional", true, STAY_LEFT, false, 0, 20, 50, 0, 10},
    {"StayRightNarrowIsProportional", true, STAY_RIGHT, false, 80, 100, 50, 40, 50},
    {"StayLeftWinsOverFill", true, STAY_LEFT | FILL_RIGHT, false, 0, 20, 300, 0, 20},
    {"WidthEqualToReference", true, STAY_RIGHT, false, 80, 100, 100, 80, 100},
    {"ScaleNormalIgnoresFlags", true, STAY_LEFT, true, 0, 20, 300, 0, 60},
    {"NoFlagIsProportional", true, NONE, false, 25, 75, 300, 75, 225},
    {"StayTopMoves", false, STAY_TOP, false, 80, 100, 300, 280, 300},
    {"StayBottomKeepsHeight", false, STAY_BOTTOM, false, 0, 20, 300, 0, 20},
    {"FillTopGrows", false, FILL_TOP, false, 25, 100, 300, 25, 300},
    {"FillBottomGrowsFromZero", false, FILL_BOTTOM, false, 0, 75, 300, 0, 275},
    {"BothVerticalFillsKeepMargins", false, FILL_BOTTOM | FILL_TOP, false, 25, 75, 300, 25, 275},
    {"HorizontalFlagsIgnoredVertically", false, STAY_LEFT, false, 0, 20, 300, 0, 60},
};

class ElementPartScaleTest : public ::testing::TestWithParam<ScaleCase>
{
};

TEST_P(ElementPartScaleTest, SpansExpectedRangeRelativeToTheBox)
{
    const ScaleCase& c = GetParam();
    const ElementPart part = makePart(c.low, c.high, c.horizontal, c.flags, c.scaleNormal);
    // The origin is non-zero and differs per axis, so an offset that is left out or taken from the
    // wrong axis shows up in the result.
    const double x = 7;
    const double y = -3;
    const double width = c.horizontal ? c.size : 100;
    const double height = c.horizontal ? 100 : c.size;
    const Polygon scaled = part.GetScaledPolygon(x, y, width, height, 100, 100);
    ASSERT_EQ(scaled.size(), part.Polygon.size());

    // Coordinates alternate x, y, so starting at 0 or 1 and stepping by 2 visits one axis.
    const std::size_t first = c.horizontal ? 0 : 1;
    const double origin = c.horizontal ? x : y;
    double low = scaled[first];
    double high = scaled[first];
    for (std::size_t i = first; i < scaled.size(); i += 2) {
        low = std::min(low, scaled[i]);
        high = std::max(high, scaled[i]);
    }
    EXPECT_NEAR(low - origin, c.expectedLow, 1e-9);
    EXPECT_NEAR(high - origin, c.expectedHigh, 1e-9);
}

// Each row's name becomes part of the test's name, so names must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ElementPartScaleTest, ::testing::ValuesIn(SCALE_CASES),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST(ElementPartTest, ConstructorDefaults)
{
    const ElementPart part;
    EXPECT_TRUE(part.Polygon.empty());
    EXPECT_TRUE(part.ScaleNormal);
    EXPECT_FALSE(part.StayLeftInScale || part.StayRightInScale || part.FillLeftInScale || part.FillRightInScale ||
                 part.StayTopInScale || part.StayBottomInScale || part.FillTopInScale || part.FillBottomInScale);
}

struct RectangleCase
{
    double low, high;
    double width;
    int expectedX, expectedWidth;
};

TEST(ElementPartTest, ScaledRectangleIsWholePixelBoundingBox)
{
    const RectangleCase cases[] = {
        {0, 20, 150, 0, 30},     // 0..30 exactly
        {10.5, 20, 150, 15, 15}, // 15.75..30: floor of the start, ceiling of the extent
        {0, 100, 33.3, 0, 34},
    };
    for (const RectangleCase& c : cases) {
        const ElementPart part = makePart(c.low, c.high, true, NONE, true);
        // Starting at -1 keeps an output that was never written from matching an expected 0.
        int xOut = -1, yOut = -1, widthOut = -1, heightOut = -1;
        part.GetScaledRectangle(0, 0, c.width, 50, 100, 100, xOut, yOut, widthOut, heightOut);
        EXPECT_EQ(xOut, c.expectedX) << c.low << ".." << c.high;
        EXPECT_EQ(widthOut, c.expectedWidth) << c.low << ".." << c.high;
        EXPECT_EQ(yOut, 0);
        EXPECT_EQ(heightOut, 50);
    }
}

TEST(ElementPartTest, ScaledRectangleIsRelativeToTheBox)
{
    // At height 200 the span 25..75 doubles to 50..150, hence y 50 and height 100. The box's own
    // position must not appear in the outputs.
    const ElementPart part = makePart(25, 75, false, NONE, true);
    int xOut, yOut, widthOut, heightOut;
    part.GetScaledRectangle(1000, -2000, 200, 200, 100, 100, xOut, yOut, widthOut, heightOut);
    EXPECT_EQ(xOut, 0);
    EXPECT_EQ(yOut, 50);
    EXPECT_EQ(widthOut, 200);
    EXPECT_EQ(heightOut, 100);
}

TEST(ElementPartTest, ScaledRectangleBelowTheOriginRoundsDown)
{
    // The default part scales proportionally, and the box equals the reference, so the factor is
    // 1. The start -10.5 must floor to -11, where truncation would give -10, and the extent of
    // 20.5 rounds up to 21.
    ElementPart part;
    part.Polygon = {-10.5, -10.5, -10.5, 10, 10, 10, 10, -10.5};
    int xOut, yOut, widthOut, heightOut;
    part.GetScaledRectangle(0, 0, 100, 100, 100, 100, xOut, yOut, widthOut, heightOut);
    EXPECT_EQ(xOut, -11);
    EXPECT_EQ(yOut, -11);
    EXPECT_EQ(widthOut, 21);
    EXPECT_EQ(heightOut, 21);
}

TEST(ElementPartTest, CloneCopiesPolygonAndFlags)
{
    ElementPart part = makePart(25, 75, true, FILL_LEFT | STAY_TOP);
    ElementPart clone = part.Clone();
    EXPECT_EQ(clone.Polygon, part.Polygon);
    EXPECT_FALSE(clone.ScaleNormal);
    EXPECT_TRUE(clone.FillLeftInScale);
    EXPECT_TRUE(clone.StayTopInScale);
    EXPECT_FALSE(clone.FillRightInScale);
    // Changing a vertex of the clone must leave the source at 25, which proves that the two do not
    // share polygon storage.
    clone.Polygon[0] = 99;
    EXPECT_EQ(part.Polygon[0], 25);
}
} // namespace
