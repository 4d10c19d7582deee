/*
 * Exercises the toolbox's text conversions, its drawing of polygons, texts and connection labels
 * into QImages, and its PNG, resource and texture functions. Most drawing tests build a
 * red-to-blue brush with the helpers, draw a bitmap, and then compare single pixels through near
 * or measure the glyphs' bounding box through findInk. Font sizes depend on the display scale kept
 * by PrimaryWindow, which is shared by all tests, so tests that rely on a scale set it first, and
 * several set it back afterwards. The texture tests that need OpenGL make a context of their own.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <climits>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/PageElementFormat.h"
#include "BaseEngine/TalvermindBrush.h"
#include "BaseEngine/TalvermindColor.h"
#include "InterfaceEngine/Toolkit/InterfaceToolbox.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "ElementEngine/SimpleElement.h"
#include "Platform/GlTextures.h"
#include "support/GlTestContext.h"

namespace
{
using Polygon = std::vector<double>;

// ---------------------------------------------------------------------------
// Text conversions

struct Utf8Case
{
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// Builds a string from byte values, so that a zero byte can stand in the middle; a plain literal
// turned into a string would end there.
std::string bytes(std::initializer_list<unsigned char> list)
{
    return std::string(list.begin(), list.end());
}

class Utf8ToWideTest : public ::testing::TestWithParam<Utf8Case>
{
};

TEST_P(Utf8ToWideTest, ConvertsAndCountsUtf16Units)
{
    const Utf8Case& c = GetParam();
    EXPECT_EQ(InterfaceToolbox::Utf8ToWideString(c.utf8), c.utf16);
    // The length is in UTF-16 units, not characters: the "Mixed" text has four characters but
    // counts 1 + 1 + 2 + 1 = 5, as the one outside the basic plane takes a surrogate pair.
    EXPECT_EQ(InterfaceToolbox::Utf8WideStringLength(c.utf8), c.utf16.size());
    const std::unique_ptr<char16_t[]> array = InterfaceToolbox::Utf8ToWideCharArray(c.utf8);
    // The array carries no length, so it is read up to its zero unit. For "ab\0cd" that unit
    // stands at index 2.
    EXPECT_EQ(std::u16string(array.get()), c.utf16);
    EXPECT_EQ(array[c.utf16.size()], u'\0');
}

// Conversion stops at the first NUL. A sequence that is right so far but cut short gives one
// U+FFFD (F0 9F 98 at the end), while bytes that cannot belong to a valid sequence give one each
// (E0 80 AF gives three). The byte after a cut sequence is not swallowed: E2 82 followed by "A"
// keeps the "A". Some literals are split in two because a hex escape would otherwise take the next
// letter as another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToWideTest,
    ::testing::Values(
        Utf8Case{"Empty", "", u""}, Utf8Case{"Ascii", "First Page", u"First Page"},
        Utf8Case{"TwoByte", "\xC3\xA9", u"\u00E9"}, Utf8Case{"ThreeByte", "\xE2\x82\xAC", u"\u20AC"},
        Utf8Case{"OutsideBasicPlane", "\xF0\x9F\x98\x80", u"\U0001F600"},
        Utf8Case{"Mixed", "a\xC3\xA9\xF0\x9F\x98\x80z", u"a\u00E9\U0001F600z"},
        Utf8Case{"HighestCharacter", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        Utf8Case{"EmbeddedNul", std::string("ab\0cd", 5), u"ab"},
        Utf8Case{"LeadingNul", std::string("\0ab", 3), u""},
        Utf8Case{"StrayContinuation", "a\x80" "b", u"a\uFFFDb"},
        Utf8Case{"InvalidByte", "\xFF", u"\uFFFD"},
        Utf8Case{"TruncatedAtEnd", "x\xF0\x9F\x98", u"x\uFFFD"},
        Utf8Case{"TruncatedBeforeAscii", "\xE2\x82" "A", u"\uFFFD" "A"},
        Utf8Case{"TruncatedByNul", bytes({0xC3, 0x00, 'x'}), u"\uFFFD"},
        Utf8Case{"OverlongTwoByte", "\xC0\xAF", u"\uFFFD\uFFFD"},
        Utf8Case{"OverlongThreeByte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"AboveUnicode", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"FiveByteLead", "\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"}),
    [](const ::testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

TEST(InterfaceToolboxTextTest, SequenceCutByTheEndOfTheViewIsNotReadPastIt)
{
    // The view ends after two of the three bytes, but the third still follows it in memory. A
    // decoder that looked past the end would find a complete euro sign and give U+20AC instead of
    // U+FFFD.
    const std::string euro = "\xE2\x82\xAC";
    const std::string_view cut(euro.data(), 2);
    EXPECT_EQ(InterfaceToolbox::Utf8ToWideString(cut), u"\uFFFD");
    EXPECT_EQ(InterfaceToolbox::Utf8WideStringLength(cut), 1u);
}

TEST(InterfaceToolboxTextTest, ArbitraryBytesGiveValidTextOfTheCountedLength)
{
    // The fixed seed repeats the same texts on every run with the same library, so a failure can
    // be reproduced.
    std::mt19937 random(7);
    // Zero is left out because a NUL would end the conversion and leave the rest of the text
    // untested.
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<int> length(0, 24);
    for (int round = 0; round < 2000; ++round)
    {
        std::string text;
        for (int i = length(random); i > 0; --i)
            text.push_back(static_cast<char>(byte(random)));
        const std::u16string wide = InterfaceToolbox::Utf8ToWideString(text);
        ASSERT_EQ(InterfaceToolbox::Utf8WideStringLength(text), wide.size());
        // The result is well-formed: it survives a round trip unchanged.
        const std::string utf8 = InterfaceToolbox::WideStringToUtf8(wide);
        // A lone surrogate in the result would turn into U+FFFD on the way to UTF-8 and break this
        // equality.
        ASSERT_EQ(InterfaceToolbox::Utf8ToWideString(utf8), wide);
        // Valid input is decoded as Qt decodes it.
        if (QString::fromUtf8(text.data(), static_cast<int>(text.size())).toUtf8().toStdString() == text)
        {
            // The condition above picks out valid input: bytes that Qt replaces come back as EF BF
            // BD and differ from the text. Malformed input is not compared, as the number of
            // replacement characters is a matter of each decoder.
            ASSERT_EQ(wide, QString::fromUtf8(text.data(), static_cast<int>(text.size())).toStdU16String());
        }
    }
}

struct WideCase
{
    const char* name;
    std::u16string utf16;
    std::string utf8;
};

class WideToUtf8Test : public ::testing::TestWithParam<WideCase>
{
};

TEST_P(WideToUtf8Test, Converts)
{
    EXPECT_EQ(InterfaceToolbox::WideStringToUtf8(GetParam().utf16), GetParam().utf8);
}

// The lone surrogates are given as numbers because a literal cannot name them with an escape. Each
// becomes U+FFFD, written EF BF BD, and the character beside it stays. As in the other direction,
// a NUL ends the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideToUtf8Test,
    ::testing::Values(WideCase{"Empty", u"", ""}, WideCase{"Ascii", u"Data", "Data"},
                      WideCase{"TwoByte", u"\u00E9", "\xC3\xA9"}, WideCase{"ThreeByte", u"\u20AC", "\xE2\x82\xAC"},
                      WideCase{"SurrogatePair", u"\U0001F600", "\xF0\x9F\x98\x80"},
                      WideCase{"LoneHighSurrogate", std::u16string{0xD83D, u'x'}, "\xEF\xBF\xBDx"},
                      WideCase{"LoneLowSurrogate", std::u16string{u'x', 0xDE00}, "x\xEF\xBF\xBD"},
                      WideCase{"HighSurrogateAtEnd", std::u16string{u'x', 0xD83D}, "x\xEF\xBF\xBD"},
                      WideCase{"EmbeddedNul", std::u16string(u"ab\0cd", 5), "ab"}),
    [](const ::testing::TestParamInfo<WideCase>& info) { return std::string(info.param.name); });

TEST(InterfaceToolboxTextTest, ValidTextSurvivesTheRoundTrip)
{
    // Holds characters of one, two, three and four UTF-8 bytes, so every length of sequence goes
    // both ways.
    const std::string text = "Talvermind \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xE4\xB8\xAD";
    EXPECT_EQ(InterfaceToolbox::WideStringToUtf8(InterfaceToolbox::Utf8ToWideString(text)), text);
}

// ---------------------------------------------------------------------------
// Bitmaps

std::unique_ptr<TalvermindColor> color(double hue, double saturation, double brightness)
{
    // The hue runs from 0 to 1 round the colour circle: 0 is red and 2/3 is blue, as kRed and
    // kBlue below expect. The last argument makes the colour opaque.
    return std::make_unique<TalvermindColor>(hue, saturation, brightness, 255);
}

const QRgb kRed = qRgba(255, 0, 0, 255);
const QRgb kBlue = qRgba(0, 0, 255, 255);

// The brush used by most tests: red is its first colour and blue its second. A colour switched off
// is passed as null, which is how a brush without that colour looks to the drawing code.
std::unique_ptr<TalvermindBrush> brush(GradientStyle style, bool withFirst = true, bool withSecond = true)
{
    return std::make_unique<TalvermindBrush>(style, withFirst ? color(0.0, 1.0, 1.0) : nullptr,
                                             withSecond ? color(2.0 / 3.0, 1.0, 1.0) : nullptr);
}

// Per-channel closeness of two colours.
::testing::AssertionResult near(QRgb actual, QRgb expected, int tolerance = 6)
{
    // The alpha is compared too, so a transparent pixel does not pass for an opaque one of the
    // same colour. The tolerance holds for each channel by itself, not for their sum.
    const bool close = std::abs(qRed(actual) - qRed(expected)) <= tolerance
        && std::abs(qGreen(actual) - qGreen(expected)) <= tolerance
        && std::abs(qBlue(actual) - qBlue(expected)) <= tolerance
        && std::abs(qAlpha(actual) - qAlpha(expected)) <= tolerance;
    if (close)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << QColor::fromRgba(actual).name(QColor::HexArgb).toStdString()
                                         << ", expected "
                                         << QColor::fromRgba(expected).name(QColor::HexArgb).toStdString();
}

bool isFullyTransparent(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// A polygon is a flat list of x, y pairs; these are the four corners of a 100 x 100 bitmap.
const Polygon kWholeBitmap100{0, 0, 100, 0, 100, 100, 0, 100};

TEST(InterfaceToolboxBitmapTest, PolygonUsesPageCoordinatesWithYUp)
{
    const auto red = color(0.0, 1.0, 1.0);
    // The rectangle spans y from 0 to 20. With y upwards in a bitmap 40 high it covers the image
    // rows 20 to 39, so row 39 is red and rows 0 and 10 stay transparent.
    const QImage image = InterfaceToolbox::ConvertPolygonToBitmap(Polygon{0, 0, 40, 0, 40, 20, 0, 20}, 40, 40, red.get());
    ASSERT_EQ(image.size(), QSize(40, 40));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(image.pixel(20, 39), kRed);  // bottom row: y = 0
    EXPECT_EQ(qAlpha(image.pixel(20, 0)), 0); // top row stays transparent
    EXPECT_EQ(qAlpha(image.pixel(20, 10)), 0);
}

TEST(InterfaceToolboxBitmapTest, PolygonReachingTheHeightCoversTheTopRow)
{
    // The opposite half: y from 20 to 40 is the image rows 0 to 19, so the top row must be covered
    // with no gap at the edge.
    const QImage image = InterfaceToolbox::ConvertPolygonToBitmap(Polygon{0, 20, 40, 20, 40, 40, 0, 40}, 40, 40, nullptr);
    EXPECT_EQ(image.pixel(20, 0), qRgba(255, 255, 255, 255)); // no colour: opaque white
    EXPECT_EQ(qAlpha(image.pixel(20, 39)), 0);
}

TEST(InterfaceToolboxBitmapTest, UnusableSizesGiveNoBitmap)
{
    // A zero, a negative and an excessive size each give a null image, not an empty bitmap that
    // callers might go on to use.
    EXPECT_TRUE(InterfaceToolbox::ConvertPolygonToBitmap(kWholeBitmap100, 0, 10, nullptr).isNull());
    EXPECT_TRUE(InterfaceToolbox::ConvertPolygonToBitmap(kWholeBitmap100, 10, -1, nullptr).isNull());
    EXPECT_TRUE(InterfaceToolbox::ConvertPolygonToBitmap(kWholeBitmap100, 100000, 100000, nullptr).isNull());
    EXPECT_TRUE(InterfaceToolbox::ConvertTextToBitmap("x", 8192, 8192, nullptr, false).isNull());
    // This texture would have 1,048,576 * 4 = 4,194,304 pixels, fewer than the 16,777,216 of the
    // 4096 x 4096 bitmap allowed below, and is refused all the same.
    EXPECT_TRUE(InterfaceToolbox::ConvertTextToBitmapTexture("x", 10, 10, 1 << 20, 4, 20.0f, nullptr, nullptr, false)
                    .isNull());
    // The largest video frame is allowed.
    EXPECT_FALSE(InterfaceToolbox::ConvertPolygonToBitmap(Polygon{}, 4096, 4096, nullptr).isNull());
}

TEST(InterfaceToolboxBitmapTest, DegenerateOrNonFinitePolygonsPaintNothing)
{
    // The four polygons have no points, an odd number of coordinates, two points with no area
    // between them, and a coordinate that is not a number. The size is usable, so a bitmap still
    // comes back, with nothing painted on it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Polygon& polygon : {Polygon{}, Polygon{1, 2, 3}, Polygon{0, 0, 10, 10}, Polygon{0, 0, nan, 5, 9, 9}})
        EXPECT_TRUE(isFullyTransparent(InterfaceToolbox::ConvertPolygonToBitmap(polygon, 10, 10, nullptr)));
}

// Colours at the left, right, top and bottom middle of a 100 x 100 bitmap and
// its centre; nullopt where the pixel is transparent.
struct BrushCase
{
    const char* name;
    GradientStyle style;
    QRgb left, right, top, bottom, centre;
};

class PolygonBrushTest : public ::testing::TestWithParam<BrushCase>
{
};

TEST_P(PolygonBrushTest, PaintsTheGradientInItsDirection)
{
    const BrushCase& c = GetParam();
    const auto fill = brush(c.style);
    // The brush pointer selects the overload that takes a list of polygons; the braces make a list
    // of one.
    const QImage image = InterfaceToolbox::ConvertPolygonToBitmap({kWholeBitmap100}, 100, 100, fill.get());
    ASSERT_EQ(image.size(), QSize(100, 100));
    // One pixel in from a radial brush's ellipse is 2% towards the centre.
    const int tolerance = c.style == GradientStyle::RADIAL_IN || c.style == GradientStyle::RADIAL_OUT ? 12 : 6;
    // The samples lie one pixel in from the edges. On a radial brush of radius 50 that is 2 to 3%
    // of the way to the centre, or 5 to 8 steps of 255, which can pass a tolerance of 6 but not
    // one of 12.
    EXPECT_TRUE(near(image.pixel(1, 50), c.left, tolerance)) << "left";
    EXPECT_TRUE(near(image.pixel(98, 50), c.right, tolerance)) << "right";
    EXPECT_TRUE(near(image.pixel(50, 1), c.top, tolerance)) << "top";
    EXPECT_TRUE(near(image.pixel(50, 98), c.bottom, tolerance)) << "bottom";
    EXPECT_TRUE(near(image.pixel(50, 50), c.centre, 12)) << "centre";
}

// Halfway from red to blue: 255 / 2, rounded up, in both channels.
const QRgb kPurple = qRgba(128, 0, 128, 255);

// A linear style is named after the side where the second colour ends up: LINEAR_LEFT is blue at
// the left and red at the right, LINEAR_UP is blue at the top. RADIAL_IN has the second colour in
// the centre, and RADIAL_OUT has the first colour there.
INSTANTIATE_TEST_SUITE_P(
    Styles, PolygonBrushTest,
    ::testing::Values(BrushCase{"Solid", GradientStyle::SOLID, kRed, kRed, kRed, kRed, kRed},
                      BrushCase{"LinearLeft", GradientStyle::LINEAR_LEFT, kBlue, kRed, kPurple, kPurple, kPurple},
                      BrushCase{"LinearRight", GradientStyle::LINEAR_RIGHT, kRed, kBlue, kPurple, kPurple, kPurple},
                      BrushCase{"LinearUp", GradientStyle::LINEAR_UP, kPurple, kPurple, kBlue, kRed, kPurple},
                      BrushCase{"LinearDown", GradientStyle::LINEAR_DOWN, kPurple, kPurple, kRed, kBlue, kPurple},
                      BrushCase{"RadialIn", GradientStyle::RADIAL_IN, kRed, kRed, kRed, kRed, kBlue},
                      BrushCase{"RadialOut", GradientStyle::RADIAL_OUT, kBlue, kBlue, kBlue, kBlue, kRed}),
    [](const ::testing::TestParamInfo<BrushCase>& info) { return std::string(info.param.name); });

TEST(InterfaceToolboxBitmapTest, RadialBrushLeavesTheCornersOutsideItsEllipse)
{
    for (GradientStyle style : {GradientStyle::RADIAL_IN, GradientStyle::RADIAL_OUT})
    {
        const auto fill = brush(style);
        const QImage image = InterfaceToolbox::ConvertPolygonToBitmap({kWholeBitmap100}, 100, 100, fill.get());
        // The middle of pixel (1, 1) lies 48.5 pixels from the centre in both directions, so about
        // 68.6 away, well outside the ellipse's radius of 50.
        EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
        EXPECT_EQ(qAlpha(image.pixel(98, 98)), 0);
    }
}

TEST(InterfaceToolboxBitmapTest, BrushWithoutSecondColourPaintsSolid)
{
    for (GradientStyle style : {GradientStyle::SOLID, GradientStyle::LINEAR_LEFT, GradientStyle::LINEAR_RIGHT,
                                GradientStyle::LINEAR_UP, GradientStyle::LINEAR_DOWN, GradientStyle::RADIAL_IN,
                                GradientStyle::RADIAL_OUT})
    {
        // With no second colour to blend towards, each style must give pure red at the centre and
        // near all four edges. The comparison is exact, so even a slight gradient would fail.
        const auto fill = brush(style, true, false);
        const QImage image = InterfaceToolbox::ConvertPolygonToBitmap({kWholeBitmap100}, 100, 100, fill.get());
        for (QPoint p : {QPoint(2, 50), QPoint(97, 50), QPoint(50, 2), QPoint(50, 97), QPoint(50, 50)})
            EXPECT_EQ(image.pixel(p), kRed) << static_cast<int>(style) << " at " << p.x() << "," << p.y();
    }
}

TEST(InterfaceToolboxBitmapTest, BrushWithoutFirstColourOrEmptyPaintsNothing)
{
    // The second colour alone is not enough: without a first one the brush paints nothing, and
    // blue does not take its place.
    const auto noFirst = brush(GradientStyle::LINEAR_LEFT, false, true);
    EXPECT_TRUE(isFullyTransparent(InterfaceToolbox::ConvertPolygonToBitmap({kWholeBitmap100}, 100, 100, noFirst.get())));
    const auto empty = brush(GradientStyle::EMPTY);
    EXPECT_TRUE(isFullyTransparent(InterfaceToolbox::ConvertPolygonToBitmap({kWholeBitmap100}, 100, 100, empty.get())));
    // Both arguments are spelled out because a bare nullptr would also fit the overload that takes
    // a colour, where null means opaque white instead of nothing.
    EXPECT_TRUE(isFullyTransparent(InterfaceToolbox::ConvertPolygonToBitmap(
        std::vector<Polygon>{kWholeBitmap100}, 100, 100, static_cast<const TalvermindBrush*>(nullptr))));
}

TEST(InterfaceToolboxBitmapTest, EachPolygonIsPaintedInTurn)
{
    // Red at alpha 128. The two rectangles overlap from x = 40 to 60, where the second is laid
    // over the first: 128 + 128 * 127 / 255 is about 192. Filling both as one shape would give 128
    // there.
    TalvermindBrush half(GradientStyle::SOLID, std::make_unique<TalvermindColor>(0.0, 1.0, 1.0, 128), nullptr);
    const Polygon left{0, 0, 60, 0, 60, 100, 0, 100};
    const Polygon right{40, 0, 100, 0, 100, 100, 40, 100};
    const QImage image = InterfaceToolbox::ConvertPolygonToBitmap({left, right}, 100, 100, &half);
    EXPECT_NEAR(qAlpha(image.pixel(20, 50)), 128, 2);
    EXPECT_NEAR(qAlpha(image.pixel(50, 50)), 192, 2); // the overlap is painted twice
}

// The bounding box of the pixels that differ from a background colour.
struct Ink
{
    // The start values are beyond any pixel, so the first one found sets all four sides. While
    // nothing is found right stays -1, which Found tests; the centres mean something only after
    // Found is true.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    // Edge pixels are smoothed into other colours, so a count above zero shows that some glyph
    // parts have the full text colour.
    int exact = 0; // pixels exactly of the text colour
    bool Found() const { return right >= 0; }
    double CentreX() const { return (left + right) / 2.0; }
    double CentreY() const { return (top + bottom) / 2.0; }
};

Ink findInk(const QImage& image, QRgb background, QRgb textColor, QRect area = QRect())
{
    Ink ink;
    // A null rectangle stands for the whole image. QRect's right and bottom are the last column
    // and row inside it, hence the <= in the loops.
    const QRect region = area.isNull() ? image.rect() : area;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
        {
            const QRgb pixel = image.pixel(x, y);
            if (pixel == background)
                continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            if (pixel == textColor)
                ++ink.exact;
        }
    return ink;
}

class TextBitmapDpiTest : public ::testing::TestWithParam<double>
{
protected:
    // The display scale outlives the test, so it is set back here, where it also happens after a
    // failed ASSERT.
    void TearDown() override { PrimaryWindow::SetPixelScale(); }
};

TEST_P(TextBitmapDpiTest, TileCaptionIsWhiteTextAtTheTopCentre)
{
    PrimaryWindow::SetDpiForTesting(GetParam());
    const int width = static_cast<int>(0.336 * PrimaryWindow::GetWidgetHeight());
    const int height = static_cast<int>(0.72 * PrimaryWindow::GetWidgetHeight());
    const QImage image = InterfaceToolbox::ConvertTextToBitmap("12\n\nPage", width, height, nullptr, false);
    ASSERT_EQ(image.size(), QSize(width, height));
    const Ink ink = findInk(image, qRgba(0, 0, 0, 0), qRgba(255, 255, 255, 255));
    ASSERT_TRUE(ink.Found());
    EXPECT_GT(ink.exact, 0);
    EXPECT_NEAR(ink.CentreX(), width / 2.0, width * 0.1);
    // The ink must begin within the first font size from the top, which a caption centred in the
    // height of the tile would not do.
    EXPECT_LT(ink.top, PrimaryWindow::GetFontSizeWidget());
    // Three lines at the panel font size.
    EXPECT_GT(ink.bottom - ink.top, 2 * PrimaryWindow::GetFontSizeWidget());
    EXPECT_LT(ink.bottom - ink.top, 4 * PrimaryWindow::GetFontSizeWidget());
}

TEST_P(TextBitmapDpiTest, ElementTextureHasTheRequestedSizeAndFontSize)
{
    PrimaryWindow::SetDpiForTesting(GetParam());
    PageElementFormat format;
    // The solid red background makes every other pixel count as ink, and it also shows whether the
    // whole texture was filled.
    format.Background = std::make_unique<TalvermindBrush>(GradientStyle::SOLID, color(0.0, 1.0, 1.0), nullptr);
    format.TheAlignment = PageElementAlignment::CENTER;
    const double side = PrimaryWindow::PointToPixel(150);
    const QImage image = InterfaceToolbox::ConvertTextToBitmapTexture("H", side, side, 512, 512,
                                                                      PrimaryWindow::GetFontSize(), nullptr, &format, false);
    ASSERT_EQ(image.size(), QSize(512, 512));
    const Ink ink = findInk(image, kRed, qRgba(255, 255, 255, 255));
    ASSERT_TRUE(ink.Found());
    // A capital H is about 0.72 of the pixel size high.
    const double capHeight = ink.bottom - ink.top + 1;
    EXPECT_NEAR(capHeight / PrimaryWindow::GetFontSize(), 0.72, 0.1);
    // The text is centred in the text area of side x side pixels, not in the 512 x 512 texture,
    // whose middle would be 256.
    EXPECT_NEAR(ink.CentreX(), side / 2.0, 2.0);
    EXPECT_NEAR(ink.CentreY(), side / 2.0, 3.0);
    // Beyond the text area the background still fills the texture.
    EXPECT_EQ(image.pixel(511, 511), kRed);
}

INSTANTIATE_TEST_SUITE_P(ScreenDpi, TextBitmapDpiTest, ::testing::Values(96.0, 144.0, 192.0));

TEST(InterfaceToolboxTextBitmapTest, TextColourIsUsedWhereTheGlyphsAre)
{
    // The tile font follows the display: fix it, whatever ran before.
    PrimaryWindow::SetDpiForTesting(192.0);
    const auto blue = color(2.0 / 3.0, 1.0, 1.0);
    const QImage image = InterfaceToolbox::ConvertTextToBitmap("Wide text", 200, 60, blue.get(), false);
    const Ink ink = findInk(image, qRgba(0, 0, 0, 0), kBlue);
    ASSERT_TRUE(ink.Found());
    EXPECT_GT(ink.exact, 20);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) > 128)
            {
                // The expected colour takes the pixel's own alpha, so this compares red, green and
                // blue alone. Smoothed edges must be thinner blue, not blue mixed with another
                // colour; pixels of alpha 128 or less are not judged.
                EXPECT_TRUE(near(pixel, qRgba(0, 0, 255, qAlpha(pixel)), 3)) << x << "," << y;
            }
        }
}

TEST(InterfaceToolboxTextBitmapTest, BeginningTextIsBlackOnWhiteAndCentred)
{
    const QImage image = InterfaceToolbox::ConvertTextToBitmap("Welcome", 640, 360, nullptr, true);
    ASSERT_EQ(image.size(), QSize(640, 360));
    EXPECT_EQ(image.pixel(0, 0), qRgba(255, 255, 255, 255));
    EXPECT_EQ(image.pixel(639, 359), qRgba(255, 255, 255, 255));
    // With the last argument true the bitmap is opaque white, so white is the background to skip
    // and black is the text, the reverse of the transparent bitmaps above.
    const Ink ink = findInk(image, qRgba(255, 255, 255, 255), qRgba(0, 0, 0, 255));
    ASSERT_TRUE(ink.Found());
    EXPECT_GT(ink.exact, 50);
    EXPECT_NEAR(ink.CentreX(), 320, 6);
    EXPECT_NEAR(ink.CentreY(), 180, 12);
    EXPECT_NEAR(ink.bottom - ink.top, 48 * 0.95, 48 * 0.3); // "W" to "l" and "e": 48-pixel font
}

TEST(InterfaceToolboxTextBitmapTest, LongTextWrapsInsideTheBitmap)
{
    // The three cases: a word with ample room, which gives the height of one line; words that must
    // wrap at 80 pixels; and a single word wider than 60 pixels, which can only fit by being
    // broken inside. The last two are then compared with the one-line height.
    const QImage oneLine = InterfaceToolbox::ConvertTextToBitmap("Sample", 400, 200, nullptr, false);
    const QImage wrapped = InterfaceToolbox::ConvertTextToBitmap("Sample text wrapped into lines", 80, 200, nullptr, false);
    const QImage longWord = InterfaceToolbox::ConvertTextToBitmap("Supercalifragilistic", 60, 200, nullptr, false);
    const QRgb none = qRgba(0, 0, 0, 0);
    const QRgb white = qRgba(255, 255, 255, 255);
    const int lineHeight = findInk(oneLine, none, white).bottom - findInk(oneLine, none, white).top;
    EXPECT_GT(findInk(wrapped, none, white).bottom - findInk(wrapped, none, white).top, 2 * lineHeight);
    EXPECT_GT(findInk(longWord, none, white).bottom - findInk(longWord, none, white).top, lineHeight);
}

TEST(InterfaceToolboxTextBitmapTest, EmptyOrInvalidTextGivesABlankBitmap)
{
    EXPECT_TRUE(isFullyTransparent(InterfaceToolbox::ConvertTextToBitmap("", 50, 50, nullptr, false)));
    // The NUL at the front ends the text before its first letter, so nothing is drawn. The invalid
    // bytes in the next check become replacement characters, which do leave ink.
    EXPECT_TRUE(isFullyTransparent(InterfaceToolbox::ConvertTextToBitmap(std::string("\0abc", 4), 50, 50, nullptr, false)));
    EXPECT_FALSE(isFullyTransparent(InterfaceToolbox::ConvertTextToBitmap("\xFF\xFE", 50, 50, nullptr, false)));
}

// ---------------------------------------------------------------------------
// Element text textures

std::unique_ptr<PageElementFormat> formatWith(GradientStyle style, bool withFirst = true, bool withSecond = true)
{
    // Puts the same red and blue brush into an element format and leaves its other fields at their
    // defaults.
    auto format = std::make_unique<PageElementFormat>();
    format->Background = brush(style, withFirst, withSecond);
    return format;
}

TEST(InterfaceToolboxTextureTest, RadialInIsWhiteInTheCentreWhateverTheSecondColour)
{
    for (bool withSecond : {true, false})
    {
        // Element textures treat radial brushes differently from ConvertPolygonToBitmap: the
        // centre is white even when the second colour is blue, and the area outside the ellipse is
        // red instead of transparent.
        const auto format = formatWith(GradientStyle::RADIAL_IN, true, withSecond);
        const QImage image = InterfaceToolbox::ConvertTextToBitmapTexture("", 100, 100, 128, 128, 20.0f, nullptr,
                                                                          format.get(), false);
        EXPECT_TRUE(near(image.pixel(50, 50), qRgba(255, 255, 255, 255), 8));
        EXPECT_EQ(image.pixel(0, 0), kRed);    // filled with the first colour first
        EXPECT_EQ(image.pixel(120, 120), kRed); // beyond the text area too
        EXPECT_TRUE(near(image.pixel(50, 1), kRed, 12));
    }
}

TEST(InterfaceToolboxTextureTest, RadialOutFadesFromTheFirstColourToWhite)
{
    const auto format = formatWith(GradientStyle::RADIAL_OUT);
    const QImage image = InterfaceToolbox::ConvertTextToBitmapTexture("", 100, 100, 128, 128, 20.0f, nullptr,
                                                                      format.get(), false);
    // The reverse of RADIAL_IN: red in the centre, fading to white at the ellipse, and white in
    // the corner outside it. The blue second colour does not appear here either.
    EXPECT_TRUE(near(image.pixel(50, 50), kRed, 8));
    EXPECT_EQ(image.pixel(0, 0), qRgba(255, 255, 255, 255));
    EXPECT_TRUE(near(image.pixel(50, 1), qRgba(255, 255, 255, 255), 12));
}

struct TextureBrushCase
{
    const char* name;
    GradientStyle style;
    QRgb left, right, top, bottom;
};

class TextureBrushTest : public ::testing::TestWithParam<TextureBrushCase>
{
};

// The gradients span the text area (100 x 100), not the 128 x 128 texture.
TEST_P(TextureBrushTest, LinearGradientsSpanTheTextArea)
{
    const TextureBrushCase& c = GetParam();
    const auto format = formatWith(c.style);
    const QImage image = InterfaceToolbox::ConvertTextToBitmapTexture("", 100, 100, 128, 128, 20.0f, nullptr,
                                                                      format.get(), false);
    EXPECT_TRUE(near(image.pixel(0, 50), c.left)) << "left";
    // Pixel 99 is the last column of the text area. A gradient stretched over all 128 pixels would
    // be only about 78% done there, some 57 steps of 255 short of the end colour and far beyond
    // the tolerance of 6.
    EXPECT_TRUE(near(image.pixel(99, 50), c.right)) << "right";
    EXPECT_TRUE(near(image.pixel(50, 0), c.top)) << "top";
    EXPECT_TRUE(near(image.pixel(50, 99), c.bottom)) << "bottom";
}

INSTANTIATE_TEST_SUITE_P(
    Styles, TextureBrushTest,
    ::testing::Values(TextureBrushCase{"Solid", GradientStyle::SOLID, kRed, kRed, kRed, kRed},
                      TextureBrushCase{"LinearLeft", GradientStyle::LINEAR_LEFT, kBlue, kRed, kPurple, kPurple},
                      TextureBrushCase{"LinearRight", GradientStyle::LINEAR_RIGHT, kRed, kBlue, kPurple, kPurple},
                      TextureBrushCase{"LinearUp", GradientStyle::LINEAR_UP, kPurple, kPurple, kBlue, kRed},
                      TextureBrushCase{"LinearDown", GradientStyle::LINEAR_DOWN, kPurple, kPurple, kRed, kBlue}),
    [](const ::testing::TestParamInfo<TextureBrushCase>& info) { return std::string(info.param.name); });

TEST(InterfaceToolboxTextureTest, LinearGradientWithoutSecondColourIsSolid)
{
    for (GradientStyle style : {GradientStyle::LINEAR_LEFT, GradientStyle::LINEAR_UP})
    {
        const auto format = formatWith(style, true, false);
        const QImage image = InterfaceToolbox::ConvertTextToBitmapTexture("", 100, 100, 128, 128, 20.0f, nullptr,
                                                                          format.get(), false);
        // Exact red is asked for at the left edge and in the far corner of the text area, so
        // neither a horizontal nor a vertical gradient can go unnoticed.
        EXPECT_EQ(image.pixel(0, 50), kRed);
        EXPECT_EQ(image.pixel(99, 99), kRed);
    }
}

TEST(InterfaceToolboxTextureTest, MissingBrushOrFirstColourLeavesTheBackgroundTransparent)
{
    const auto noFirst = formatWith(GradientStyle::RADIAL_IN, false, true);
    PageElementFormat noBrush;
    // The casts give the three pointers one type, which the loop over a braced list needs. The
    // cases are a brush without its first colour, a format without a brush, and no format at all.
    for (const PageElementFormat* format : {static_cast<const PageElementFormat*>(noFirst.get()),
                                            static_cast<const PageElementFormat*>(&noBrush), 
                                            static_cast<const PageElementFormat*>(nullptr)})
        for (bool folder : {false, true})
        {
            const QImage image =
                InterfaceToolbox::ConvertTextToBitmapTexture("Text", 100, 100, 128, 128, 20.0f, nullptr, format, folder);
            ASSERT_EQ(image.size(), QSize(128, 128));
            // A pixel near the corner, away from the text, shows the bare background. It must be
            // transparent for folders too, whose tab strip has no colour to take here.
            EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);
            EXPECT_FALSE(isFullyTransparent(image)); // the text is drawn
        }
}

TEST(InterfaceToolboxTextureTest, EmptyBrushGivesATransparentTexture)
{
    // With neither text nor a brush that paints, no pixel may be touched.
    const auto format = formatWith(GradientStyle::EMPTY);
    EXPECT_TRUE(isFullyTransparent(
        InterfaceToolbox::ConvertTextToBitmapTexture("", 100, 100, 128, 128, 20.0f, nullptr, format.get(), false)));
}

class FolderTextureTest : public ::testing::TestWithParam<GradientStyle>
{
};

TEST_P(FolderTextureTest, TabStripKeepsTheFirstColourAndTheTextIsCentredBelowIt)
{
    // The loops below expect the strip to be the top 30 rows across the whole texture, in plain
    // red for every style, even those whose gradient shows under it. Testing every 37th column is
    // enough to notice a gradient.
    const auto format = formatWith(GetParam());
    format->TheAlignment = PageElementAlignment::CENTER;
    const auto black = color(0, 0, 0);
    const QImage image =
        InterfaceToolbox::ConvertTextToBitmapTexture("HH", 200, 90, 512, 128, 21.0f, black.get(), format.get(), true);
    ASSERT_EQ(image.size(), QSize(512, 128));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 512; x += 37)
            ASSERT_EQ(image.pixel(x, y), kRed) << x << "," << y;
    // Black glyph pixels lie only below the strip, centred in the rest of the text area.
    Ink ink;
    // findInk cannot be used here because a gradient has no single background colour. Black glyphs
    // are found by all three channels being under 40; a mix of red and blue, or of red and white,
    // keeps at least one channel near 128 or above.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 512; ++x)
            if (qRed(image.pixel(x, y)) < 40 && qGreen(image.pixel(x, y)) < 40 && qBlue(image.pixel(x, y)) < 40)
            {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    ASSERT_TRUE(ink.Found());
    EXPECT_GE(ink.top, 30);
    // The strip takes 30 of the text area's 90 rows, so the text is centred in the remaining 60,
    // at 30 + 30 = 60. Centring in the whole area would give 45, outside the tolerance.
    EXPECT_NEAR(ink.CentreY(), 30 + 60 / 2.0, 3.0);
    EXPECT_NEAR(ink.CentreX(), 100, 3.0);
}

INSTANTIATE_TEST_SUITE_P(Styles, FolderTextureTest,
                         ::testing::Values(GradientStyle::SOLID, GradientStyle::LINEAR_LEFT, GradientStyle::LINEAR_UP,
                                           GradientStyle::LINEAR_DOWN, GradientStyle::RADIAL_IN,
                                           GradientStyle::RADIAL_OUT));

struct AlignmentCase
{
    PageElementAlignment alignment;
    double expectedCentreX; // of "i" in a 200-wide text area
};

class TextureAlignmentTest : public ::testing::TestWithParam<AlignmentCase>
{
};

TEST_P(TextureAlignmentTest, TextFollowsTheFormatsAlignmentAndIsCentredVertically)
{
    auto format = formatWith(GradientStyle::SOLID);
    format->TheAlignment = GetParam().alignment;
    const QImage image = InterfaceToolbox::ConvertTextToBitmapTexture("I", 200, 100, 256, 128, 28.0f, nullptr,
                                                                      format.get(), false);
    const Ink ink = findInk(image, kRed, qRgba(255, 255, 255, 255));
    ASSERT_TRUE(ink.Found());
    EXPECT_GT(ink.exact, 0);
    // One narrow letter keeps its centre close to the edge it is aligned to. The expected places
    // are 95 pixels apart, so a tolerance of 10 still tells the three alignments from each other.
    EXPECT_NEAR(ink.CentreX(), GetParam().expectedCentreX, 10.0);
    EXPECT_NEAR(ink.CentreY(), 50.0, 3.0);
}

INSTANTIATE_TEST_SUITE_P(Alignments, TextureAlignmentTest,
                         ::testing::Values(AlignmentCase{PageElementAlignment::LEFT, 5.0},
                                           AlignmentCase{PageElementAlignment::CENTER, 100.0},
                                           AlignmentCase{PageElementAlignment::RIGHT, 195.0}));

TEST(InterfaceToolboxTextureTest, StyleBitsChangeTheText)
{
    // An empty background leaves the glyphs as the only pixels drawn, so a difference from this
    // image comes from the text.
    auto plain = formatWith(GradientStyle::EMPTY);
    const QImage reference = InterfaceToolbox::ConvertTextToBitmapTexture("Text", 200, 100, 256, 128, 28.0f, nullptr,
                                                                          plain.get(), false);
    for (int bit = 0; bit < 4; ++bit)
    {
        auto styled = formatWith(GradientStyle::EMPTY);
        // Exactly one of the four styles is on in each pass, so a style that has no effect is
        // named by its bit in the failure message.
        styled->IsBold = bit == 0;
        styled->IsItalic = bit == 1;
        styled->IsUnderline = bit == 2;
        styled->IsStrikethrough = bit == 3;
        const QImage image = InterfaceToolbox::ConvertTextToBitmapTexture("Text", 200, 100, 256, 128, 28.0f, nullptr,
                                                                          styled.get(), false);
        EXPECT_NE(image, reference) << "style bit " << bit;
    }
}

TEST(InterfaceToolboxTextureTest, NonFiniteTextAreaDrawsNoText)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto format = formatWith(GradientStyle::SOLID);
    // The texture's own size is valid, so it is made and filled with red; only the text, which has
    // no usable area, is left out. The text colour passed to findInk does not matter, as just
    // Found is read.
    const QImage image =
        InterfaceToolbox::ConvertTextToBitmapTexture("Text", nan, nan, 64, 64, 20.0f, nullptr, format.get(), false);
    ASSERT_EQ(image.size(), QSize(64, 64));
    EXPECT_EQ(findInk(image, kRed, 0).Found(), false);
}

// ---------------------------------------------------------------------------
// Connection label textures

// A branch whose source lies on a page of no book.
class LabelFixture
{
public:
    explicit LabelFixture(bool blackBorders) : page_(nullptr)
    {
        // The label tests choose the page's setting here because the label's text colour depends
        // on it: black when it is true, white when it is false.
        page_.SetIsBlackBordersAndConnections(blackBorders);
        source_ = std::make_unique<PageElement>(&shape(), 0, 0, 100, 100, std::make_unique<PageElementFormat>(), "",
                                                &page_, false);
        branch_ = std::make_unique<HyperConnectionBranch>(source_.get());
    }
    // The branch was made from the source and the source with the page's address, so they are
    // released in that order. The page, declared first, is destroyed last.
    ~LabelFixture()
    {
        branch_.reset();
        source_.reset();
    }
    HyperConnectionBranch& Branch() { return *branch_; }

private:
    static SimpleElement& shape()
    {
        // One square serves all fixtures. Elements are given its address, so it is a static object
        // that outlives them.
        static SimpleElement square("Label test square", "M 0 0 L 0 100 L 100 100 L 100 0 Z", 100.0, 100.0);
        return square;
    }
    Page page_;
    std::unique_ptr<PageElement> source_;
    std::unique_ptr<HyperConnectionBranch> branch_;
};

// Labels are measured with the font's metrics where that gives what a full
// text layout gives: for every text, font size and style of the table the
// two measures are the same, also for texts the metrics leave to the layout
// (line breaks, tabs, trailing spaces, characters from other fonts, wrapped
// lines), and at two screen resolutions.
TEST(InterfaceToolboxLabelTest, MeasuredLabelSizesAreThoseOfTheFullLayout)
{
    const char* texts[] = {"Label 12", "Yes", "No", "L", "AV To Wa Yo", "WAVE", "office flight", "a  b",
                           " leading", "trailing ", "Ünïcödé ß é", "0123456789", "Line\nbreak", "Tab\there",
                           "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "smile \xf0\x9f\x98\x80",
                           "A long label that is far too wide for one line of the measuring square, so it wraps",
                           "Mixed (brackets), dots... and \"quotes\"", "iiiiiiiiiiiiiiii", "MMMMMMMMMMMM"};
    for (double dpi : {96.0, 192.0}) {
        PrimaryWindow::SetPixelScale(dpi);
        for (float size : {PrimaryWindow::GetFontSizeLabel(), 11.0f, 18.5f, 30.0f})
            for (int style = 0; style < 16; ++style)
                for (const char* text : texts) {
                    // The style counts through all 16 combinations of four bits: 13, for example,
                    // is 1 + 4 + 8, so bold, underlined and struck through. With 20 texts, 4 sizes
                    // and 2 resolutions that makes 2560 comparisons.
                    const bool bold = style & 1;
                    const bool italic = style & 2;
                    const bool underline = style & 4;
                    const bool strikethrough = style & 8;
                    // The last argument picks the way of measuring: false allows the quick one by
                    // font metrics, true forces the full layout that serves as the reference.
                    const QSizeF measured =
                        InterfaceToolbox::MeasureLabelText(text, size, bold, italic, underline, strikethrough, false);
                    const QSizeF laidOut =
                        InterfaceToolbox::MeasureLabelText(text, size, bold, italic, underline, strikethrough, true);
                    EXPECT_EQ(measured, laidOut) << text << " at " << size << " style " << style << " dpi " << dpi;
                    // Asked again (remembered), the same.
                    EXPECT_EQ(InterfaceToolbox::MeasureLabelText(text, size, bold, italic, underline, strikethrough,
                                                                 false),
                              laidOut);
                }
    }
    // Sets the scale back for later tests; the checks in the loops are EXPECTs, so this line is
    // reached even when some fail.
    PrimaryWindow::SetPixelScale();
}

// Every printable Latin-1 letter, alone and at the end of a word, measures as
// the full layout does: a letter whose ink reaches past its advance widens
// the laid-out line.
TEST(InterfaceToolboxLabelTest, LabelsEndingInAnyLatin1LetterMeasureAsTheFullLayout)
{
    std::vector<std::string> texts;
    for (char32_t c = 0x21; c <= 0xff; ++c)
    {
        // Leaves out the control characters from 0x7f to 0x9f and the no-break space 0xa0; the
        // ordinary space is left out by starting at 0x21.
        if (c >= 0x7f && c <= 0xa0)
            continue;
        const QString letter(QChar(static_cast<char16_t>(c)));
        const std::string utf8 = letter.toStdString();
        texts.push_back(utf8);
        texts.push_back("Word" + utf8);
    }
    for (double dpi : {96.0, 192.0}) {
        PrimaryWindow::SetPixelScale(dpi);
        for (float size : {PrimaryWindow::GetFontSizeLabel(), 11.0f, 30.0f})
            for (int style : {0, 1, 4, 8, 13})
                for (const std::string& text : texts) {
                    // The five styles used here decode to plain, bold, underlined, struck through,
                    // and 13 for all three together; none of them has the italic bit.
                    const bool bold = style & 1;
                    const bool italic = style & 2;
                    const bool underline = style & 4;
                    const bool strikethrough = style & 8;
                    EXPECT_EQ(
                        InterfaceToolbox::MeasureLabelText(text, size, bold, italic, underline, strikethrough, false),
                        InterfaceToolbox::MeasureLabelText(text, size, bold, italic, underline, strikethrough, true))
                        << text << " at " << size << " style " << style << " dpi " << dpi;
                }
    }
    PrimaryWindow::SetPixelScale();
}

bool isPowerOfTwo(int value)
{
    // A power of two has a single bit set, which value - 1 clears: 8 & 7 is 0, but 12 & 11 is 8.
    // Zero would pass that test too, so it is excluded first.
    return value > 0 && (value & (value - 1)) == 0;
}

class LabelTextureDpiTest : public ::testing::TestWithParam<double>
{
protected:
    // Sets the shared display scale back after each resolution, so that it does not reach the
    // tests that follow.
    void TearDown() override { PrimaryWindow::SetPixelScale(); }
};

TEST_P(LabelTextureDpiTest, MeasuredTextSizesTheLabelAndItsTexture)
{
    PrimaryWindow::SetDpiForTesting(GetParam());
    LabelFixture fixture(false);
    HyperConnectionBranch& branch = fixture.Branch();
    const float fontSize = PrimaryWindow::GetFontSizeLabel();
    // Besides returning the image, the call stores the measured label size and the texture size in
    // the branch; the checks below read them from there, so they must come after it.
    const QImage image = InterfaceToolbox::ConvertLabelToBitmapTexture("Label", fontSize, &branch);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), branch.GetLabelTextureWidth());
    EXPECT_EQ(image.height(), branch.GetLabelTextureHeight());
    EXPECT_TRUE(isPowerOfTwo(image.width()));
    EXPECT_TRUE(isPowerOfTwo(image.height()));
    // One line: about 1.15 font sizes high; "Label" is about 2.3 font sizes wide.
    EXPECT_NEAR(branch.GetLabelHeight() / fontSize, 1.15, 0.15);
    EXPECT_NEAR(branch.GetLabelWidth() / fontSize, 2.3, 0.4);
    EXPECT_GE(image.width(), branch.GetLabelWidth());
    EXPECT_GE(image.height(), branch.GetLabelHeight());
    // The smallest power of two that holds a width is less than twice that width: 60 needs 64, and
    // 65 needs 128. A texture twice as wide or more would waste space.
    EXPECT_LT(image.width(), 2 * branch.GetLabelWidth());
}

TEST_P(LabelTextureDpiTest, LongLabelWrapsWithinTheScaledLimit)
{
    PrimaryWindow::SetDpiForTesting(GetParam());
    LabelFixture fixture(false);
    HyperConnectionBranch& branch = fixture.Branch();
    const QImage image = InterfaceToolbox::ConvertLabelToBitmapTexture(
        "A rather long label that has to wrap over several lines", PrimaryWindow::GetFontSizeLabel(), &branch);
    // The wrapping width grows with the display scale, as the font does, so the label should break
    // at similar places on each display.
    const int limit = static_cast<int>(256 * PrimaryWindow::GetPixelScale());
    EXPECT_LE(branch.GetLabelWidth(), limit);
    // A width above half the limit shows that the lines are filled before they break.
    EXPECT_GT(branch.GetLabelWidth(), limit / 2);
    EXPECT_GT(branch.GetLabelHeight(), 2 * PrimaryWindow::GetFontSizeLabel());
    // Bounds the texture's area, not its sides: 128 x 128 and 256 x 64 both come to 16,384 pixels.
    // The cast keeps the product from being computed in int.
    EXPECT_LE(static_cast<long>(image.width()) * image.height(), 16384L);
}

INSTANTIATE_TEST_SUITE_P(ScreenDpi, LabelTextureDpiTest, ::testing::Values(96.0, 144.0, 192.0));

class LabelColourTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(LabelColourTest, TextIsBlackOnBlackBorderedPagesAndWhiteOtherwise)
{
    const bool blackBorders = GetParam();
    LabelFixture fixture(blackBorders);
    HyperConnectionBranch& branch = fixture.Branch();
    const QImage image = InterfaceToolbox::ConvertLabelToBitmapTexture("Yes", 26.0f, &branch);
    const QRgb textColor = blackBorders ? qRgba(0, 0, 0, 255) : qRgba(255, 255, 255, 255);
    const Ink ink = findInk(image, qRgba(0, 0, 0, 0), textColor);
    ASSERT_TRUE(ink.Found());
    EXPECT_GT(ink.exact, 10);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
            {
                // Every pixel with any alpha must have exactly the text's red, green and blue, so
                // smoothing may change the alpha alone. qRgb sets the alpha to 255 on both sides,
                // which leaves it out of the comparison.
                ASSERT_EQ(qRgb(qRed(image.pixel(x, y)), qGreen(image.pixel(x, y)), qBlue(image.pixel(x, y))),
                          qRgb(qRed(textColor), qGreen(textColor), qBlue(textColor)));
            }
    // Near (left) aligned, inside the label rectangle.
    EXPECT_LE(ink.left, 3);
    EXPECT_LE(ink.right, branch.GetLabelWidth());
    EXPECT_LE(ink.bottom, branch.GetLabelHeight());
}

INSTANTIATE_TEST_SUITE_P(BlackBorders, LabelColourTest, ::testing::Bool());

TEST(InterfaceToolboxLabelTest, StyleBitsComeFromTheBranch)
{
    LabelFixture plain(false);
    LabelFixture bold(false);
    // The label's style is read from the branch, not passed as an argument, so it must be set
    // before the bitmap is made.
    bold.Branch().LabelIsBold = true;
    const QImage a = InterfaceToolbox::ConvertLabelToBitmapTexture("Wide label", 26.0f, &plain.Branch());
    const QImage b = InterfaceToolbox::ConvertLabelToBitmapTexture("Wide label", 26.0f, &bold.Branch());
    // Each call stored the measured width in its own branch. Bold letters are wider, so a larger
    // width shows that the style is used in measuring and not just in drawing.
    EXPECT_GT(bold.Branch().GetLabelWidth(), plain.Branch().GetLabelWidth());
    EXPECT_NE(a, b);
}

TEST(InterfaceToolboxLabelTest, NoBranchGivesNoBitmap)
{
    // The measured sizes have nowhere to go without a branch, so the result is a null image.
    EXPECT_TRUE(InterfaceToolbox::ConvertLabelToBitmapTexture("x", 26.0f, nullptr).isNull());
}

// ---------------------------------------------------------------------------
// PNG, resources, textures

TEST(InterfaceToolboxFileTest, OnePixelBufferIsSavedAsAnOpaqueRedPng)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The accented letter checks that the path is taken as UTF-8, which is what toStdString gives.
    const std::string path = QDir(dir.path()).filePath(QStringLiteral("r\u00E9d.png")).toStdString();
    // The bytes run blue, green, red, alpha, so this is opaque red.
    const std::uint8_t pixel[4] = {0, 0, 255, 255};
    ASSERT_TRUE(InterfaceToolbox::SaveBufferToPngFile(path, pixel, 1, 1));
    const QImage image(QString::fromStdString(path), "PNG");
    ASSERT_EQ(image.size(), QSize(1, 1));
    EXPECT_EQ(image.pixel(0, 0), kRed);
}

TEST(InterfaceToolboxFileTest, RowsAreTopFirstAndAlphaIsKept)
{
    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath(QStringLiteral("rows.png")).toStdString();
    // 2 x 2: top row blue, half-transparent green; bottom row red, transparent.
    const std::uint8_t buffer[16] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 0, 0, 0, 0};
    ASSERT_TRUE(InterfaceToolbox::SaveBufferToPngFile(path, buffer, 2, 2));
    // The PNG reader chooses the image format itself; converting makes the comparison independent
    // of that choice.
    const QImage image = QImage(QString::fromStdString(path), "PNG").convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.pixel(0, 0), kBlue);
    EXPECT_EQ(image.pixel(1, 0), qRgba(0, 255, 0, 128));
    EXPECT_EQ(image.pixel(0, 1), kRed);
    // Only the alpha is compared, since the colour of a fully transparent pixel has no meaning.
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
}

TEST(InterfaceToolboxFileTest, FailuresAreReported)
{
    const std::uint8_t pixel[4] = {0, 0, 255, 255};
    // The first two paths cannot be written to. The two calls further down use a writable folder,
    // so there the null buffer or the zero width must be what makes them fail.
    EXPECT_FALSE(InterfaceToolbox::SaveBufferToPngFile("/nonexistent-folder/x/image.png", pixel, 1, 1));
    EXPECT_FALSE(InterfaceToolbox::SaveBufferToPngFile("", pixel, 1, 1));
    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath(QStringLiteral("x.png")).toStdString();
    EXPECT_FALSE(InterfaceToolbox::SaveBufferToPngFile(path, nullptr, 1, 1));
    EXPECT_FALSE(InterfaceToolbox::SaveBufferToPngFile(path, pixel, 0, 1));
}

TEST(InterfaceToolboxResourceTest, MissingResourcesGiveNothing)
{
    // An unknown id gives a null image or a null pointer, which callers can test for.
    EXPECT_TRUE(InterfaceToolbox::PngResourceToHBitmap(99999).isNull());
    EXPECT_EQ(InterfaceToolbox::SampleResourceToBuffer(99999), nullptr);
}

TEST(InterfaceToolboxResourceTest, SampleBufferEndsWithANul)
{
    QFile file(QString::fromStdString(InterfaceToolbox::SampleResourcePath(207)));
    if (!file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "the sample document is not in the resources yet";
    const QByteArray bytes = file.readAll();
    // The buffer comes without its length, so the NUL right after the last byte is what marks its
    // end for code that reads it as text.
    const std::unique_ptr<char[]> buffer = InterfaceToolbox::SampleResourceToBuffer(207);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::memcmp(buffer.get(), bytes.constData(), static_cast<std::size_t>(bytes.size())), 0);
    EXPECT_EQ(buffer[bytes.size()], '\0');
}

TEST(InterfaceToolboxResourceTest, PngResourceIsArgb32)
{
    const QImage image = InterfaceToolbox::PngResourceToHBitmap(102);
    // Without the resource there is no format to check, so the test is skipped and does not fail.
    if (image.isNull())
        GTEST_SKIP() << "no PNG resource 102 yet";
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
}

TEST(InterfaceToolboxGlTest, BitmapUploadsIntoATexture)
{
    REQUIRE_GL_CONTEXT(context, 16, 16);
    // Six different pixels, among them a nearly transparent one, (1, 2, 3) at alpha 4. Had the
    // upload multiplied colours by their alpha, that one would come back as zeros.
    QImage bitmap(3, 2, QImage::Format_ARGB32);
    bitmap.setPixel(0, 0, kRed);
    bitmap.setPixel(1, 0, kBlue);
    bitmap.setPixel(2, 0, qRgba(0, 255, 0, 128));
    bitmap.setPixel(0, 1, qRgba(1, 2, 3, 4));
    bitmap.setPixel(1, 1, qRgba(10, 20, 30, 255));
    bitmap.setPixel(2, 1, qRgba(0, 0, 0, 0));
    const unsigned int texture = InterfaceToolbox::CreateTexture(bitmap);
    ASSERT_NE(texture, 0u);
    glBindTexture(GL_TEXTURE_2D, texture);
    std::vector<std::uint8_t> pixels(3 * 2 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            // Texture rows are compared with bitmap rows in the same order, so the upload must not
            // flip the image. Pixel (2, 1), for example, starts at byte (1 * 3 + 2) * 4 = 20.
            const std::uint8_t* p = &pixels[(y * 3 + x) * 4];
            EXPECT_EQ(qRgba(p[2], p[1], p[0], p[3]), bitmap.pixel(x, y)) << x << "," << y;
        }
    GlTextures::Delete(texture);
}

TEST(InterfaceToolboxGlTest, RenderedTextUploadsAtItsSize)
{
    REQUIRE_GL_CONTEXT(context, 16, 16);
    const auto format = formatWith(GradientStyle::LINEAR_DOWN);
    const QImage bitmap = InterfaceToolbox::ConvertTextToBitmapTexture("Texture", 100, 60, 128, 64, 21.0f, nullptr,
                                                                       format.get(), false);
    const unsigned int texture = InterfaceToolbox::CreateTexture(bitmap);
    ASSERT_NE(texture, 0u);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0;
    GLint height = 0;
    // The size is asked of OpenGL itself and must be that of the whole 128 x 64 texture, not of
    // the 100 x 60 text area.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 64);
    GlTextures::Delete(texture);
}

TEST(InterfaceToolboxGlTest, WithoutAContextNothingIsUploaded)
{
    // The test means something only when no context is current, and one may be left from elsewhere
    // in the same run, so it is then skipped.
    if (OpenGlContext::HasCurrent())
        GTEST_SKIP() << "a context is current";
    // A texture name of 0 is no texture in OpenGL, so it serves as the failure result.
    EXPECT_EQ(InterfaceToolbox::CreateTexture(QImage(4, 4, QImage::Format_ARGB32)), 0u);
    // Nothing is checked after this call; it is enough that texture 0 with a null image passes
    // without a crash.
    InterfaceToolbox::UploadBitmapToTexture(0, QImage());
}
}
