// The pie chart's slices, rotation, legend lines, legend bitmap and legend
// quad, and the chart drawn into an off-screen framebuffer.
#include "RenderEngine/RenderTestSupport.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/Data.h"
#include "BaseEngine/Navigation.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/Presentation.h"
#include "BaseEngine/TalvermindColor.h"
#include "ElementEngine/ElementRenderInfo.h"
#include "ElementEngine/StandardLibrary/PieChart.h"
#include "ElementEngine/StandardLibrary/StandardElementLibrary.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "RenderEngine/RenderEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace rendertest;

namespace
{
constexpr double kPi = 3.14159265358979323846;

using Rows = std::vector<std::pair<std::string, double>>;
using State = PieChart::PresentationState;

// The caller owns the result and the tests hand out the raw pointer, so the returned object has to
// stay alive as long as anything uses that pointer.
std::unique_ptr<Data> MakeData(const Rows& rows)
{
    auto data = std::make_unique<Data>(nullptr);
    for (const auto& [name, value] : rows)
        data->AddRow(name, value);
    return data;
}

// Rows are named R0, R1 and so on with one shared value, so a legend text such as "R2 25.00 %"
// shows which row was picked.
Rows Numbered(int count, double value = 1.0)
{
    Rows rows;
    for (int i = 0; i < count; ++i)
        rows.emplace_back("R" + std::to_string(i), value);
    return rows;
}

// A default-constructed state stands for the editor: the legend lists the slices from the first
// on, and the first slice is the one that points right.
State Editor()
{
    return State();
}

// The row is passed on as given, even when negative or beyond the last row, because limiting it to
// the existing slices is the chart's job and is part of what the tests check.
State Stopped(int row)
{
    State state;
    state.IsPresenting = true;
    state.IsStopped = true;
    state.StopDataRowIndex = row;
    return state;
}

// Despite its name, percent is a fraction from 0 to 1: 0.25 means a quarter of the way from the
// first row to the second.
State Transition(int from, int to, double percent)
{
    State state;
    state.IsPresenting = true;
    state.IsStopped = false;
    state.TransitionFromDataRowIndex = from;
    state.TransitionToDataRowIndex = to;
    state.TransitionPercent = percent;
    return state;
}

// The angle of a point seen from the centre, in degrees within (-180, 180].
double DegreesOf(double x, double y, double centerX, double centerY)
{
    return std::atan2(y - centerY, x - centerX) * 180.0 / kPi;
}

// Degrees brought into [0, 360).
double Turned(double degrees)
{
    // std::fmod keeps the sign of its first argument, so -45 stays -45 and needs a full turn added
    // to become 315.
    double turned = std::fmod(degrees, 360.0);
    return turned < 0.0 ? turned + 360.0 : turned;
}

// The library is asked once and the same chart object then serves every test that calls this, so a
// test must not leave changes behind in it.
PieChart& Chart()
{
    static PieChart* chart = dynamic_cast<PieChart*>(StandardElementLibrary::Instance().GetElementByName("Pie chart"));
    return *chart;
}

// ---- Palette and slice values ----

TEST(PieChartDrawingTest, PaletteHasTwelveColoursTwoBrightnessesPerHue)
{
    // Neighbouring palette entries share a hue, so entry i belongs to hues[i / 2]: entries 0 and 1
    // are hue 0.0, entries 2 and 3 are 0.34. The even one of each pair is the darker.
    const double hues[] = {0.0, 0.34, 0.6, 0.17, 0.094, 0.8};
    const std::vector<TalvermindColor> palette = PieChart::CreatePalette();
    ASSERT_EQ(palette.size(), 12u);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        EXPECT_DOUBLE_EQ(palette[i].Hue, hues[i / 2]) << i;
        EXPECT_DOUBLE_EQ(palette[i].Brightness, i % 2 == 0 ? 0.48 : 0.96) << i;
        EXPECT_DOUBLE_EQ(palette[i].Saturation, 1.0) << i;
        EXPECT_EQ(palette[i].A, 255) << i;
    }
    // Hue 0 at full saturation is pure red, so green must be 0, and the brighter partner must have
    // more red. This ties the stored hue and brightness to the RGB channels used for drawing.
    EXPECT_GT(palette[0].R, 0);
    EXPECT_EQ(palette[0].G, 0);
    EXPECT_GT(palette[1].R, palette[0].R);
}

// There are at most twelve slices, one per palette colour. With fifteen rows of 2, the first
// eleven keep their own slice and the twelfth gathers the remaining four rows as 8. Negative and
// not-a-number values count as 0 but still keep their slice, so slice indices go on matching row
// indices.
TEST(PieChartDrawingTest, SliceValuesOnePerRowTheRestInTheLastSlice)
{
    struct Case
    {
        const char* what;
        Rows rows;
        std::vector<double> expected;
    } cases[] = {
        {"two rows", {{"a", 1}, {"b", 3}}, {1, 3}},
        {"twelve rows", Numbered(12), std::vector<double>(12, 1.0)},
        {"fifteen rows", Numbered(15, 2.0), {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 8}},
        {"negative rows count as 0", {{"a", -2}, {"b", 5}, {"c", 0}}, {0, 5, 0}},
        {"all negative", {{"a", -1}, {"b", -3}}, {0, 0}},
        {"not a number", {{"a", std::nan("")}, {"b", 1}}, {0, 1}},
        {"no rows", {}, {}},
    };
    for (const Case& c : cases) {
        const auto data = MakeData(c.rows);
        EXPECT_EQ(PieChart::ComputeSliceValues(data.get()), c.expected) << c.what;
    }
    EXPECT_TRUE(PieChart::ComputeSliceValues(nullptr).empty());
}

// ---- Current rows and rotation ----

TEST(PieChartDrawingTest, PresentationRowsAreLimitedToTheSlices)
{
    // Row indices are held within 0 and sliceCount - 1, so rows 7 and 9 of four slices both become
    // 3. A transition with one negative end drops both ends to 0: from -1 to 3 gives 0 and 0, not
    // 0 and 3. The fields that do not belong to the current mode stay 0.
    struct Case
    {
        State state;
        int sliceCount;
        int stop, from, to;
    } cases[] = {
        {Stopped(2), 4, 2, 0, 0},
        {Stopped(-3), 4, 0, 0, 0},
        {Stopped(9), 4, 3, 0, 0},
        {Transition(1, 2, 0.5), 4, 0, 1, 2},
        {Transition(7, 9, 0.5), 4, 0, 3, 3},
        {Transition(-1, 3, 0.5), 4, 0, 0, 0},  // a negative from resets both
        {Transition(2, -1, 0.5), 4, 0, 0, 0},  // a negative to resets both
        {Transition(5, 1, 0.5), 3, 0, 2, 1},
        {Stopped(4), 0, 0, 0, 0},              // no slices: nothing to point at
    };
    for (const Case& c : cases) {
        const PieChart::CurrentRows rows = PieChart::ComputeCurrentRows(c.state, c.sliceCount);
        EXPECT_EQ(rows.Stop, c.stop) << c.state.StopDataRowIndex << " of " << c.sliceCount;
        EXPECT_EQ(rows.From, c.from) << c.state.TransitionFromDataRowIndex << " of " << c.sliceCount;
        EXPECT_EQ(rows.To, c.to) << c.state.TransitionToDataRowIndex << " of " << c.sliceCount;
    }
}

// The rotation is measured in the units of the slice values, not in degrees: the sum of the slices
// before the shown one plus half of its own. For {1, 3, 2}, row 2 has its middle at 1 + 3 + 1 = 5
// and row 0 at 0.5, so a quarter of the way back from 2 to 0 is 3.875.
TEST(PieChartDrawingTest, RotationValueIsTheMiddleOfTheShownSlice)
{
    struct Case
    {
        const char* what;
        std::vector<double> slices;
        State state;
        double expected;
    } cases[] = {
        {"editor: the first slice", {1, 3}, Editor(), 0.5},
        {"stopped on row 2", {1, 1, 1, 1}, Stopped(2), 2.5},
        {"stopped beyond the last row", {1, 1, 1, 1}, Stopped(10), 3.5},
        {"stopped before the first row", {2, 1}, Stopped(-1), 1.0},
        {"transition halfway", {1, 3}, Transition(0, 1, 0.5), (0.5 + 2.5) / 2.0},
        {"transition at its start", {1, 3}, Transition(0, 1, 0.0), 0.5},
        {"transition backwards", {1, 3, 2}, Transition(2, 0, 0.25), 5.0 + (0.5 - 5.0) * 0.25},
        {"transition within one row", {1, 3}, Transition(1, 1, 0.7), 2.5},
        {"no slices", {}, Stopped(0), 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PieChart::ComputeRotationValue(c.slices, c.state), c.expected) << c.what;
}

// ---- Slice polygons ----

struct SliceAngles
{
    double start, end; // degrees of the first and last arc point, in [0, 360)
    int steps;         // arc points minus one
};

// An arc gets one step per 2.5 degrees, rounded down, with a minimum of one. In 2D, 90 degrees
// gives 36 steps. In 3D the two gaps leave 356 degrees, so the quarter slice covers 89 degrees and
// gets 35 steps, from -44.5 to 44.5; the next one starts 2 degrees later at 46.5 and runs 267
// degrees to 313.5.
TEST(PieChartDrawingTest, SliceAnglesAndStepsForSeveralDataSets)
{
    struct Case
    {
        const char* what;
        std::vector<double> slices;
        State state;
        bool is2d;
        std::vector<SliceAngles> expected;
    } cases[] = {
        // The first slice is centred on the +x direction.
        {"one and three, 2D", {1, 3}, Editor(), true, {{315, 45, 36}, {45, 315, 108}}},
        // 356 degrees shared out, a 2-degree gap after each slice.
        {"one and three, 3D", {1, 3}, Editor(), false, {{315.5, 44.5, 35}, {46.5, 313.5, 106}}},
        {"two halves", {1, 1}, Editor(), true, {{270, 90, 72}, {90, 270, 72}}},
        {"a tiny slice still gets one step", {1e-9, 1}, Editor(), true, {{0, 0, 1}, {0, 360, 143}}},
        {"a zero slice between two", {1, 0, 1}, Editor(), true, {{270, 90, 72}, {90, 90, 1}, {90, 270, 72}}},
        // Stopped on row 2 of four: its middle points right.
        {"stopped on row 2", {1, 1, 1, 1}, Stopped(2), true,
         {{135, 225, 36}, {225, 315, 36}, {315, 45, 36}, {45, 135, 36}}},
        {"halfway from row 0 to row 1", {1, 1}, Transition(0, 1, 0.5), true, {{180, 0, 72}, {0, 180, 72}}},
    };
    // An off-origin centre with different x and y exposes a polygon that ignores the centre or
    // mixes up its coordinates.
    const double centerX = 10.0;
    const double centerY = -4.0;
    const double radius = 50.0;
    for (const Case& c : cases) {
        const std::vector<Polygon> polygons =
            PieChart::ComputeSlicePolygons(c.slices, centerX, centerY, radius,
                                           PieChart::ComputeRotationValue(c.slices, c.state), c.is2d);
        ASSERT_EQ(polygons.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < polygons.size(); ++i) {
            const Polygon& p = polygons[i];
            // Six values are the centre and two arc points, the least a slice can have. The test
            // stops here on fewer because the reads below index into the polygon.
            ASSERT_GE(p.size(), 6u) << c.what << " slice " << i;
            EXPECT_DOUBLE_EQ(p[0], centerX);
            EXPECT_DOUBLE_EQ(p[1], centerY);
            // Half the value count is the number of points. Taking away the centre leaves the arc
            // points, and one less than that is the number of steps.
            EXPECT_EQ(static_cast<int>(p.size() / 2) - 2, c.expected[i].steps) << c.what << " slice " << i;
            for (std::size_t k = 2; k + 1 < p.size(); k += 2)
                EXPECT_NEAR(std::hypot(p[k] - centerX, p[k + 1] - centerY), radius, 1e-9);
            const double start = Turned(DegreesOf(p[2], p[3], centerX, centerY));
            const double end = Turned(DegreesOf(p[p.size() - 2], p.back(), centerX, centerY));
            // Angles are compared around the circle, since a plain difference would put
            // 359.9999999 and 0 a full turn apart. Adding 180 before the wrap and removing it
            // afterwards turns the difference into a signed one near 0. It also lets an expected
            // end of 360 match a measured 0.
            const auto near = [](double a, double b) { return std::fabs(Turned(a - b + 180.0) - 180.0) < 1e-6; };
            EXPECT_TRUE(near(start, c.expected[i].start)) << c.what << " slice " << i << " starts at " << start;
            EXPECT_TRUE(near(end, c.expected[i].end)) << c.what << " slice " << i << " ends at " << end;
        }
    }
}

// With a total of 0 there is nothing to divide the circle by, so both the 2D and the 3D form
// return an empty list instead of degenerate slices.
TEST(PieChartDrawingTest, SlicesThatAddUpToNothingGiveNoPolygons)
{
    const std::vector<std::vector<double>> cases = {{}, {0}, {0, 0, 0}};
    for (const auto& slices : cases) {
        const double rotation = PieChart::ComputeRotationValue(slices, Editor());
        EXPECT_TRUE(PieChart::ComputeSlicePolygons(slices, 0, 0, 10, rotation, true).empty());
        EXPECT_TRUE(PieChart::ComputeSlicePolygons(slices, 0, 0, 10, rotation, false).empty());
    }
}

// ---- Legend lines ----

struct ExpectedLine
{
    int slice;
    double x, y;
    std::string text;
    bool isSmallFont;
};

// Editor lines start at (20, 20) and follow each other 50 apart; presenting lines start at (40, 0)
// with the same spacing. Both are multiplied by the pixel scale, so the second editor line at
// scale 2 is at (40, 140). Percentages are shares of the non-negative total, and a total of 0
// gives 0.00 rather than a division by zero. The smaller font starts at 20 bytes, counted over the
// whole text including the percentage.
TEST(PieChartDrawingTest, LegendLinesListTheShownRowsWithTheirPercentages)
{
    struct Case
    {
        const char* what;
        Rows rows;
        State state;
        double pixelScale;
        std::vector<ExpectedLine> expected;
    } cases[] = {
        {"editor", {{"Apples", 1}, {"Pears", 2}}, Editor(), 1.0,
         {{0, 20, 20, "Apples 33.33 %", false}, {1, 20, 70, "Pears 66.67 %", false}}},
        {"editor at scale 2", {{"a", 1}, {"b", 3}}, Editor(), 2.0,
         {{0, 40, 40, "a 25.00 %", false}, {1, 40, 140, "b 75.00 %", false}}},
        {"stopped on row 2", Numbered(4), Stopped(2), 1.0, {{2, 40, 0, "R2 25.00 %", false}}},
        {"stopped beyond the rows", Numbered(4), Stopped(8), 1.5, {{3, 60, 0, "R3 25.00 %", false}}},
        {"transition", {{"a", 1}, {"b", 3}}, Transition(0, 1, 0.5), 1.0,
         {{0, 40, 0, "a 25.00 %", false}, {1, 40, 50, "b 75.00 %", false}}},
        {"transition within a row", {{"a", 1}, {"b", 3}}, Transition(1, 1, 0.5), 1.0,
         {{1, 40, 0, "b 75.00 %", false}}},
        // 19 bytes and 20 bytes.
        {"font by length", {{"abcdefghijk", 1}, {"abcdefghijkl", 1}}, Editor(), 1.0,
         {{0, 20, 20, "abcdefghijk 50.00 %", false}, {1, 20, 70, "abcdefghijkl 50.00 %", true}}},
        {"font by length, short", {{"abcdefghijk", 1}, {"abcdefghijkl", 0}}, Editor(), 1.0,
         {{0, 20, 20, "abcdefghijk 100.00 %", true}, {1, 20, 70, "abcdefghijkl 0.00 %", false}}},
        {"bytes, not characters", {{"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 1}}, Editor(), 1.0,
         {{0, 20, 20, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 100.00 %", true}}},
        {"values adding up to 0", {{"a", 0}, {"b", 0}}, Editor(), 1.0,
         {{0, 20, 20, "a 0.00 %", false}, {1, 20, 70, "b 0.00 %", false}}},
        {"negative values", {{"a", -4}, {"b", -1}}, Stopped(1), 1.0, {{1, 40, 0, "b 0.00 %", false}}},
        {"a negative row among others", {{"a", -4}, {"b", 1}, {"c", 3}}, Editor(), 1.0,
         {{0, 20, 20, "a 0.00 %", false}, {1, 20, 70, "b 25.00 %", false}, {2, 20, 120, "c 75.00 %", false}}},
        {"no rows", {}, Editor(), 1.0, {}},
        {"no rows while presenting", {}, Stopped(3), 1.0, {}},
    };
    for (const Case& c : cases) {
        const auto data = MakeData(c.rows);
        const std::vector<PieChart::LegendLine> lines = PieChart::ComputeLegendLines(data.get(), c.state, c.pixelScale);
        // The loop indexes both lists by the same i, so a difference in length has to end the test
        // here.
        ASSERT_EQ(lines.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].SliceIndex, c.expected[i].slice) << c.what << " line " << i;
            EXPECT_DOUBLE_EQ(lines[i].X, c.expected[i].x) << c.what << " line " << i;
            EXPECT_DOUBLE_EQ(lines[i].Y, c.expected[i].y) << c.what << " line " << i;
            EXPECT_EQ(lines[i].Text, c.expected[i].text) << c.what << " line " << i;
            EXPECT_EQ(lines[i].IsSmallFont, c.expected[i].isSmallFont) << c.what << " line " << i;
        }
    }
    EXPECT_TRUE(PieChart::ComputeLegendLines(nullptr, Editor(), 1.0).empty());
}

// Thirteen rows of 1 fill twelve slices, the last holding two rows: 1/13 is 7.69 % and 2/13 is
// 15.38 %. Stopping on row 12 is limited to slice 11, so the shown line is the gathered one and
// not a line of its own for R12.
TEST(PieChartDrawingTest, RowsBeyondTheColoursAreListedAsOther)
{
    const auto thirteen = MakeData(Numbered(13));
    const auto lines = PieChart::ComputeLegendLines(thirteen.get(), Editor(), 1.0);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[10].Text, "R10 7.69 %");
    EXPECT_EQ(lines[11].Text, "Other 15.38 %");
    const auto stopped = PieChart::ComputeLegendLines(thirteen.get(), Stopped(12), 1.0);
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0].Text, "Other 15.38 %");

    // Exactly as many rows as colours: the last row keeps its name.
    const auto twelve = MakeData(Numbered(12));
    EXPECT_EQ(PieChart::ComputeLegendLines(twelve.get(), Editor(), 1.0).back().Text, "R11 8.33 %");
}

// ---- Legend quad ----

TEST(PieChartDrawingTest, LegendQuadOnlyWhenThereIsRoomBesideTheDisc)
{
    // The disc takes a square of the element's height, and the quad starts 5 scaled pixels to its
    // right: 10 + 100 + 5 = 115. It hangs from the top edge, as y grows upwards, and ends at the
    // element's or the texture's limit, whichever comes first. A 64 x 128 texture beside a disc of
    // 300 therefore reaches right to 364 and down to 300 - 128 = 172. The width must exceed the
    // height by more than 10 scaled pixels, otherwise the polygon is empty.
    struct Case
    {
        const char* what;
        double x, y, width, height;
        int textureWidth, textureHeight;
        bool isPresenting;
        double pixelScale;
        Polygon expected;
    } cases[] = {
        {"editor", 10, 20, 300, 100, 512, 512, false, 1, {115, 20, 310, 20, 310, 120, 115, 120}},
        {"presenting: lowered by the offset", 10, 20, 300, 100, 512, 512, true, 1, {115, 20, 310, 20, 310, 110, 115, 110}},
        {"a small texture ends the quad", 0, 0, 500, 300, 64, 128, false, 1, {305, 172, 364, 172, 364, 300, 305, 300}},
        {"presenting, small texture", 0, 0, 500, 300, 64, 128, true, 1, {305, 62, 364, 62, 364, 190, 305, 190}},
        {"scale 2", 0, 0, 300, 100, 512, 512, false, 2, {110, 0, 300, 0, 300, 100, 110, 100}},
        {"square element", 0, 0, 100, 100, 512, 512, false, 1, {}},
        {"taller than wide", 0, 0, 100, 300, 512, 512, false, 1, {}},
        {"exactly 10 wider", 0, 0, 110, 100, 512, 512, false, 1, {}},
        {"just over 10 wider", 0, 0, 110.5, 100, 512, 512, false, 1, {105, 0, 110.5, 0, 110.5, 100, 105, 100}},
        {"10 wider at scale 2 is not enough", 0, 0, 115, 100, 512, 512, false, 2, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PieChart::ComputeLegendQuad(c.x, c.y, c.width, c.height, c.textureWidth, c.textureHeight,
                                              c.isPresenting, c.pixelScale),
                  c.expected)
            << c.what;
}

// ---- Legend bitmap ----

class PieChartLegendBitmapTest : public ::testing::Test
{
protected:
    // At this DPI the pixel scale is 1.0, so the pixel positions in these tests can be written
    // unscaled.
    void SetUp() override { PrimaryWindow::SetDpiForTesting(192.0); }

    // The bounding box of the pixels that are not transparent, in a rectangle.
    static QRect Drawn(const QImage& image, const QRect& area)
    {
        // The box starts null, and uniting a null QRect with a pixel gives just that pixel. An
        // area without drawn pixels thus returns an empty box, which the tests use to mean that
        // nothing was drawn.
        QRect box;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
};

TEST_F(PieChartLegendBitmapTest, ColourSquaresAndWhiteTextOnTransparent)
{
    ASSERT_DOUBLE_EQ(PrimaryWindow::GetPixelScale(), 1.0);
    const auto data = MakeData({{"Apples", 1}, {"Pears", 3}});
    const QImage legend = PieChart::CreateLegendBitmap(512, 256, data.get(), Editor());
    ASSERT_EQ(legend.size(), QSize(512, 256));
    EXPECT_EQ(legend.format(), QImage::Format_ARGB32);

    const std::vector<TalvermindColor> palette = PieChart::CreatePalette();
    for (int k = 0; k < 2; ++k) {
        // The squares fill (20, 20 + 50k) to (59, 59 + 50k) exactly.
        const QRect square(20, 20 + 50 * k, 40, 40);
        // The searched area is 5 pixels wider on each side than the square, so a square that is
        // too large or shifted changes the found box.
        EXPECT_EQ(Drawn(legend, square.adjusted(-5, -5, 5, 5)), square) << k;
        const QRgb inside = legend.pixel(square.center());
        EXPECT_EQ(qRed(inside), palette[k].R) << k;
        EXPECT_EQ(qGreen(inside), palette[k].G) << k;
        EXPECT_EQ(qBlue(inside), palette[k].B) << k;
        EXPECT_EQ(qAlpha(inside), 255) << k;

        // The text starts beside the square, white.
        const QRect text = Drawn(legend, QRect(62, 20 + 50 * k, 300, 45));
        ASSERT_FALSE(text.isEmpty()) << k;
        EXPECT_GE(text.left(), 70) << k;
        EXPECT_GE(text.top(), 25) << k;
        // The smallest channel says how white a pixel is, and the largest such value over the
        // opaque pixels is kept. Reaching 255 needs at least one pure white pixel. Partly
        // transparent edge pixels are skipped, as their colour says little about the text colour.
        int whitest = 0;
        for (int y = text.top(); y <= text.bottom(); ++y)
            for (int x = text.left(); x <= text.right(); ++x) {
                const QRgb pixel = legend.pixel(x, y);
                if (qAlpha(pixel) == 255)
                    whitest = std::max(whitest, std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)}));
            }
        EXPECT_EQ(whitest, 255) << k;
    }
    // Nothing below the two lines, nor left of the squares.
    EXPECT_TRUE(Drawn(legend, QRect(0, 120, 512, 136)).isEmpty());
    EXPECT_TRUE(Drawn(legend, QRect(0, 0, 20, 256)).isEmpty());
}

TEST_F(PieChartLegendBitmapTest, LongTextsUseTheSmallerFont)
{
    // 19 bytes, then 20 bytes, of the same letters.
    const auto data = MakeData({{"HHHHHHHHHHH", 1}, {"HHHHHHHHHHHH", 1}});
    // The second name has one letter more, yet its line must come out both lower and narrower.
    // Twelve letters plus " 50.00 %" make 20 bytes, just enough for the smaller font. Using the
    // same letters keeps the two heights comparable.
    const QImage legend = PieChart::CreateLegendBitmap(512, 256, data.get(), Editor());
    const QRect normal = Drawn(legend, QRect(62, 20, 450, 45));
    const QRect small = Drawn(legend, QRect(62, 70, 450, 45));
    ASSERT_FALSE(normal.isEmpty());
    ASSERT_FALSE(small.isEmpty());
    EXPECT_LT(small.height(), normal.height() * 0.8);
    EXPECT_LT(small.width(), normal.width());
}

// A stopped presentation lists one line, so the drawn pixels must begin exactly at the square's
// corner (40, 0) and end above 50, where a second line would start. Pixel (60, 20) is the middle
// of that 40-pixel square and has to show the colour of slice 2, not that of the first palette
// entry.
TEST_F(PieChartLegendBitmapTest, PresentingShowsTheStopRowAtTheTopEdge)
{
    const auto data = MakeData(Numbered(4));
    const QImage legend = PieChart::CreateLegendBitmap(512, 512, data.get(), Stopped(2));
    const QRect drawn = Drawn(legend, legend.rect());
    EXPECT_EQ(drawn.topLeft(), QPoint(40, 0));
    EXPECT_LT(drawn.bottom(), 50);
    const QRgb square = legend.pixel(60, 20);
    const TalvermindColor color = PieChart::CreatePalette()[2];
    EXPECT_EQ(QColor(square), QColor(color.R, color.G, color.B));
}

TEST_F(PieChartLegendBitmapTest, NothingToListGivesATransparentBitmapOfTheSize)
{
    // The rows are missing in each case while the state varies, including a transition whose
    // indices are out of range. None of these may lead to a lookup in an empty list, and the
    // bitmap must still have the requested size.
    const auto empty = MakeData({});
    const struct Case
    {
        const char* what;
        const Data* data;
        State state;
    } cases[] = {
        {"no source", nullptr, Editor()},
        {"no rows", empty.get(), Editor()},
        {"no rows while presenting", empty.get(), Stopped(1)},
        {"no rows during a transition", empty.get(), Transition(-2, 5, 0.3)},
    };
    for (const Case& c : cases) {
        const QImage legend = PieChart::CreateLegendBitmap(128, 64, c.data, c.state);
        EXPECT_EQ(legend.size(), QSize(128, 64)) << c.what;
        EXPECT_TRUE(Drawn(legend, legend.rect()).isEmpty()) << c.what;
    }
}

TEST_F(PieChartLegendBitmapTest, DataTextureHasTheElementsTextureSize)
{
    // Declared before the element so that it is destroyed after it, since the element is given a
    // raw pointer.
    const auto data = MakeData({{"a", 0}, {"b", 0}});
    PieChart& chart = Chart();
    PageElement element(&chart, 0, 0, 300, 100, std::make_unique<PageElementFormat>(), "", nullptr, true);
    element.SetData(data.get());
    const QImage legend = chart.CreateDataTexture(&element);
    EXPECT_EQ(legend.size(), QSize(element.GetTextTextureWidth(), element.GetTextTextureHeight()));
    // Values adding up to 0 still list their rows.
    EXPECT_FALSE(Drawn(legend, QRect(0, 0, 200, 130)).isEmpty());
    // Without an element there is no size to take, so the result is a null image rather than a
    // transparent one.
    EXPECT_TRUE(chart.CreateDataTexture(nullptr).isNull());
}

// Frames of a presentation go nowhere.
class NoOutput : public PresentationOutput
{
public:
    void RenderScreen(Page*, bool) override {}
    std::unique_ptr<std::uint8_t[]> RenderVideoFrame(Page*, bool, int, int, bool, std::unique_ptr<std::uint8_t[]>) override { return nullptr; }
    void RenderVrFace(Page*, bool, int, int, std::uint8_t*, int, int, PresentationVrFaces&) override {}
};

// Here the chart finds the shown row itself, through the presentation that InteractionEngine knows
// about, instead of being handed a state. The reported state keeps the step's row as it was set,
// even 7 or -1; the limiting to slices 3 and 0 becomes visible only in the drawn legend.
TEST_F(PieChartLegendBitmapTest, PlayingPresentationChoosesTheShownRow)
{
    struct Case
    {
        int dataRowIndex;
        int shownSlice;
    } cases[] = {{2, 2}, {7, 3}, {-1, 0}};
    for (const Case& c : cases) {
        Book book;
        Page* page = book.AddPage(std::make_unique<Page>(&book));
        const auto data = MakeData(Numbered(4));
        PageElement element(&Chart(), 0, 0, 300, 100, std::make_unique<PageElementFormat>(), "", page, true);
        element.SetData(data.get());
        NoOutput output;
        Presentation presentation;
        presentation.SetOutput(&output);
        presentation.SetIsAutoNavigation(true);
        auto step = std::make_unique<Navigation>(&book);
        step->SetDataRowIndex(c.dataRowIndex);
        step->SetPageElements({&element});
        presentation.AddNavigation(std::move(step));
        // The presentation is set running and then stopped, which leaves it standing on the step
        // added above with that step's data row as the stop row.
        presentation.SetIsStopped(false);
        presentation.SetIsStopped(true);

        // From here until the matching call below, the chart behaves as presenting for anyone who
        // asks. The state, legend and offset are therefore fetched in between and checked
        // afterwards, so the presentation is unregistered before it goes out of scope.
        InteractionEngine::SetIsVideoRendering(true, &presentation, nullptr);
        const State state = PieChart::GetPresentationState();
        const QImage legend = Chart().CreateDataTexture(&element);
        const double offsetY = Chart().GetTextTextureOffsetY(300, 100);
        InteractionEngine::SetIsVideoRendering(false, nullptr, nullptr);

        EXPECT_TRUE(state.IsPresenting);
        EXPECT_TRUE(state.IsStopped);
        EXPECT_EQ(state.StopDataRowIndex, c.dataRowIndex);
        EXPECT_DOUBLE_EQ(offsetY, 10.0);
        const QRect drawn = Drawn(legend, legend.rect());
        EXPECT_EQ(drawn.topLeft(), QPoint(40, 0)) << c.dataRowIndex;
        EXPECT_LT(drawn.bottom(), 50) << c.dataRowIndex;
        const TalvermindColor color = PieChart::CreatePalette()[static_cast<std::size_t>(c.shownSlice)];
        EXPECT_EQ(QColor(legend.pixel(60, 20)), QColor(color.R, color.G, color.B)) << c.dataRowIndex;
    }
    // With the presentation unregistered, the chart must report the editor again and the legend
    // offset must fall back from 10 to 0.
    EXPECT_FALSE(PieChart::GetPresentationState().IsPresenting);
    EXPECT_DOUBLE_EQ(Chart().GetTextTextureOffsetY(300, 100), 0.0);
}

// ---- Drawing ----

// The editor's frame on a 200 x 200 framebuffer, page pixels one to one on
// black; chart elements get their textures.
class PieChartRenderTest : public RenderFixture
{
protected:
    void TearDown() override
    {
        // Some tests point this global at an ElementRenderInfo on their own stack, which no longer
        // exists once the test body has returned.
        RenderEngine::TheElementRenderInfo = nullptr;
        RenderFixture::TearDown();
        // Cleared after the base class has torn down, because chart elements were given raw
        // pointers into this list.
        data_.clear();
    }

    // A null rows pointer leaves the chart without a data source, which differs from an empty
    // list: that one gives it a source with no rows.
    PageElement* AddChart(double x, double y, double width, double height, const Rows* rows)
    {
        PageElement* element = AddElement("Pie chart", x, y, width, height, TalvermindColor(0.6, 0.5, 0.5, 255));
        if (rows) {
            data_.push_back(MakeData(*rows));
            element->SetData(data_.back().get());
        }
        return element;
    }

    void RenderPage() { Render(kBlack); }

    // Owns the charts' data. Each Data sits behind its own pointer, so growing the vector does not
    // move the objects the elements were given.
    std::vector<std::unique_ptr<Data>> data_;
};

// The 200 x 100 element has its disc in the left square and the legend to the right. Framebuffer y
// grows upwards while texture y grows downwards, so the first square's middle at texture (40, 40)
// is read at (140, 60). Pixel (3, 97) lies in the disc's square but about 66 from the centre,
// outside the radius of 50, and must keep the background.
TEST_F(PieChartRenderTest, SlicesLegendAndRadiusLinesIn2d)
{
    ASSERT_DOUBLE_EQ(PrimaryWindow::GetPixelScale(), 1.0);
    const Rows rows = {{"a", 1}, {"b", 3}};
    PageElement* element = AddChart(0, 0, 200, 100, &rows);
    ASSERT_NE(element->TextTexture, 0u);
    RenderPage();
    const std::vector<TalvermindColor> palette = PieChart::CreatePalette();
    // The disc's centre is (50, 50) with radius 50; slice 0 spans -45 to 45 degrees.
    EXPECT_TRUE(Near(ReadPixel(80, 50), ColorOf(palette[0]))) << ReadPixel(80, 50);
    EXPECT_TRUE(Near(ReadPixel(20, 50), ColorOf(palette[1]))) << ReadPixel(20, 50);
    EXPECT_TRUE(Near(ReadPixel(50, 80), ColorOf(palette[1]))) << ReadPixel(50, 80);
    EXPECT_TRUE(Near(ReadPixel(3, 97), kBlack)) << ReadPixel(3, 97);
    // A white radius line at 45 degrees.
    EXPECT_TRUE(Near(ReadPixel(75, 75), kWhite, 60)) << ReadPixel(75, 75);
    // The legend's first square: texture (20..59, 20..59) from the top-left
    // corner of the texture at (100, 100).
    EXPECT_TRUE(Near(ReadPixel(140, 60), ColorOf(palette[0]))) << ReadPixel(140, 60);
    // The second square lies 50 lower, so its middle is at 100 - 90 = 10.
    EXPECT_TRUE(Near(ReadPixel(140, 10), ColorOf(palette[1]))) << ReadPixel(140, 10);
    // This spot is left of the first square, where the legend texture is transparent and the black
    // page has to show through.
    EXPECT_TRUE(Near(ReadPixel(110, 90), kBlack)) << ReadPixel(110, 90);
}

// The texture's pixels as an ARGB32 image (blue, green, red, alpha in memory).
QImage TexturePixels(unsigned int texture, int width, int height)
{
    QImage pixels(width, height, QImage::Format_ARGB32);
    glBindTexture(GL_TEXTURE_2D, texture);
    // ARGB32 rows take four bytes per pixel, so a pack alignment of 4 adds no padding and the rows
    // land exactly where QImage expects them.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // The whole of level 0 is written, whatever size the image has, so width and height must be
    // the texture's real size or the copy would run past the image's memory.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.bits());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

// A late texture refresh and a presentation step differ on purpose: PrepareTexture fills a stale
// texture with the editor's legend even while a presentation is active, whereas DrawTextureNow
// uses the current presentation state. Two reference bitmaps are made on the CPU, one before and
// one during the presentation, and the texture is read back after each call.
TEST_F(PieChartRenderTest, ALegendDrawnWhenFirstShownIsTheEditorsAndAPresentationStepDrawsItsOwn)
{
    const Rows rows = Numbered(4);
    PageElement* element = AddChart(0, 0, 200, 100, &rows);
    ASSERT_NE(element->TextTexture, 0u);
    EXPECT_TRUE(element->IsTextureStale()) << "a new chart's legend waits until it is shown";
    const QImage editorLegend = PieChart::CreateLegendBitmap(element->GetTextTextureWidth(),
                                                             element->GetTextTextureHeight(), element->GetData(), State());

    // First shown while a presentation stops on row 2: still the editor's legend.
    Presentation presentation;
    auto step = std::make_unique<Navigation>(book_.get());
    step->SetDataRowIndex(2);
    step->SetPageElements({element});
    presentation.AddNavigation(std::move(step));
    presentation.SetIsStopped(false);
    presentation.SetIsStopped(true);
    // Marked as a document's chart is when it is read.
    element->SetData(element->GetData());
    // PrepareTexture is expected to draw because the texture is stale, so the test cannot go on if
    // setting the data again did not mark it.
    ASSERT_TRUE(element->IsTextureStale());
    InteractionEngine::SetIsVideoRendering(true, &presentation, nullptr);
    // Made while the presentation is registered, so it follows the stop on row 2, unlike the
    // editor legend above, which was built from a default state.
    const QImage presentingLegend = Chart().CreateDataTexture(element);
    element->PrepareTexture();
    EXPECT_FALSE(element->IsTextureStale());
    const QImage late =
        TexturePixels(element->TextTexture, element->GetTextTextureWidth(), element->GetTextTextureHeight());
    // The presentation's step draws its own legend at once.
    element->DrawTextureNow();
    const QImage stepped =
        TexturePixels(element->TextTexture, element->GetTextTextureWidth(), element->GetTextTextureHeight());
    InteractionEngine::SetIsVideoRendering(false, nullptr, nullptr);

    // If the two references were equal, the comparisons below could not tell which legend was
    // drawn.
    ASSERT_NE(editorLegend, presentingLegend);
    // QImage equality also depends on the format, so the reference is brought to the one the
    // texture was read into.
    EXPECT_EQ(late, editorLegend.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(stepped, presentingLegend.convertToFormat(QImage::Format_ARGB32));
}

// A disc is drawn even when there are no slices, in white. Rows adding up to 0 still have a legend
// with the first palette colour at (140, 60), while a chart without rows leaves that pixel free of
// it.
TEST_F(PieChartRenderTest, WhiteDiscForNoSourceNoRowsAndValuesAddingUpToNothing)
{
    const Rows none;
    const Rows zero = {{"a", 0}, {"b", 0}};
    const Rows negative = {{"a", -1}, {"b", -2}};
    const struct Case
    {
        const char* what;
        const Rows* rows;
        bool hasLegend;
    } cases[] = {
        {"no source", nullptr, false},
        {"no rows", &none, false},
        {"values adding up to 0", &zero, true},
        {"negative values", &negative, true},
    };
    const TalvermindColor firstColour = PieChart::CreatePalette()[0];
    for (const Case& c : cases) {
        // Takes away the previous case's chart so that its disc or legend cannot show up in the
        // next reading. Its data stays in data_ until the test is torn down.
        page_->PageElements.clear();
        AddChart(0, 0, 200, 100, c.rows);
        RenderPage();
        EXPECT_TRUE(Near(ReadPixel(50, 50), kWhite)) << c.what;
        EXPECT_TRUE(Near(ReadPixel(80, 50), kWhite)) << c.what;
        EXPECT_TRUE(Near(ReadPixel(3, 97), kBlack)) << c.what;
        // The comparison's result is checked against hasLegend, so the same line proves the
        // legend's presence in two cases and its absence in the other two.
        EXPECT_EQ(Near(ReadPixel(140, 60), ColorOf(firstColour)), c.hasLegend) << c.what << ReadPixel(140, 60);
    }
}

TEST_F(PieChartRenderTest, SquareChartDrawsNoLegendQuad)
{
    const Rows rows = {{"a", 1}, {"b", 3}};
    AddChart(0, 0, 100, 100, &rows);
    RenderPage();
    EXPECT_TRUE(Near(ReadPixel(80, 50), ColorOf(PieChart::CreatePalette()[0])));
    // Samples every seventh pixel right of the chart, which ends at x = 100, over the full height
    // of the framebuffer. Stopping at the first bad pixel avoids a flood of messages.
    for (int x = 101; x < kSize; x += 7)
        for (int y = 0; y < kSize; y += 7)
            ASSERT_TRUE(Near(ReadPixel(x, y), kBlack)) << x << ", " << y << ReadPixel(x, y);
}

TEST_F(PieChartRenderTest, ShownRowPointsRightWhilePresenting)
{
    const Rows rows = Numbered(4);
    PageElement* element = AddChart(0, 0, 100, 100, &rows);
    ElementRenderInfo info;
    info.Width = 100;
    info.Height = 100;
    info.Background = element->GetFormat()->Background.get();
    info.ThePageElement = element;
    // RenderChart is called directly so that the test can pass the stopped state as an argument;
    // no presentation has to be registered. The global is set to the same info that the call
    // receives, and TearDown resets it.
    RenderEngine::TheElementRenderInfo = &info;
    RenderEngine::RenderPage(nullptr, 0.0, kSize, 0.0, kSize, context_.get(), false, 0.0f, 0.0f, 0.0f, 1.0f);
    const Polygon outline = Chart().RenderChart(&info, Stopped(2));
    glFinish();
    EXPECT_EQ(outline, Chart().GetBoundaryPolygon(0, 0, 100, 100));
    const std::vector<TalvermindColor> palette = PieChart::CreatePalette();
    // Four equal slices cover 90 degrees each and follow each other counter-clockwise. With the
    // middle of row 2 turned to the right, row 3 is at the top, row 0 on the left and row 1 at the
    // bottom.
    EXPECT_TRUE(Near(ReadPixel(85, 50), ColorOf(palette[2]))) << ReadPixel(85, 50);
    EXPECT_TRUE(Near(ReadPixel(50, 85), ColorOf(palette[3]))) << ReadPixel(50, 85);
    EXPECT_TRUE(Near(ReadPixel(15, 50), ColorOf(palette[0]))) << ReadPixel(15, 50);
    EXPECT_TRUE(Near(ReadPixel(50, 15), ColorOf(palette[1]))) << ReadPixel(50, 15);
}

TEST_F(PieChartRenderTest, SpacedSlicesAndLegendIn3d)
{
    const Rows rows = {{"a", 1}, {"b", 3}};
    PageElement* element = AddChart(0, 0, 200, 100, &rows);
    element->X3d = 0.0;
    element->Y3d = 100.0;
    element->Z3d = 100.0;
    // Look at the scene's y-z plane: scene y to the right, scene z up, one
    // pixel per unit; page point (x, y) of the element lands at (x, y + 50).
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The depth range is far wider than the scene, so the element's scene x cannot push it outside
    // the view.
    glOrtho(0.0, kSize, 0.0, kSize, -10000.0, 10000.0);
    glMatrixMode(GL_MODELVIEW);
    // OpenGL reads this array column by column: the first column sends scene x to depth, the
    // second sends scene y to screen x, and the third sends scene z to screen y.
    const GLdouble yzx[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    glLoadMatrixd(yzx);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    ElementRenderInfo info;
    info.Width = 200;
    info.Height = 100;
    info.Background = element->GetFormat()->Background.get();
    info.ThePageElement = element;
    // Selects the spaced slices, which the other render tests do not use. The disc's page centre
    // (50, 50) appears at (50, 100) in this view.
    info.Is2d = false;
    RenderEngine::TheElementRenderInfo = &info;
    Chart().RenderChart(&info, Editor());
    glFinish();
    glLoadIdentity();

    const std::vector<TalvermindColor> palette = PieChart::CreatePalette();
    EXPECT_TRUE(Near(ReadPixel(80, 100), ColorOf(palette[0]))) << ReadPixel(80, 100);
    EXPECT_TRUE(Near(ReadPixel(20, 100), ColorOf(palette[1]))) << ReadPixel(20, 100);
    // No white radius lines in 3D: the 45-degree line of 2D is a gap here,
    // just past the end of slice 0 (44.5 degrees).
    const double gap = 45.5 * kPi / 180.0;
    // The gap runs from 44.5 to 46.5 degrees, so 45.5 is its middle, and at 40 from the centre
    // this reads pixel (78, 128). The gap is only about 1.4 pixels wide there, so neighbouring
    // slices may bleed in, hence the tolerance of 40.
    const Rgba inGap = ReadPixel(static_cast<int>(50 + 40 * std::cos(gap)), static_cast<int>(100 + 40 * std::sin(gap)));
    EXPECT_TRUE(Near(inGap, kBlack, 40)) << inGap;
    // The legend's first square, untinted by the slices drawn before it.
    EXPECT_TRUE(Near(ReadPixel(140, 110), ColorOf(palette[0]))) << ReadPixel(140, 110);
}
} // namespace
