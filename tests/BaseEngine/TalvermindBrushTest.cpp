/*
 * Checks how a brush holds one or two colours with a gradient style, and how it is copied and
 * emptied. The brush takes its colours as unique pointers, either of which may be null. Cloning
 * makes separate colour objects, so clearing or changing one brush leaves the other alone. The
 * numeric values of the styles are pinned as well.
 */
#include "BaseEngine/TalvermindBrush.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
TEST(TalvermindBrushTest, OneColourMakesASolidBrush)
{
    TalvermindBrush brush(std::make_unique<TalvermindColor>(0.1, 0.2, 0.3, 255));
    EXPECT_EQ(brush.TheGradientStyle, GradientStyle::SOLID);
    // Fatal, because the next line dereferences the pointer.
    ASSERT_TRUE(brush.FirstColor);
    EXPECT_EQ(brush.FirstColor->Hue, 0.1);
    EXPECT_FALSE(brush.SecondColor);
}

TEST(TalvermindBrushTest, CloneCopiesStyleAndClonesBothColours)
{
    TalvermindBrush brush(GradientStyle::RADIAL_OUT, std::make_unique<TalvermindColor>(0.1, 0.2, 0.3, 128),
                          std::make_unique<TalvermindColor>(0.4, 0.5, 0.6, 255));
    const auto clone = brush.Clone();
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->TheGradientStyle, GradientStyle::RADIAL_OUT);
    ASSERT_TRUE(clone->FirstColor);
    ASSERT_TRUE(clone->SecondColor);
    // Different addresses show that the colours were copied rather than shared.
    EXPECT_NE(clone->FirstColor.get(), brush.FirstColor.get());
    EXPECT_NE(clone->SecondColor.get(), brush.SecondColor.get());
    EXPECT_EQ(clone->FirstColor->Saturation, 0.2);
    // The source had alpha 128. A cloned colour comes back opaque, so the clone of a brush does
    // not keep transparency.
    EXPECT_EQ(clone->FirstColor->A, 255);
    EXPECT_EQ(clone->SecondColor->Brightness, 0.6);
}

TEST(TalvermindBrushTest, MissingSecondColourStaysMissingInClone)
{
    TalvermindBrush brush(GradientStyle::LINEAR_UP, std::make_unique<TalvermindColor>(0.1, 0.2, 0.3, 255),
                          nullptr);
    const auto clone = brush.Clone();
    EXPECT_EQ(clone->TheGradientStyle, GradientStyle::LINEAR_UP);
    // A null colour is carried over as null instead of being dereferenced or replaced by a
    // default.
    EXPECT_TRUE(clone->FirstColor);
    EXPECT_FALSE(clone->SecondColor);
}

TEST(TalvermindBrushTest, ClearMemoryReleasesBothColours)
{
    TalvermindBrush brush(GradientStyle::LINEAR_LEFT, std::make_unique<TalvermindColor>(0, 1, 1, 255),
                          std::make_unique<TalvermindColor>(0.5, 1, 1, 255));
    brush.ClearMemory();
    EXPECT_FALSE(brush.FirstColor);
    EXPECT_FALSE(brush.SecondColor);
    brush.ClearMemory(); // nothing left to release
    // Cloning an emptied brush must still return a brush, here one without a first colour.
    EXPECT_FALSE(brush.Clone()->FirstColor);
}

// Inserting or reordering a style would shift the numbers after it and change the meaning of any
// value already saved as a number.
TEST(TalvermindBrushTest, GradientStylesKeepTheirStoredValues)
{
    EXPECT_EQ(static_cast<int>(GradientStyle::EMPTY), 0);
    EXPECT_EQ(static_cast<int>(GradientStyle::SOLID), 1);
    EXPECT_EQ(static_cast<int>(GradientStyle::LINEAR_LEFT), 2);
    EXPECT_EQ(static_cast<int>(GradientStyle::LINEAR_RIGHT), 3);
    EXPECT_EQ(static_cast<int>(GradientStyle::LINEAR_UP), 4);
    EXPECT_EQ(static_cast<int>(GradientStyle::LINEAR_DOWN), 5);
    EXPECT_EQ(static_cast<int>(GradientStyle::RADIAL_IN), 6);
    EXPECT_EQ(static_cast<int>(GradientStyle::RADIAL_OUT), 7);
    // The size matters where the style is read or written as raw bytes.
    EXPECT_EQ(sizeof(GradientStyle), 4u);
}
} // namespace
