/*
 * Checks a pie chart element built directly and the one held by the standard library. Charts here
 * stand on a 100 by 100 square path with a table of eight outline positions, and are asked for
 * flags, parts, legend offsets and the legend image. The image test also builds a page element,
 * because the texture takes its size from there.
 */
#include "ElementEngine/StandardLibrary/PieChart.h"

#include "BaseEngine/PageElement.h"
#include "ElementEngine/StandardLibrary/StandardElementLibrary.h"

#include <gtest/gtest.h>

namespace
{
const std::vector<double> TABLE_1 = {0.05, 0.2, 0.3, 0.45, 0.55, 0.7, 0.8, 0.95};

TEST(PieChartTest, RequiresDataOnTheSquareOutline)
{
    const PieChart chart("Pie chart", "M 0 0 L 0 100 L 100 100 L 100 0 Z", 100, 100, TABLE_1);
    EXPECT_TRUE(chart.RequiresData);
    EXPECT_FALSE(chart.IsFolder() || chart.IsCard);
    EXPECT_EQ(chart.GetDirectionPercents(), TABLE_1);
    ASSERT_EQ(chart.GetElementParts().size(), 1u);
    EXPECT_EQ(chart.GetElementParts()[0].Polygon, chart.GetReferenceBoundaryPolygon());
    EXPECT_TRUE(chart.GetElementParts()[0].ScaleNormal);
}

struct OffsetCase
{
    double width, height;
    bool isPresenting;
    double pixelScale;
    double expectedX, expectedY;
};

// The x offset equals the smaller side. Presenting at 500 by 400 with scale 1.5 gives y = 400 / 2
// - 40 * 1.5 = 140; at 60 by 60 the same sum is 30 - 40, and the offset stops at 0 instead of
// going negative.
TEST(PieChartTest, LegendStartsBesideTheDisc)
{
    const OffsetCase cases[] = {
        {300, 100, false, 1, 100, 0},
        {300, 100, true, 1, 100, 10},  // 40 pixels above the disc's centre line
        {100, 300, false, 1, 100, 0},  // the smaller side is the diameter
        {300, 100, true, 2, 100, 0},   // the disc is too small for 80 scaled pixels
        {60, 60, true, 1, 60, 0},
        {500, 400, true, 1.5, 400, 140},
    };
    const PieChart chart("Pie chart", "M 0 0 L 0 100 L 100 100 L 100 0 Z", 100, 100, TABLE_1);
    for (const OffsetCase& c : cases) {
        EXPECT_DOUBLE_EQ(chart.GetTextTextureOffsetX(c.width, c.height), c.expectedX) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(PieChart::ComputeTextTextureOffsetY(c.width, c.height, c.isPresenting, c.pixelScale),
                         c.expectedY)
            << c.width << "x" << c.height << " presenting " << c.isPresenting;
    }
    EXPECT_DOUBLE_EQ(chart.GetTextTextureOffsetY(300, 100), 0);
}

TEST(PieChartTest, LibraryHoldsOnePieChart)
{
    // The cast yields null for an unknown name as well as for an element of another type, so the
    // assert below covers both before the pointer is used.
    const auto* chart = dynamic_cast<const PieChart*>(StandardElementLibrary::Instance().GetElementByName("Pie chart"));
    ASSERT_NE(chart, nullptr);
    EXPECT_DOUBLE_EQ(chart->GetTextTextureOffsetX(300, 100), 100);
    EXPECT_TRUE(chart->CreateDataTexture(nullptr).isNull());
}

TEST(PieChartTest, DataTextureHasTheElementsTextureSizeAndIsTransparent)
{
    PieChart chart("Pie chart", "M 0 0 L 0 100 L 100 100 L 100 0 Z", 100, 100, TABLE_1);
    // Holds a plain pointer to the chart, which is declared first and so outlives it.
    PageElement element(&chart, 0, 0, 300, 100, std::make_unique<PageElementFormat>(), "", nullptr, false);
    const QImage legend = chart.CreateDataTexture(&element);
    ASSERT_FALSE(legend.isNull());
    EXPECT_EQ(legend.width(), element.GetTextTextureWidth());
    EXPECT_EQ(legend.height(), element.GetTextTextureHeight());
    EXPECT_TRUE(legend.hasAlphaChannel());
    EXPECT_EQ(qAlpha(legend.pixel(0, 0)), 0);
}
} // namespace
