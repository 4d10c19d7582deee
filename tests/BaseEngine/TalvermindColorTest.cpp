/*
 * Checks a colour built from hue, saturation, brightness and alpha, with the three components
 * given as fractions from 0 to 1. The constructor clamps the components and derives the red, green
 * and blue bytes from them, so most tests build a colour and read its fields. The others cover the
 * colours derived from it: a clone, a contrast colour and a black or white text colour, which all
 * come back opaque.
 */
#include "BaseEngine/TalvermindColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct RgbCase
{
    // A fraction of a full turn, not degrees: 1/3 is green and 2/3 is blue.
    double hue;
    double saturation;
    double brightness;
    int r;
    int g;
    int b;
};

class TalvermindColorRgbTest : public ::testing::TestWithParam<RgbCase>
{
};

TEST_P(TalvermindColorRgbTest, DerivesBytesFromHueSaturationBrightness)
{
    const RgbCase c = GetParam();
    const TalvermindColor color(c.hue, c.saturation, c.brightness, 255);
    EXPECT_EQ(color.R, c.r);
    EXPECT_EQ(color.G, c.g);
    EXPECT_EQ(color.B, c.b);
}

// NaN compares false with everything, so a plain clamp using less-than and greater-than would let
// it through. The tests expect it to become 0.
const double nan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Table, TalvermindColorRgbTest,
    ::testing::Values(RgbCase{0, 0, 1, 255, 255, 255},       // white
                      RgbCase{0, 0, 0, 0, 0, 0},             // black
                      RgbCase{0, 1, 1, 255, 0, 0},           // red
                      RgbCase{1.0 / 3.0, 1, 1, 0, 255, 0},   // green
                      RgbCase{2.0 / 3.0, 1, 1, 0, 0, 255},   // blue
                      RgbCase{1.0, 1, 1, 255, 0, 0},         // a full turn is red again
                      RgbCase{0.5, 0.5, 1, 127, 255, 255},   // products truncated: 127.5 -> 127
                      RgbCase{0.5, 0, 0.5, 127, 127, 127},   // grey
                      RgbCase{1.0 / 12.0, 1, 1, 255, 127, 0}, // halfway to yellow
                      RgbCase{11.0 / 12.0, 1, 1, 255, 0, 127},
                      // components from outside are kept in 0..1
                      RgbCase{-0.5, 2, 1.5, 255, 0, 0}, RgbCase{1.7, 1, 1, 255, 0, 0},
                      RgbCase{0, 0, -1, 0, 0, 0}, RgbCase{nan, nan, nan, 0, 0, 0},
                      RgbCase{0, 1, nan, 0, 0, 0}));

TEST(TalvermindColorTest, StoresClampedComponentsAndAlpha)
{
    // One component below the range, one above it and one NaN. Alpha is passed through unchanged.
    const TalvermindColor color(-0.25, 1.5, nan, 128);
    EXPECT_EQ(color.Hue, 0.0);
    EXPECT_EQ(color.Saturation, 1.0);
    EXPECT_EQ(color.Brightness, 0.0);
    EXPECT_EQ(color.A, 128);

    const TalvermindColor inRange(0.3, 0.4, 0.5, 7);
    // Compared exactly, so a value within the range must be stored without any rounding or
    // conversion through bytes.
    EXPECT_EQ(inRange.Hue, 0.3);
    EXPECT_EQ(inRange.Saturation, 0.4);
    EXPECT_EQ(inRange.Brightness, 0.5);
    EXPECT_EQ(inRange.A, 7);
}

TEST(TalvermindColorTest, CloneKeepsComponentsWithOpaqueAlpha)
{
    const TalvermindColor color(0.6, 0.3, 0.7, 128);
    const auto clone = color.Clone();
    ASSERT_TRUE(clone);
    EXPECT_NE(clone.get(), &color);
    EXPECT_EQ(clone->Hue, 0.6);
    EXPECT_EQ(clone->Saturation, 0.3);
    EXPECT_EQ(clone->Brightness, 0.7);
    EXPECT_EQ(clone->R, color.R);
    EXPECT_EQ(clone->G, color.G);
    EXPECT_EQ(clone->B, color.B);
    // The clone is opaque although the source has alpha 128, so code that needs the transparency
    // must copy it itself.
    EXPECT_EQ(clone->A, 255);
}

TEST(TalvermindColorTest, ContrastColorIsOpaqueWhite)
{
    // White is expected even for a white source, so the result does not depend on the colour it is
    // asked of.
    for (const TalvermindColor& color : {TalvermindColor(0, 0, 1, 255), TalvermindColor(0.4, 0.9, 0.2, 10)})
    {
        const auto contrast = color.ContrastColor();
        EXPECT_EQ(contrast->R, 255);
        EXPECT_EQ(contrast->G, 255);
        EXPECT_EQ(contrast->B, 255);
        EXPECT_EQ(contrast->A, 255);
    }
}

struct ForegroundCase
{
    double hue;
    double saturation;
    double brightness;
    bool white;
};

class TalvermindColorForegroundTest : public ::testing::TestWithParam<ForegroundCase>
{
};

TEST_P(TalvermindColorForegroundTest, PicksWhiteOrBlackText)
{
    const ForegroundCase c = GetParam();
    // The source colour is a temporary that is gone after this statement, so the returned colour
    // must not refer to it.
    const auto text = TalvermindColor(c.hue, c.saturation, c.brightness, 255).ForegroundColor();
    const int expected = c.white ? 255 : 0;
    EXPECT_EQ(text->R, expected);
    EXPECT_EQ(text->G, expected);
    EXPECT_EQ(text->B, expected);
    EXPECT_EQ(text->A, 255);
    // Black has brightness 0 at any saturation, so the bytes alone would not show a saturation
    // that was carried over.
    EXPECT_EQ(text->Saturation, 0.0);
}

// The rows fit two ways to get white text: saturation above 0.5 with brightness below 0.8, or
// saturation below 0.25 with brightness below 0.4. Saturation from 0.25 to 0.5 gives black text
// even on a dark colour, as with 0.3 and 0.3. The rows sit right at the limits, so changing a
// strict comparison to an inclusive one fails here.
INSTANTIATE_TEST_SUITE_P(Table, TalvermindColorForegroundTest,
                         ::testing::Values(ForegroundCase{0.6, 0.6, 0.79, true},   // saturated, dark enough
                                           ForegroundCase{0.6, 0.6, 0.8, false},   // saturated, bright
                                           ForegroundCase{0, 0.3, 0.3, false},     // pale
                                           ForegroundCase{0, 0, 0.39, true},       // dark grey
                                           ForegroundCase{0, 0, 0.4, false},       // the grey threshold is strict
                                           ForegroundCase{0, 0, 0.3, true},
                                           ForegroundCase{0, 0.2, 0.2, true},      // dark and pale
                                           ForegroundCase{0, 0.25, 0.2, false},    // 0.25 is not below 0.25
                                           ForegroundCase{0, 0.5, 0.5, false},     // 0.5 is not above 0.5
                                           ForegroundCase{0, 0, 1, false},         // white
                                           ForegroundCase{0.3, 1, 0, true}));      // black
} // namespace
