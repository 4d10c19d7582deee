// The 3D layout: rings of growing radius in walk order, pie charts stacked on
// the axis, components stacked downwards, sizes scaled with the display.
#include "PresentationTestSupport.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Each test builds a StructuralAnalysis by hand, lays it out from a starting Z and reads the 3D
// fields written back onto its elements. At full scale the expected numbers are 500 for a
// component with rings, 600 of height for each counted ring, and a radius of 300 * (Level3d + 1).
class Layout3dTest : public PresentationFixture
{
public:
    // A component of count plain elements walked in creation order.
    StructuralAnalysis Component(int count, const std::string& prefix = "E")
    {
        StructuralAnalysis analysis;
        for (int i = 0; i < count; ++i)
        {
            PageElement* e = Add(prefix + std::to_string(i), 200.0 * i, 0);
            // Places on the rings follow DfsOrder, so using i makes an element's index in the list
            // its place as well. Tests that need another order overwrite it before the layout
            // runs.
            e->DfsOrder = i;
            analysis.ComponentPageElements.push_back(e);
        }
        return analysis;
    }
};

TEST_F(Layout3dTest, OneElementStandsAloneOnTheFirstRing)
{
    StructuralAnalysis analysis = Component(1);
    PageElement* e = analysis.ComponentPageElements[0];
    // The filled first ring counts an empty second ring as well.
    EXPECT_EQ(Layout3dTestAccess::LayoutComponent(analysis, 0), 500 + 2 * 600);
    // The single place of the first ring lies at a quarter turn. X is then cos(pi/2) * 300, which
    // floating point does not make exactly zero, hence the tolerance on X3d.
    EXPECT_DOUBLE_EQ(e->Tetha3d, kPi / 2);
    EXPECT_DOUBLE_EQ(e->Radius3d, 300.0);
    EXPECT_NEAR(e->X3d, 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(e->Y3d, 300.0);
    EXPECT_DOUBLE_EQ(e->Z3d, 0.0);
    EXPECT_EQ(e->Level3d, 0);
}

TEST_F(Layout3dTest, RingsHoldOneFourAndSixElementsTurningAlternately)
{
    // Rings of one, four and six places hold 11 elements, so the twelfth is needed to open ring 3.
    StructuralAnalysis analysis = Component(12);
    const int height = Layout3dTestAccess::LayoutComponent(analysis, 0);
    struct Case
    {
        int index, level;
        double tetha, radius, z;
    };
    // Ring 1 steps by +pi/2 and ring 2 by -pi/3: index 7 is third on ring 2, at 2 pi - 2 * pi/3 =
    // 4 pi/3. Ring 2's first angle must stay 2 pi; an angle of 0 would give the same position but
    // fail the Tetha3d check.
    const Case cases[] = {
        {0, 0, kPi / 2, 300, 0},
        // Ring 1 (odd): counter-clockwise from angle 0.
        {1, 1, 0, 600, -600},
        {2, 1, kPi / 2, 600, -600},
        {3, 1, kPi, 600, -600},
        {4, 1, 3 * kPi / 2, 600, -600},
        // Ring 2 (even): clockwise from 2 pi.
        {5, 2, 2 * kPi, 900, -1200},
        {6, 2, 5 * kPi / 3, 900, -1200},
        {7, 2, 4 * kPi / 3, 900, -1200},
        {8, 2, kPi, 900, -1200},
        {9, 2, 2 * kPi / 3, 900, -1200},
        {10, 2, kPi / 3, 900, -1200},
        // Ring 3 (odd, eight places) starts at angle 0 again.
        {11, 3, 0, 1200, -1800},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        const PageElement* e = analysis.ComponentPageElements[static_cast<size_t>(c.index)];
        EXPECT_EQ(e->Level3d, c.level);
        EXPECT_NEAR(e->Tetha3d, c.tetha, 1e-12);
        EXPECT_DOUBLE_EQ(e->Radius3d, c.radius);
        EXPECT_NEAR(e->X3d, std::cos(c.tetha) * c.radius, 1e-9);
        EXPECT_NEAR(e->Y3d, std::sin(c.tetha) * c.radius, 1e-9);
        EXPECT_DOUBLE_EQ(e->Z3d, c.z);
    }
    // Ring 3 has free places left, so no empty ring is counted after it: four rings give 2900.
    EXPECT_EQ(height, 500 + 4 * 600);
}

TEST_F(Layout3dTest, FiveElementsFillTwoRings)
{
    StructuralAnalysis analysis = Component(5);
    EXPECT_EQ(Layout3dTestAccess::LayoutComponent(analysis, 0), 500 + 3 * 600);
}

TEST_F(Layout3dTest, WalkOrderDecidesThePlaceNotTheComponentOrder)
{
    StructuralAnalysis analysis = Component(3);
    // Exchanging the first and last orders puts element 2 on the first ring and leaves element 0
    // third in the walk, which is the second place of ring 1, at pi/2.
    analysis.ComponentPageElements[0]->DfsOrder = 2;
    analysis.ComponentPageElements[2]->DfsOrder = 0;
    Layout3dTestAccess::LayoutComponent(analysis, 0);
    EXPECT_EQ(analysis.ComponentPageElements[2]->Level3d, 0);
    EXPECT_EQ(analysis.ComponentPageElements[0]->Level3d, 1);
    EXPECT_NEAR(analysis.ComponentPageElements[0]->Tetha3d, kPi / 2, 1e-12);
}

TEST_F(Layout3dTest, PieChartsStackOnTheAxisAboveTheRings)
{
    StructuralAnalysis analysis;
    PageElement* first = AddPie("P0", 0, 0, {1.0});
    PageElement* second = AddPie("P1", 200, 0, {1.0});
    analysis.ComponentPageElements = {first, second};
    const double h = first->GetHeight();
    // The expected height is cut to an int after each pie, not once at the end. If h were 100.5,
    // the steps would give 300 and then 600, while the plain sum is 601.
    EXPECT_EQ(Layout3dTestAccess::LayoutComponent(analysis, -50),
              static_cast<int>(static_cast<int>(h + 200) + h + 200));
    EXPECT_DOUBLE_EQ(first->Z3d, -50.0);
    EXPECT_DOUBLE_EQ(second->Z3d, -50.0 + static_cast<int>(h + 200));
    EXPECT_DOUBLE_EQ(first->Radius3d, 200.0);
    EXPECT_DOUBLE_EQ(first->X3d, 0.0);
    EXPECT_DOUBLE_EQ(first->Tetha3d, 0.0);

    // With ordinary elements beside them, the rings start below the stack.
    PageElement* plain = Add("E", 400, 0);
    plain->DfsOrder = 0;
    analysis.ComponentPageElements.push_back(plain);
    const int stack = static_cast<int>(static_cast<int>(h + 200) + h + 200);
    EXPECT_EQ(Layout3dTestAccess::LayoutComponent(analysis, 0), 500 + stack + 2 * 600);
    // Pies rise from the starting Z, but the rings begin a whole stack height below it, here 0 -
    // stack.
    EXPECT_DOUBLE_EQ(plain->Z3d, -stack);
}

TEST_F(Layout3dTest, ComponentsOfAPageStackDownwards)
{
    std::vector<std::unique_ptr<StructuralAnalysis>> analyses;
    analyses.push_back(std::make_unique<StructuralAnalysis>(Component(1, "A")));
    analyses.push_back(std::make_unique<StructuralAnalysis>(Component(5, "B")));
    analyses.push_back(std::make_unique<StructuralAnalysis>(Component(1, "C")));
    Layout3d::Layout(analyses);
    EXPECT_DOUBLE_EQ(analyses[0]->ComponentPageElements[0]->Z3d, 0.0);
    EXPECT_DOUBLE_EQ(analyses[1]->ComponentPageElements[0]->Z3d, -1700.0);
    // The fifth element sits on ring 1, so its depth is the component's own start plus one ring:
    // -1700 - 600 = -2300.
    EXPECT_DOUBLE_EQ(analyses[1]->ComponentPageElements[4]->Z3d, -2300.0);
    EXPECT_DOUBLE_EQ(analyses[2]->ComponentPageElements[0]->Z3d, -1700.0 - 2300.0);
}

TEST_F(Layout3dTest, SizesScaleWithThePixelScale)
{
    PrimaryWindow::SetDpiForTesting(144.0);
    // Everything below depends on this scale, so the test stops here if it differs. It turns 500,
    // 600 and 300 into 375, 450 and 225.
    ASSERT_DOUBLE_EQ(PrimaryWindow::GetPixelScale(), 0.75);
    StructuralAnalysis analysis = Component(2);
    EXPECT_EQ(Layout3dTestAccess::LayoutComponent(analysis, 0), static_cast<int>(375 + 2 * 450));
    EXPECT_DOUBLE_EQ(analysis.ComponentPageElements[0]->Radius3d, 225.0);
    EXPECT_DOUBLE_EQ(analysis.ComponentPageElements[1]->Radius3d, 450.0);
    EXPECT_DOUBLE_EQ(analysis.ComponentPageElements[1]->Z3d, -450.0);
}

TEST_F(Layout3dTest, EmptyComponentTakesNoHeight)
{
    StructuralAnalysis analysis;
    // With no elements even the fixed 500 is left out.
    EXPECT_EQ(Layout3dTestAccess::LayoutComponent(analysis, 0), 0);
}
}
