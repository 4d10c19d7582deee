// The shared fonts: the fixed ones exist as soon as the application object
// does, the scaled ones follow the interface font size, and all are "Arial"
// (Liberation Sans here) at a pixel height, regular.
#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>

#include "InterfaceEngine/Toolkit/Fonts.h"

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
        EXPECT_EQ(c.Font->pixelSize(), c.Height);
        EXPECT_EQ(c.Font->weight(), QFont::Normal);
        EXPECT_FALSE(c.Font->italic());
        EXPECT_FALSE(c.Font->underline());
        EXPECT_FALSE(c.Font->strikeOut());
        EXPECT_EQ(QFontInfo(*c.Font).pixelSize(), c.Height);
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
    EXPECT_EQ(Fonts::Font1Scaled->pixelSize(), 20);
    EXPECT_EQ(Fonts::Font2Scaled->pixelSize(), 20);
    EXPECT_EQ(Fonts::Font1->pixelSize(), 28) << "the fixed fonts do not follow the DPI";
    EXPECT_EQ(Fonts::Font4->pixelSize(), 18);

    QFont* const scaled = Fonts::Font1Scaled;
    QFont* const fixed = Fonts::Font1;
    Fonts::Intialize(28);
    EXPECT_EQ(Fonts::Font1Scaled, scaled) << "buttons keep pointers to the fonts";
    EXPECT_EQ(Fonts::Font1, fixed);
    EXPECT_EQ(Fonts::Font1Scaled->pixelSize(), 28);
    EXPECT_EQ(Fonts::Font2Scaled->pixelSize(), 28);
}
