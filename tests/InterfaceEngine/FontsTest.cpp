// The shared fonts: the fixed ones exist as soon as the application object
// does, the scaled ones follow the interface font size, and all are "Arial"
// (Liberation Sans here) at a character cell height, regular: the cell
// (ascent and descent) fits the height, one pixel more em would not.
#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetrics>

#include "InterfaceEngine/Toolkit/Fonts.h"

namespace
{
int cellOf(const QFont& font)
{
    const QFontMetrics metrics(font);
    return metrics.ascent() + metrics.descent();
}

// The font's cell is height high at most, and the next em size up would not fit.
::testing::AssertionResult HasCellHeight(const QFont& font, int height)
{
    QFont larger(font);
    larger.setPixelSize(font.pixelSize() + 1);
    if (cellOf(font) <= height && cellOf(larger) > height && font.pixelSize() < height)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "em " << font.pixelSize() << ", cell " << cellOf(font) << ", asked "
                                         << height;
}
} // namespace

TEST(FontsTest, TheFixedFontsExistWithoutACallAndKeepTheirSizes)
{
    struct Case
    {
        QFont* Font;
        int Height;
    };
    const Case cases[] = {{Fonts::Font1, 28}, {Fonts::Font2, 28}, {Fonts::Font3, 28}, {Fonts::Font4, 18}};
    for (const Case& c : cases)
    {
        ASSERT_NE(c.Font, nullptr);
        EXPECT_TRUE(HasCellHeight(*c.Font, c.Height));
        EXPECT_EQ(c.Font->weight(), QFont::Normal);
        EXPECT_FALSE(c.Font->italic());
        EXPECT_FALSE(c.Font->underline());
        EXPECT_FALSE(c.Font->strikeOut());
        EXPECT_EQ(QFontInfo(*c.Font).pixelSize(), c.Font->pixelSize());
    }
    EXPECT_NE(Fonts::Font1, Fonts::Font2);
}

TEST(FontsTest, ArialIsTheMetricallyEqualLiberationSans)
{
    if (!QFontDatabase::families().contains(QStringLiteral("Liberation Sans")))
        GTEST_SKIP() << "Liberation Sans is not installed";
    EXPECT_EQ(QFontInfo(*Fonts::Font1).family(), QStringLiteral("Liberation Sans"));
}

TEST(FontsTest, TheScaledFontsTakeTheInterfaceSizeAndStayTheSameObjects)
{
    // 20 pixels at 144 DPI (title bar 37), 28 at 192 DPI (title bar 50).
    Fonts::Intialize(20);
    ASSERT_NE(Fonts::Font1Scaled, nullptr);
    ASSERT_NE(Fonts::Font2Scaled, nullptr);
    EXPECT_TRUE(HasCellHeight(*Fonts::Font1Scaled, 20));
    EXPECT_TRUE(HasCellHeight(*Fonts::Font2Scaled, 20));
    EXPECT_TRUE(HasCellHeight(*Fonts::Font1, 28)) << "the fixed fonts do not follow the DPI";
    EXPECT_TRUE(HasCellHeight(*Fonts::Font4, 18));

    QFont* const scaled = Fonts::Font1Scaled;
    QFont* const fixed = Fonts::Font1;
    Fonts::Intialize(28);
    EXPECT_EQ(Fonts::Font1Scaled, scaled) << "buttons keep pointers to the fonts";
    EXPECT_EQ(Fonts::Font1, fixed);
    EXPECT_TRUE(HasCellHeight(*Fonts::Font1Scaled, 28));
    EXPECT_TRUE(HasCellHeight(*Fonts::Font2Scaled, 28));
}
