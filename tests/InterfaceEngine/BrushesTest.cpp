// The shared brushes and text colours of the look.
#include <gtest/gtest.h>

#include <QtGui/QBrush>
#include <QtGui/QColor>

#include "InterfaceEngine/Toolkit/Brushes.h"
#include "InterfaceEngine/Toolkit/Colors.h"

// Compares the six shared brushes and the three text colours with fixed RGB values. A null brush
// ends the test at ASSERT_NE, before it is dereferenced, while a wrong style or colour is only
// recorded, so the remaining brushes are still compared.
TEST(BrushesTest, SixSolidBrushesAndThreeTextColours)
{
    const std::pair<QBrush*, QColor> brushes[] = {
        {Brushes::Brush1, QColor(73, 73, 73)},   {Brushes::Brush2, QColor(41, 41, 41)},
        {Brushes::Brush3, QColor(29, 29, 29)},   {Brushes::Brush4, QColor(102, 0, 0)},
        {Brushes::Brush5, QColor(255, 255, 255)}, {Brushes::Brush6, QColor(17, 45, 61)}};
    for (const auto& [brush, colour] : brushes)
    {
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(brush->style(), Qt::SolidPattern);
        EXPECT_EQ(brush->color(), colour);
    }
    EXPECT_EQ(Colors::Color1, QColor(212, 223, 236));
    EXPECT_EQ(Colors::Color2, QColor(255, 255, 255));
    EXPECT_EQ(Colors::Color3, QColor(150, 150, 150));
}
