/*
 * Checks what a page element format holds when new, after cloning and after clearing. Each clone
 * is compared with its source: flags and alignment are copied as values, while the brush, held by
 * a unique_ptr, has to be duplicated because two formats cannot both own it. The last test pins
 * the numbers and the size of the alignment values.
 */
#include "BaseEngine/PageElementFormat.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
TEST(PageElementFormatTest, StartsWithoutBrushLeftAlignedAndPlain)
{
    const PageElementFormat format;
    EXPECT_FALSE(format.Background);
    EXPECT_FALSE(format.IsBold);
    EXPECT_FALSE(format.IsItalic);
    EXPECT_FALSE(format.IsUnderline);
    EXPECT_FALSE(format.IsStrikethrough);
    EXPECT_EQ(format.TheAlignment, PageElementAlignment::LEFT);
}

TEST(PageElementFormatTest, FormatWithoutBrushClonesWithoutBrush)
{
    PageElementFormat format;
    format.IsItalic = true;
    format.TheAlignment = PageElementAlignment::RIGHT;
    const auto clone = format.Clone();
    ASSERT_TRUE(clone);
    // Cloning has to accept a null Background and hand back null, not an empty brush.
    EXPECT_FALSE(clone->Background);
    EXPECT_TRUE(clone->IsItalic);
    EXPECT_EQ(clone->TheAlignment, PageElementAlignment::RIGHT);
}

TEST(PageElementFormatTest, CloneCopiesFlagsAndClonesTheBrush)
{
    PageElementFormat format;
    format.Background = std::make_unique<TalvermindBrush>(
        GradientStyle::LINEAR_DOWN, std::make_unique<TalvermindColor>(0.2, 0.4, 0.6, 255), nullptr);
    format.IsBold = true;
    format.IsUnderline = true;
    format.IsStrikethrough = true;
    format.TheAlignment = PageElementAlignment::CENTER;

    const auto clone = format.Clone();
    ASSERT_TRUE(clone->Background);
    // Different addresses prove a deep copy; the checks after it compare the contents.
    EXPECT_NE(clone->Background.get(), format.Background.get());
    EXPECT_EQ(clone->Background->TheGradientStyle, GradientStyle::LINEAR_DOWN);
    EXPECT_EQ(clone->Background->FirstColor->Hue, 0.2);
    EXPECT_FALSE(clone->Background->SecondColor);
    EXPECT_TRUE(clone->IsBold);
    EXPECT_FALSE(clone->IsItalic);
    EXPECT_TRUE(clone->IsUnderline);
    EXPECT_TRUE(clone->IsStrikethrough);
    EXPECT_EQ(clone->TheAlignment, PageElementAlignment::CENTER);

    // The clone lives on its own.
    format.ClearMemory();
    // The source's brush is gone, so the clone's colour can be read below only because it was
    // duplicated as well.
    EXPECT_FALSE(format.Background);
    ASSERT_TRUE(clone->Background->FirstColor);
    EXPECT_EQ(clone->Background->FirstColor->Brightness, 0.6);
}

TEST(PageElementFormatTest, AlignmentsKeepTheirStoredValues)
{
    EXPECT_EQ(static_cast<int>(PageElementAlignment::LEFT), 0);
    EXPECT_EQ(static_cast<int>(PageElementAlignment::CENTER), 1);
    EXPECT_EQ(static_cast<int>(PageElementAlignment::RIGHT), 2);
    // Four bytes wide: a change of the underlying type fails here even if the numbers stay.
    EXPECT_EQ(sizeof(PageElementAlignment), 4u);
}
} // namespace
