/*
 * Checks how PrimaryWindow turns a screen DPI into a clamped DPI, a pixel scale, bar heights, font
 * sizes and the height left for the view, and how it converts between points and pixels. All of
 * this is static state of PrimaryWindow, so a test first sets a DPI and then reads the getters,
 * and the shared fixture sets the screen's own values again afterwards. Two parameterized suites
 * take their inputs and expected results from tables; the remaining tests cover repeated runs,
 * unusable DPI values and the real screen.
 */
#include <gtest/gtest.h>

#include <limits>

#include "InterfaceEngine/Shell/PrimaryWindow.h"

namespace
{
class PrimaryWindowTest : public ::testing::Test
{
protected:
    // Leave the metrics as the screen gives them for the other tests.
    void TearDown() override
    {
        // The scale goes first because the bar heights and fonts are derived from it. TearDown
        // also runs after a failed assertion, so a broken case does not leak its DPI into the next
        // one.
        PrimaryWindow::SetPixelScale();
        PrimaryWindow::SetLayoutMetrics();
    }
};

// One table row: screenDpi is the input and the other fields are expected results. The rows fill
// it by position, so a field added or moved here must be changed in each row too.
struct MetricsCase
{
    double screenDpi;
    double dpi;
    double dpiWidget;
    bool smallForms;
    double scale;
    int titlebar;
    int toolbar;
    int margin;
    double widgetHeight;
    float fontSize;
    float fontSizeLabel;
    float fontSizeWidget;
    int interfaceFont;
};

// Deriving from the fixture makes the screen's metrics come back after each row, not just after
// the whole table.
class PrimaryWindowMetricsTest : public PrimaryWindowTest, public ::testing::WithParamInterface<MetricsCase>
{
};

TEST_P(PrimaryWindowMetricsTest, StepsGiveTheLayoutOfTheScreenDpi)
{
    const MetricsCase& c = GetParam();
    PrimaryWindow::SetDpiForTesting(c.screenDpi, 1920, 1040);
    EXPECT_DOUBLE_EQ(PrimaryWindow::GetDpi(), c.dpi);
    EXPECT_DOUBLE_EQ(PrimaryWindow::GetDpiWidget(), c.dpiWidget);
    EXPECT_EQ(PrimaryWindow::UseSmallFontForForms(), c.smallForms);
    EXPECT_DOUBLE_EQ(PrimaryWindow::GetPixelScale(), c.scale);
    EXPECT_EQ(PrimaryWindow::GetTitlebarHeight(), c.titlebar);
    EXPECT_EQ(PrimaryWindow::GetToolbarHeight(), c.toolbar);
    EXPECT_EQ(PrimaryWindow::GetRenderVerticalMargin(), c.margin);
    EXPECT_DOUBLE_EQ(PrimaryWindow::GetWidgetHeight(), c.widgetHeight);
    EXPECT_FLOAT_EQ(PrimaryWindow::GetFontSize(), c.fontSize);
    EXPECT_FLOAT_EQ(PrimaryWindow::GetFontSizeLabel(), c.fontSizeLabel);
    EXPECT_FLOAT_EQ(PrimaryWindow::GetFontSizeWidget(), c.fontSizeWidget);
    EXPECT_EQ(PrimaryWindow::GetInterfaceFontSize(), c.interfaceFont);
    EXPECT_EQ(PrimaryWindow::GetWidth(), 1920);
    EXPECT_EQ(PrimaryWindow::GetHeight(), 1040);
    // The widget height loses its fraction before it is subtracted. At 150 DPI, 195.3125 counts as
    // 195, giving 1040 - 195 - 39 - 62 - 2 * 3 = 738.
    EXPECT_DOUBLE_EQ(PrimaryWindow::GetRenderHeight(),
                     1040 - static_cast<int>(c.widgetHeight) - c.titlebar - c.toolbar - 2 * c.margin);
}

// The rows sit on both sides of each threshold. The DPI is held between 144 and 192, and the scale
// is that DPI / 192. Small form fonts end between 129 and 130; the widget DPI stays 96 up to 149
// and follows the screen from 150. Bar heights are cut to whole pixels: at 168 the scale is 0.875,
// so a title bar of 50 becomes 43.75, then 43.
INSTANTIATE_TEST_SUITE_P(
    ScreenDpi, PrimaryWindowMetricsTest,
    ::testing::Values(
        // screen, dpi, widget dpi, small forms, scale, th, tbh, margin, WH, fonts, interface font
        MetricsCase{96, 144, 96, true, 0.75, 37, 60, 3, 125, 21.0f, 19.5f, 14.0f, 20},
        MetricsCase{120, 144, 96, true, 0.75, 37, 60, 3, 125, 21.0f, 19.5f, 14.0f, 20},
        MetricsCase{129, 144, 96, true, 0.75, 37, 60, 3, 125, 21.0f, 19.5f, 14.0f, 20},
        MetricsCase{130, 144, 96, false, 0.75, 37, 60, 3, 125, 21.0f, 19.5f, 14.0f, 20},
        MetricsCase{144, 144, 96, false, 0.75, 37, 60, 3, 125, 21.0f, 19.5f, 14.0f, 20},
        MetricsCase{149, 149, 96, false, 149.0 / 192, 38, 62, 3, 125, 149.0f * 28 / 192, 149.0f * 26 / 192, 14.0f, 21},
        MetricsCase{150, 150, 150, false, 0.78125, 39, 62, 3, 195.3125, 21.875f, 20.3125f, 21.0f, 21},
        MetricsCase{168, 168, 168, false, 0.875, 43, 70, 4, 218.75, 24.5f, 22.75f, 24.0f, 24},
        MetricsCase{192, 192, 192, false, 1.0, 50, 80, 5, 250, 28.0f, 26.0f, 28.0f, 28},
        MetricsCase{288, 192, 192, false, 1.0, 50, 80, 5, 250, 28.0f, 26.0f, 28.0f, 28}));

TEST_F(PrimaryWindowTest, RenderHeightOfA1040PixelWorkAreaAt192Dpi)
{
    PrimaryWindow::SetDpiForTesting(192, 1920, 1040);
    EXPECT_EQ(PrimaryWindow::GetRenderHeightPixels(), 650);
    EXPECT_DOUBLE_EQ(PrimaryWindow::GetRenderHeight(), 650.0);
}

// Guards against scaling values that are already scaled: a second pass over a title bar of 43
// would give 37 at 168 DPI.
TEST_F(PrimaryWindowTest, StepsGiveTheSameResultWhenRunAgain)
{
    PrimaryWindow::SetDpiForTesting(168);
    PrimaryWindow::SetDpiForTesting(168);
    EXPECT_EQ(PrimaryWindow::GetTitlebarHeight(), 43);
    EXPECT_FLOAT_EQ(PrimaryWindow::GetFontSize(), 24.5f);
    EXPECT_DOUBLE_EQ(PrimaryWindow::GetWidgetHeight(), 218.75);
}

// NaN needs its own case because every ordered comparison with it is false, so a plain clamp would
// let it through. Counting as 96 gives the lower limit of 144, with the widget DPI still 96.
TEST_F(PrimaryWindowTest, UnusableScreenDpiCountsAs96)
{
    for (double dpi : {0.0, -10.0, std::numeric_limits<double>::quiet_NaN()})
    {
        PrimaryWindow::SetPixelScale(dpi);
        EXPECT_DOUBLE_EQ(PrimaryWindow::GetDpi(), 144.0);
        EXPECT_DOUBLE_EQ(PrimaryWindow::GetDpiWidget(), 96.0);
        EXPECT_TRUE(PrimaryWindow::UseSmallFontForForms());
    }
}

struct ConversionCase
{
    double screenDpi;
    double points;
    double pixels;
};

class PrimaryWindowConversionTest : public PrimaryWindowTest, public ::testing::WithParamInterface<ConversionCase>
{
};

// Pixels are points / 72 times the clamped DPI, so 72 points at a 400 DPI screen give 192 pixels,
// not 400. The round trip gets a tolerance since dividing and multiplying may round.
TEST_P(PrimaryWindowConversionTest, PointsAndPixels)
{
    const ConversionCase& c = GetParam();
    PrimaryWindow::SetPixelScale(c.screenDpi);
    EXPECT_DOUBLE_EQ(PrimaryWindow::PointToPixel(c.points), c.pixels);
    EXPECT_DOUBLE_EQ(PrimaryWindow::PixelToPoint(c.pixels), c.points);
    EXPECT_NEAR(PrimaryWindow::PixelToPoint(PrimaryWindow::PointToPixel(c.points)), c.points, 1e-9);
    EXPECT_DOUBLE_EQ(PrimaryWindow::PointToPixelDpi192(c.points), c.points / 72 * 192);
}

INSTANTIATE_TEST_SUITE_P(ScreenDpi, PrimaryWindowConversionTest,
                         ::testing::Values(ConversionCase{96, 72, 144}, ConversionCase{144, 72, 144},
                                           ConversionCase{168, 72, 168}, ConversionCase{192, 72, 192},
                                           ConversionCase{400, 72, 192}, ConversionCase{96, 150, 300},
                                           ConversionCase{192, 7.5, 20}, ConversionCase{144, 0, 0},
                                           ConversionCase{192, -36, -96}));

TEST_F(PrimaryWindowTest, Dpi192ConversionIgnoresTheScreen)
{
    for (double dpi : {96.0, 144.0, 192.0})
    {
        PrimaryWindow::SetPixelScale(dpi);
        EXPECT_DOUBLE_EQ(PrimaryWindow::PointToPixelDpi192(72), 192.0);
    }
}

// The real screen differs between machines, so only limits can be checked here, not exact sizes.
TEST_F(PrimaryWindowTest, ScreenStepsKeepTheClamps)
{
    EXPECT_GT(PrimaryWindow::ReadScreenDpi(), 0.0);
    PrimaryWindow::SetPixelScale();
    PrimaryWindow::SetLayoutMetrics();
    EXPECT_GE(PrimaryWindow::GetDpi(), 144.0);
    EXPECT_LE(PrimaryWindow::GetDpi(), 192.0);
    EXPECT_GT(PrimaryWindow::GetWidth(), 0);
    EXPECT_GT(PrimaryWindow::GetHeight(), 0);
}
}
