/*
 * Checks how a shape built from a path or a polygon keeps a reference outline and maps it into a
 * box of another size. Most tests build a small shape, ask for a scaled polygon or a point at a
 * fraction of the outline, and compare with values worked out by hand. Others cover degenerate
 * outlines, parts that stretch or stay fixed, and the independence of a clone from its source.
 */
#include "ElementEngine/SimpleElement.h"

#include "BaseEngine/GeometryToolbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Starts at the origin and runs up the left side, along the top, down the right side and back. The
// perimeter is 400, so each side takes a quarter of the fractions: 0.25 is the top-left corner,
// 0.5 the top-right.
const char* const SQUARE_PATH = "M 0 0 L 0 100 L 100 100 L 100 0 Z";

TEST(SimpleElementTest, PathConstructorDefaults)
{
    const SimpleElement square("Square", SQUARE_PATH, 100, 100);
    EXPECT_EQ(square.Name, "Square");
    EXPECT_FALSE(square.RequiresData);
    EXPECT_EQ(square.TheIcon, nullptr);
    EXPECT_FALSE(square.IsLeftFolder || square.IsRightFolder || square.IsCard || square.IsFolder());
    // Four start and end pairs in the order left, top, right, bottom. Each pair stays within its
    // own quarter of the square's outline, for instance 0.26 to 0.49 for the top.
    EXPECT_EQ(square.GetDirectionPercents(), (std::vector<double>{0, 0.24, 0.26, 0.49, 0.51, 0.74, 0.76, 0.99}));
    EXPECT_EQ(square.GetReferenceBoundaryPolygon(), (Polygon{0, 0, 0, 100, 100, 100, 100, 0}));

    ASSERT_EQ(square.GetElementParts().size(), 1u);
    const ElementPart& part = square.GetElementParts().front();
    EXPECT_EQ(part.Polygon, square.GetReferenceBoundaryPolygon());
    EXPECT_TRUE(part.ScaleNormal);
}

TEST(SimpleElementTest, PolygonConstructorTakesGivenPercentsAndParts)
{
    ElementPart bar;
    bar.Polygon = {0, 0, 0, 100, 20, 100, 20, 0};
    const std::vector<double> percents = {0.05, 0.2, 0.3, 0.45, 0.55, 0.7, 0.8, 0.95};
    // The same part is passed twice and both copies are kept. The aspect ratio is width over
    // height, 400 / 50 = 8.
    const SimpleElement shape("Bar", Polygon{0, 0, 0, 50, 400, 50, 400, 0}, 400, 50, percents, {bar, bar});
    EXPECT_EQ(shape.GetDirectionPercents(), percents);
    EXPECT_EQ(shape.GetElementParts().size(), 2u);
    EXPECT_DOUBLE_EQ(shape.GetReferenceWidth(), 400);
    EXPECT_DOUBLE_EQ(shape.GetReferenceHeight(), 50);
    EXPECT_DOUBLE_EQ(shape.GetDefaultAspectRatio(), 8);
}

TEST(SimpleElementTest, BoundaryPolygonIsScaledIntoTheBox)
{
    const SimpleElement square("Square", SQUARE_PATH, 100, 100);
    // Each vertex becomes box origin plus its reference fraction times the box size: (100, 100)
    // goes to (10 + 200, 20 + 50) = (210, 70).
    EXPECT_EQ(square.GetBoundaryPolygon(10, 20, 200, 50), (Polygon{10, 20, 10, 70, 210, 70, 210, 20}));
}

struct PointCase
{
    double percent;
    double expectedX, expectedY; // as fractions of the box
};

TEST(SimpleElementTest, PointOnBoundaryOfTheSquareAtAnySize)
{
    const SimpleElement square("Square", SQUARE_PATH, 100, 100);
    // The two out-of-range rows behave differently: past the end the result is the first vertex,
    // while a negative fraction continues the first edge backwards. For 0.3 the distance is 120 of
    // 400: 100 up the left side, then 20 along the top, hence (0.2, 1).
    const PointCase cases[] = {
        {0.5, 1, 1},         // top-right corner
        {0.125, 0, 0.5},     // middle of the left side
        {0, 0, 0},           // first vertex
        {1, 0, 0},           // the whole way round: the first vertex again
        {0.875, 0.5, 0},     // middle of the bottom side
        {0.3, 0.2, 1},       // on the top side
        {1.5, 0, 0},         // beyond the outline: the first vertex
        {-0.125, 0, -0.5},   // before the first vertex, on the first edge's line
    };
    const double boxes[][4] = {{0, 0, 100, 100}, {10, 20, 200, 50}, {-30, 5, 7.5, 900}};
    for (const auto& box : boxes) {
        for (const PointCase& c : cases) {
            const auto point = square.GetPointOnBoundary(c.percent, box[0], box[1], box[2], box[3]);
            EXPECT_NEAR(point.first, box[0] + c.expectedX * box[2], 1e-9) << c.percent << " w " << box[2];
            EXPECT_NEAR(point.second, box[1] + c.expectedY * box[3], 1e-9) << c.percent << " h " << box[3];
        }
    }
}

TEST(SimpleElementTest, PointOnBoundaryFollowsTheReferenceOutlineWhenStretched)
{
    // A 200 by 100 rectangle: the left side is 1/6 of the perimeter. Stretched
    // into a square box, a fraction stays at the same place on its edge.
    const SimpleElement wide("Wide", Polygon{0, 0, 0, 100, 200, 100, 200, 0}, 200, 100);
    // The reference perimeter is 600, so 1/12 is 50 units, half of the left side, which is y = 25
    // in the box. Measuring along the stretched outline of length 200 would give about 16.7
    // instead.
    const auto point = wide.GetPointOnBoundary(1.0 / 12.0, 0, 0, 50, 50);
    EXPECT_NEAR(point.first, 0, 1e-9);
    EXPECT_NEAR(point.second, 25, 1e-9);
}

TEST(SimpleElementTest, PointOnBoundaryOverRepeatedVertexIsFinite)
{
    // The circle polygon repeats its first point: its first edge has (next to)
    // no length.
    const SimpleElement circle("Circle", GeometryToolbox::CreateCirclePolygon(100, 100), 100, 100);
    // The circle starts at its rightmost point. Dividing by the length of the tiny first edge must
    // not let NaN or infinity through.
    const auto point = circle.GetPointOnBoundary(0, 0, 0, 100, 100);
    EXPECT_DOUBLE_EQ(point.first, 100);
    EXPECT_DOUBLE_EQ(point.second, 50);
    // The first two vertices coincide exactly, so the first edge has no direction to extend along,
    // and a negative fraction must also give the vertex itself.
    const SimpleElement repeated("Repeated", Polygon{0, 0, 0, 0, 0, 100, 100, 100}, 100, 100);
    for (double percent : {-0.1, 0.0}) {
        const auto start = repeated.GetPointOnBoundary(percent, 0, 0, 100, 100);
        EXPECT_EQ(start, std::make_pair(0.0, 0.0)) << percent;
    }
}

TEST(SimpleElementTest, EmptyOutlineGivesTheBoxCorner)
{
    const SimpleElement empty("Empty", Polygon{}, 100, 100);
    const auto point = empty.GetPointOnBoundary(0.5, 3, 4, 10, 10);
    EXPECT_EQ(point, std::make_pair(3.0, 4.0));
}

TEST(SimpleElementTest, AllPolygonsScaleEveryPartInOrder)
{
    ElementPart left;
    left.Polygon = {0, 0, 0, 100, 20, 100, 20, 0};
    left.ScaleNormal = false;
    left.StayLeftInScale = true;
    ElementPart body;
    body.Polygon = {25, 0, 25, 100, 100, 100, 100, 0};
    body.ScaleNormal = false;
    body.FillRightInScale = true;
    const SimpleElement shape("E11", SQUARE_PATH, 100, 100, {}, {left, body});
    // The bar stays 20 wide from the box's left edge at 10, so it spans 10 to 30. The body keeps
    // its left distance of 25 and stretches to the right edge: 10 + 25 = 35 up to 10 + 300 = 310.
    const std::vector<Polygon> polygons = shape.GetAllPolygons(10, 0, 300, 100);
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0], (Polygon{10, 0, 10, 100, 30, 100, 30, 0}));
    EXPECT_EQ(polygons[1], (Polygon{35, 0, 35, 100, 310, 100, 310, 0}));
}

TEST(SimpleElementTest, ShowsNoData)
{
    const SimpleElement square("Square", SQUARE_PATH, 100, 100);
    EXPECT_TRUE(square.CreateDataTexture(nullptr).isNull());
}

TEST(SimpleElementTest, CloneOwnsSeparateCopies)
{
    SimpleElement square("Square", SQUARE_PATH, 100, 100);
    square.IsCard = true;
    square.IsRightFolder = true;
    square.RequiresData = true;
    QImage icon(4, 4, QImage::Format_ARGB32);
    // The image lives on the stack and the element holds just its address. The clone copies that
    // address, so neither of them may delete the image.
    square.TheIcon = &icon;

    std::unique_ptr<SimpleElement> clone = square.Clone("Copy");
    EXPECT_EQ(clone->Name, "Copy");
    EXPECT_TRUE(clone->IsCard && clone->IsRightFolder && clone->RequiresData);
    EXPECT_EQ(clone->TheIcon, &icon);
    EXPECT_EQ(clone->GetReferenceBoundaryPolygon(), square.GetReferenceBoundaryPolygon());
    EXPECT_EQ(clone->GetDirectionPercents(), square.GetDirectionPercents());
    ASSERT_EQ(clone->GetElementParts().size(), 1u);

    // Changes the clone in its part, outline and positions, then reads the source again; a shared
    // buffer would show up there. Replacing the clone's outline also leaves its part alone, which
    // still holds the 42.
    clone->GetElementParts()[0].Polygon[1] = 42;
    clone->SetBounaryPolygon({0, 0, 0, 1, 1, 0});
    clone->SetDirectionPercents({0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8});
    EXPECT_EQ(square.GetReferenceBoundaryPolygon(), (Polygon{0, 0, 0, 100, 100, 100, 100, 0}));
    EXPECT_EQ(square.GetElementParts()[0].Polygon, (Polygon{0, 0, 0, 100, 100, 100, 100, 0}));
    EXPECT_DOUBLE_EQ(square.GetDirectionPercents()[0], 0);
    EXPECT_EQ(clone->GetElementParts()[0].Polygon[1], 42);
    EXPECT_EQ(clone->GetReferenceBoundaryPolygon().size(), 6u);
}
} // namespace
