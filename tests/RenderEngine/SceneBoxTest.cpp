// The scene box of what an element drew, and whether a camera can see it.
#include <gtest/gtest.h>

#include "RenderEngine/SceneBox.h"

#include <array>
#include <cmath>
#include <limits>

namespace
{
// A 90-degree square view from the origin down -z (near 20, far 10000), as
// gluPerspective makes it, with the identity model-view: clip x = x, clip
// y = y and w = -z.
std::array<double, 16> StraightView()
{
    const double n = 20.0;
    const double f = 10000.0;
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0, 2 * f * n / (n - f), 0};
}

SceneBox BoxOf(double x0, double y0, double z0, double x1, double y1, double z1)
{
    SceneBox box;
    box.Add(x0, y0, z0);
    box.Add(x1, y1, z1);
    return box;
}

TEST(SceneBoxTest, BoxesOutsideOneSideOfTheWidenedViewAreNotSeen)
{
    struct Case
    {
        const char* What;
        SceneBox Box;
        bool IsOutside;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"ahead", BoxOf(-10, -10, -110, 10, 10, -90), false},
        {"right of the view", BoxOf(200, -10, -110, 300, 10, -90), true},
        {"left of the view", BoxOf(-300, -10, -110, -200, 10, -90), true},
        {"above the view", BoxOf(-10, 200, -110, 10, 300, -90), true},
        {"below the view", BoxOf(-10, -300, -110, 10, -200, -90), true},
        {"across the right edge", BoxOf(50, -10, -100, 150, 10, -100), false},
        {"just beyond the right edge, within the margin", BoxOf(103, -10, -100, 110, 10, -100), false},
        {"beyond the margin", BoxOf(106, -10, -100, 110, 10, -100), true},
        {"behind the eye", BoxOf(-5, -5, 10, 5, 5, 20), true},
        {"around the eye", BoxOf(-1, -1, -10, 1, 1, 10), false},
        {"beyond the far plane, yet within the sides", BoxOf(-10, -10, -30000, 10, 10, -20000), false},
        {"nothing drawn", SceneBox(), true},
        {"not a number", BoxOf(nan, 0, -100, 10, 10, -90), false},
        {"infinite", BoxOf(-10, -10, -std::numeric_limits<double>::infinity(), 300, 300, 300), false},
    };
    const std::array<double, 16> view = StraightView();
    for (const Case& c : cases)
        EXPECT_EQ(c.Box.IsOutsideView(view.data(), 0.05), c.IsOutside) << c.What;
}

TEST(SceneBoxTest, TurnedBoxHoldsTheTurnedCorners)
{
    // A quarter turn about the vertical axis through (100, 0) takes x to y.
    const SceneBox box = BoxOf(110, -5, 0, 130, 5, 40).TurnedAboutVertical(100.0, 0.0, 90.0);
    EXPECT_NEAR(box.MinX(), 95.0, 1e-9);
    EXPECT_NEAR(box.MaxX(), 105.0, 1e-9);
    EXPECT_NEAR(box.MinY(), 10.0, 1e-9);
    EXPECT_NEAR(box.MaxY(), 30.0, 1e-9);
    EXPECT_EQ(box.MinZ(), 0.0);
    EXPECT_EQ(box.MaxZ(), 40.0);
    // An eighth of a turn widens the box to hold the turned corners.
    const SceneBox diagonal = BoxOf(-1, -1, 0, 1, 1, 0).TurnedAboutVertical(0.0, 0.0, 45.0);
    EXPECT_NEAR(diagonal.MaxX(), std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(diagonal.MinY(), -std::sqrt(2.0), 1e-9);
    EXPECT_TRUE(SceneBox().TurnedAboutVertical(0.0, 0.0, 30.0).IsEmpty());
}
} // namespace
