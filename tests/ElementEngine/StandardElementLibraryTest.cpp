/*
 * Checks the shared standard library: its palette order, its name lookup and the geometry of its
 * shapes. One long test walks through the whole group and holds each shape to common rules on
 * flags, part counts, outline direction, side ranges and scaling; the remaining tests pin exact
 * coordinates for cards, bars, folders, the star and the extruded polygons. Shapes are fetched by
 * name as const references into the single library instance, so the tests read the same objects.
 * The helpers before the tests do the polygon arithmetic that the common rules rely on.
 */
#include "ElementEngine/StandardLibrary/StandardElementLibrary.h"

#include "BaseEngine/GeometryToolbox.h"
#include "ElementEngine/StandardLibrary/PieChart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The order is part of the expectation, since entry i is compared with element i of the group. It
// is not numeric: E10 comes between E17 and E18, and the pie chart comes between E18 and E19.
const std::vector<std::string> PALETTE_ORDER = {
    "Square", "Rhombus", "Circle", "RoundSquare", "RoundRhombus", "Parallelogram", "Trapezoid", "E1", "E2",
    "E3", "E4", "E5", "E6", "E7", "E8", "E9", "E11", "E12", "E13", "E14", "E15", "E16", "E17", "E10", "E18",
    "Pie chart", "E19", "E20", "E21", "E22", "E23", "E24", "E25", "E26", "E27", "E28", "E29", "E30", "E31",
    "E32", "E33", "E34", "E35", "E36", "E37", "E38", "E39", "E40", "E41", "E42", "E43", "E44", "E45", "E46",
    "E47", "E48", "E49", "E50", "E51", "E52"};

// Start and end pairs for left, top, right and bottom. On a square each side covers a quarter of
// the outline, so each range stops 0.05 short of both corners: the left side is 0 to 0.25 and its
// range 0.05 to 0.2.
const std::vector<double> TABLE_1 = {0.05, 0.2, 0.3, 0.45, 0.55, 0.7, 0.8, 0.95};
const Polygon SQUARE = {0, 0, 0, 100, 100, 100, 100, 0};

const StandardElementLibrary& library()
{
    return StandardElementLibrary::Instance();
}

// Throws for a name that is missing or does not belong to a SimpleElement, so callers can use the
// reference without a null check and the failure message names the shape.
const SimpleElement& shape(const std::string& name)
{
    const auto* element = dynamic_cast<const SimpleElement*>(library().GetElementByName(name));
    if (element == nullptr)
        throw std::runtime_error("no shape " + name);
    return *element;
}

// Twice the signed area: negative for a clockwise outline (y up).
double signedArea2(const Polygon& polygon)
{
    // Shoelace sum over the edges. For SQUARE the terms are 0, -10000, -10000 and 0, giving
    // -20000, twice the area of 10000 with the clockwise sign.
    double sum = 0;
    const std::size_t n = polygon.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        // The modulo joins the last vertex to the first, as the closing edge is not stored in the
        // polygon.
        const std::size_t j = (i + 1) % n;
        sum += polygon[2 * i] * polygon[2 * j + 1] - polygon[2 * j] * polygon[2 * i + 1];
    }
    return sum;
}

// Takes the smallest distance from the point to an edge, the closing edge included. A polygon
// without vertices gives infinity, which fails any upper limit.
double distanceToOutline(double x, double y, const Polygon& polygon)
{
    double best = INFINITY;
    const std::size_t n = polygon.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        best = std::min(best, GeometryToolbox::PointLineSegmentDistance(
                                  x, y, {polygon[2 * i], polygon[2 * i + 1], polygon[2 * j], polygon[2 * j + 1]}));
    }
    return best;
}

// The middle of a range of outline positions, wrapping through 0.
double rangeMiddle(double start, double end)
{
    // An end below the start means that the range passes the first vertex, so the end counts as
    // one turn further. From 0.95 to 0.1 the middle is 2.05 / 2 = 1.025, brought back to 0.025.
    const double middle = end >= start ? (start + end) / 2 : (start + end + 1) / 2;
    return middle >= 1 ? middle - 1 : middle;
}

TEST(StandardElementLibraryTest, OneGroupOfSixtyShapesInPaletteOrder)
{
    EXPECT_EQ(library().Name, "Standard element library");
    ASSERT_EQ(library().ElementGroups.size(), 1u);
    const ElementGroup& basic = *library().ElementGroups.front();
    EXPECT_EQ(basic.Name, "Basic");
    ASSERT_EQ(basic.Elements.size(), PALETTE_ORDER.size());
    for (std::size_t i = 0; i < PALETTE_ORDER.size(); ++i) {
        EXPECT_EQ(basic.Elements[i]->Name, PALETTE_ORDER[i]) << i;
        // Compares addresses, so lookup must return the very object held by the group, not an
        // equal copy.
        EXPECT_EQ(library().GetElementByName(PALETTE_ORDER[i]), basic.Elements[i].get()) << PALETTE_ORDER[i];
    }
}

// Lookup neither folds case nor trims spaces, and an unknown or empty name gives null instead of a
// fallback shape.
TEST(StandardElementLibraryTest, NamesAreExactAndCaseSensitive)
{
    EXPECT_EQ(library().GetElementByName("square"), nullptr);
    EXPECT_EQ(library().GetElementByName("Square "), nullptr);
    EXPECT_EQ(library().GetElementByName(""), nullptr);
    EXPECT_EQ(library().GetElementByName("E53"), nullptr);
    EXPECT_NE(dynamic_cast<const PieChart*>(library().GetElementByName("Pie chart")), nullptr);
}

TEST(StandardElementLibraryTest, EveryShapeKeepsTheInvariants)
{
    for (const std::unique_ptr<Element>& element : library().ElementGroups.front()->Elements) {
        SCOPED_TRACE(element->Name);
        const auto* simple = dynamic_cast<const SimpleElement*>(element.get());
        // A failed ASSERT leaves the whole test, so shapes later in the palette are then not
        // checked. The trace above tells which shape stopped it.
        ASSERT_NE(simple, nullptr);
        const std::string& name = element->Name;
        // Cards are E19 to E52. The length and first-letter checks must come before stoi, which
        // throws on text without leading digits, as in the tail of Rhombus.
        const bool isCard = name.size() == 3 && name[0] == 'E' && std::stoi(name.substr(1)) >= 19;
        const bool isFolder = name == "E17" || name == "E18";

        // Flags.
        EXPECT_EQ(element->IsCard, isCard);
        EXPECT_EQ(element->IsLeftFolder, name == "E17");
        EXPECT_EQ(element->IsRightFolder, name == "E18");
        EXPECT_EQ(element->IsFolder(), isFolder);
        EXPECT_EQ(element->RequiresData, name == "Pie chart");
        EXPECT_DOUBLE_EQ(element->GetDefaultAspectRatio(), isFolder ? 8.0 : 1.0);
        EXPECT_DOUBLE_EQ(simple->GetReferenceWidth(), isFolder ? 800.0 : 100.0);
        EXPECT_DOUBLE_EQ(simple->GetReferenceHeight(), 100.0);
        // Cards have a picture and a text part, and folders a body and a tab. A new shape with
        // more than one part has to be added to this list.
        EXPECT_EQ(simple->GetElementParts().size(),
                  isCard || isFolder || name == "E11" || name == "E12" || name == "E14" || name == "E15" ? 2u
                  : name == "E13" || name == "E16"                                                     ? 3u
                                                                                                       : 1u);

        // A closed clockwise outline: at least three points, no repeated
        // closing vertex, finite.
        const Polygon& outline = simple->GetReferenceBoundaryPolygon();
        ASSERT_GE(outline.size(), 6u);
        ASSERT_EQ(outline.size() % 2, 0u);
        for (double value : outline)
            ASSERT_TRUE(std::isfinite(value));
        const std::size_t last = outline.size() - 2;
        // The closing edge is implied, so a repeated first vertex would add an edge of no length.
        // The comparison uses a tolerance because computed coordinates may differ in the last
        // digits.
        EXPECT_FALSE(std::abs(outline[0] - outline[last]) < 1e-9 && std::abs(outline[1] - outline[last + 1]) < 1e-9);
        EXPECT_LT(signedArea2(outline), 0);

        // Eight outline positions, cyclically in order left, top, right,
        // bottom, spanning less than the whole outline.
        const std::vector<double>& percents = element->GetDirectionPercents();
        ASSERT_EQ(percents.size(), 8u);
        // Offsets are measured from the start of the left range, so the order can be checked even
        // when positions wrap through 0. With a first position of 0.9, a position of 0.1 gives
        // -0.8 + 1 = 0.2. Equal neighbours pass; a step backwards fails.
        double previous = 0;
        for (std::size_t k = 0; k < 8; ++k) {
            EXPECT_GE(percents[k], 0);
            EXPECT_LE(percents[k], 1);
            double offset = percents[k] - percents[0];
            if (offset < 0)
                offset += 1;
            EXPECT_GE(offset, previous) << k;
            EXPECT_LT(offset, 1) << k;
            previous = offset;
        }

        // Each range lies on its own side of the shape.
        const double w = simple->GetReferenceWidth();
        const double h = simple->GetReferenceHeight();
        // Side 0 to 3 selects the pair at 2 * side and 2 * side + 1, in the order left, top,
        // right, bottom. The point is taken at reference size, so it can be compared with half the
        // width or height.
        const auto middle = [&](int side) {
            return element->GetPointOnBoundary(rangeMiddle(percents[2 * side], percents[2 * side + 1]), 0, 0, w, h);
        };
        EXPECT_LT(middle(0).first, w / 2);  // left
        EXPECT_GT(middle(1).second, h / 2); // top
        EXPECT_GT(middle(2).first, w / 2);  // right
        EXPECT_LT(middle(3).second, h / 2); // bottom

        // Points at outline positions lie on the outline at any element size.
        const double boxes[][4] = {{0, 0, 100, 100}, {-40, 12.5, 37, 211}, {1000, -500, 640, 45}};
        for (const auto& box : boxes) {
            const Polygon scaled = element->GetBoundaryPolygon(box[0], box[1], box[2], box[3]);
            ASSERT_EQ(scaled.size(), outline.size());
            // The step 0.125 is exact in binary, so the loop reaches 1.0 without rounding and
            // takes nine samples.
            for (double percent = 0; percent <= 1.0; percent += 0.125) {
                const auto point = element->GetPointOnBoundary(percent, box[0], box[1], box[2], box[3]);
                EXPECT_LT(distanceToOutline(point.first, point.second, scaled), 1e-7)
                    << percent << " in " << box[2] << " by " << box[3];
            }
            // Fractions 0 and 1 are the same place: going the whole way round must come back to
            // the first vertex.
            const auto start = element->GetPointOnBoundary(0, box[0], box[1], box[2], box[3]);
            const auto end = element->GetPointOnBoundary(1, box[0], box[1], box[2], box[3]);
            EXPECT_NEAR(start.first, scaled[0], 1e-9);
            EXPECT_NEAR(start.second, scaled[1], 1e-9);
            EXPECT_NEAR(end.first, scaled[0], 1e-9);
            EXPECT_NEAR(end.second, scaled[1], 1e-9);
        }

        // The area at a size is exactly that of the outline's polygon there.
        for (const auto& box : boxes)
            EXPECT_EQ(element->GetBoundaryArea(box[2], box[3]),
                      GeometryToolbox::PolygonArea(element->GetBoundaryPolygon(0, 0, box[2], box[3])))
                << box[2] << " by " << box[3];

        // Cards have the square outline and the first table of positions.
        if (isCard) {
            EXPECT_EQ(outline, SQUARE);
            EXPECT_EQ(percents, TABLE_1);
        }
    }
}

// The picture is the square's outline with its height cut to 45, at the bottom. The text part
// starts at 50, which leaves a gap of 5. When scaled, the picture takes up the bottom and the text
// stays at the top.
TEST(StandardElementLibraryTest, BottomCardOfSquare)
{
    const SimpleElement& card = shape("E20");
    EXPECT_TRUE(card.IsCard);
    EXPECT_EQ(card.GetReferenceBoundaryPolygon(), SQUARE);
    EXPECT_EQ(card.GetDirectionPercents(), TABLE_1);
    ASSERT_EQ(card.GetElementParts().size(), 2u);

    const ElementPart& picture = card.GetElementParts()[0];
    EXPECT_EQ(picture.Polygon, (Polygon{0, 0, 0, 45, 100, 45, 100, 0}));
    EXPECT_FALSE(picture.ScaleNormal);
    EXPECT_TRUE(picture.FillBottomInScale);
    EXPECT_FALSE(picture.FillTopInScale);

    const ElementPart& text = card.GetElementParts()[1];
    EXPECT_EQ(text.Polygon, (Polygon{0, 50, 0, 100, 100, 100, 100, 50}));
    EXPECT_FALSE(text.ScaleNormal);
    EXPECT_TRUE(text.StayTopInScale);
}

TEST(StandardElementLibraryTest, TopCardOfCircleHasEllipticalPictureArea)
{
    const SimpleElement& card = shape("E23");
    const SimpleElement& circle = shape("Circle");
    EXPECT_EQ(card.GetReferenceBoundaryPolygon(), SQUARE);
    ASSERT_EQ(card.GetElementParts().size(), 2u);
    const Polygon& picture = card.GetElementParts()[0].Polygon;
    const Polygon& base = circle.GetReferenceBoundaryPolygon();
    ASSERT_EQ(picture.size(), base.size());
    for (std::size_t i = 0; i < picture.size(); i += 2) {
        EXPECT_DOUBLE_EQ(picture[i], base[i]);
        // The heights shrink towards the top edge while x is unchanged: y = 0 goes to 55, y = 50
        // to 77.5 and y = 100 stays. That turns the circle into an ellipse between 55 and 100.
        EXPECT_NEAR(picture[i + 1], 100 - (100 - base[i + 1]) * 0.45, 1e-9);
        EXPECT_GE(picture[i + 1], 55 - 1e-9);
    }
    EXPECT_TRUE(card.GetElementParts()[0].FillTopInScale);
    EXPECT_EQ(card.GetElementParts()[1].Polygon, (Polygon{0, 0, 0, 50, 100, 50, 100, 0}));
    EXPECT_TRUE(card.GetElementParts()[1].StayBottomInScale);
}

TEST(StandardElementLibraryTest, StarHasTenVerticesAndItsTopRangeAroundTheTopPoint)
{
    const SimpleElement& star = shape("E10");
    const Polygon& outline = star.GetReferenceBoundaryPolygon();
    // Ten vertices of two numbers each, outer and inner points in turn, so the second outer point
    // is the third vertex, at indices 4 and 5.
    ASSERT_EQ(outline.size(), 20u);
    EXPECT_DOUBLE_EQ(outline[0], 50);
    EXPECT_DOUBLE_EQ(outline[1], 100);
    // The comparison allows just a few units in the last place, so the stored coordinate must be
    // the rounded value; the unrounded 97.5528258... would fail.
    EXPECT_DOUBLE_EQ(outline[4], 97.552826); // the second outer point, six decimals
    EXPECT_DOUBLE_EQ(outline[5], 65.450850);
    const std::vector<double>& percents = star.GetDirectionPercents();
    EXPECT_GT(percents[2], percents[3]); // the top range wraps through the top point
}

TEST(StandardElementLibraryTest, CardsOwnTheirPolygons)
{
    const SimpleElement& square = shape("Square");
    std::unique_ptr<SimpleElement> card = StandardElementLibrary::CreateTopCard(square, "Test card");
    // Writes into the new card's picture. The square's outline, the square's own part and the
    // library's card E19 are then read again, and a polygon shared with one of them would show the
    // 33.
    card->GetElementParts()[0].Polygon[0] = 33;
    EXPECT_EQ(square.GetReferenceBoundaryPolygon(), SQUARE);
    EXPECT_EQ(square.GetElementParts()[0].Polygon, SQUARE);
    EXPECT_EQ(shape("E19").GetElementParts()[0].Polygon, (Polygon{0, 55, 0, 100, 100, 100, 100, 55}));
}

TEST(StandardElementLibraryTest, BarsKeepTwentyPixelsBesideAStretchingBody)
{
    // At three times the reference width both bars keep their 20 pixels and both gaps their 5. The
    // body takes up the rest: 300 - 2 * 25 = 250, from 25 to 275.
    const std::vector<Polygon> e13 = shape("E13").GetAllPolygons(0, 0, 300, 100);
    ASSERT_EQ(e13.size(), 3u);
    EXPECT_EQ(e13[0], (Polygon{0, 0, 0, 100, 20, 100, 20, 0}));
    EXPECT_EQ(e13[1], (Polygon{25, 0, 25, 100, 275, 100, 275, 0}));
    EXPECT_EQ(e13[2], (Polygon{280, 0, 280, 100, 300, 100, 300, 0}));

    // Below the reference size fixed parts shrink as well: at half size the bar of 20 becomes 10,
    // and the top bar starts at 40.
    const std::vector<Polygon> e16 = shape("E16").GetAllPolygons(0, 0, 50, 50);
    ASSERT_EQ(e16.size(), 3u);
    EXPECT_EQ(e16[0], (Polygon{0, 0, 0, 10, 50, 10, 50, 0})); // smaller than reference: proportional
    EXPECT_EQ(e16[2], (Polygon{0, 40, 0, 50, 50, 50, 50, 40}));
}

TEST(StandardElementLibraryTest, FolderTabKeepsItsSize)
{
    // At twice the reference size the tab is still 500 by 60, against the right edge (1600 - 500 =
    // 1100) and the top (200 - 60 = 140). The body stretches to the full width and ends 30 below
    // the top, so the two overlap from 140 to 170.
    const std::vector<Polygon> parts = shape("E18").GetAllPolygons(0, 0, 1600, 200);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], (Polygon{0, 0, 0, 170, 1600, 170, 1600, 0}));
    EXPECT_EQ(parts[1], (Polygon{1100, 140, 1100, 200, 1600, 200, 1600, 140}));
    const std::vector<Polygon> left = shape("E17").GetAllPolygons(0, 0, 1600, 200);
    EXPECT_EQ(left[1], (Polygon{0, 140, 0, 200, 500, 200, 500, 140}));
}

TEST(StandardElementLibraryTest, FolderSidesComeFromItsMarkedOutline)
{
    // Each range runs from 20% to 84% of its side. The outline of 800 by 100 is 1800 long, so the
    // left range is 20 / 1800 to 84 / 1800, and the top range is (100 + 160) / 1800 to (100 + 672)
    // / 1800.
    const std::vector<double> expected = {0.011111, 0.046667, 0.144444, 0.428889,
                                          0.511111, 0.546667, 0.644444, 0.928889};
    for (const char* name : {"E17", "E18"}) {
        const std::vector<double>& percents = shape(name).GetDirectionPercents();
        ASSERT_EQ(percents.size(), 8u);
        for (std::size_t k = 0; k < 8; ++k)
            EXPECT_NEAR(percents[k], expected[k], 1e-6) << name << " " << k;
        EXPECT_EQ(shape(name).GetReferenceBoundaryPolygon(), (Polygon{0, 0, 0, 100, 800, 100, 800, 0}));
    }
}

TEST(StandardElementLibraryTest, FolderPanelsAndTextOffsets)
{
    const SimpleElement& left = shape("E17");
    const SimpleElement& right = shape("E18");
    // The panel is 500 / 800 of the element's width and at most 500: 1600 would give 1000 and is
    // held at 500, while 400 gives 250.
    EXPECT_DOUBLE_EQ(left.GetFolder3dWidth(1600), 500);
    EXPECT_DOUBLE_EQ(left.GetFolder3dWidth(400), 250);
    // The heights 999 here and 5 below have no effect, as the panel is 90 high with its step at
    // 60. The tab is 0.625 of the panel's width: 500 * 0.625 = 312.5, plus the origin of 10, is
    // 322.5.
    EXPECT_EQ(left.GetLeftFolderBoundaryPolygon(10, 20, 1600, 999),
              (Polygon{10, 20, 10, 110, 322.5, 110, 322.5, 80, 510, 80, 510, 20}));
    EXPECT_EQ(right.GetRightFolderBoundaryPolygon(0, 0, 400, 5),
              (Polygon{0, 0, 0, 60, 93.75, 60, 93.75, 90, 250, 90, 250, 0}));

    // Text of a right folder starts where its panel would at the right edge: 1000 - 500 = 500 and
    // 400 - 250 = 150. A left folder needs no shift in x, but both folders move by -30 in y.
    EXPECT_DOUBLE_EQ(right.GetTextTextureOffsetX(1000, 100), 500);
    EXPECT_DOUBLE_EQ(right.GetTextTextureOffsetX(400, 100), 150);
    EXPECT_DOUBLE_EQ(left.GetTextTextureOffsetX(1000, 100), 0);
    EXPECT_DOUBLE_EQ(left.GetTextTextureOffsetY(1000, 100), -30);
    EXPECT_DOUBLE_EQ(right.GetTextTextureOffsetY(1000, 100), -30);
    EXPECT_DOUBLE_EQ(shape("Square").GetTextTextureOffsetX(1000, 100), 0);
    EXPECT_DOUBLE_EQ(shape("Square").GetTextTextureOffsetY(1000, 100), 0);
}

struct ExtrusionCase
{
    const char* name;
    double width, height;
    // One side quad per polygon edge and one back face per extruded polygon. E13 has three
    // rectangles, hence 12 and 3; a folder is extruded as a single panel with six vertices, hence
    // 6 and 1, although it has two parts.
    std::size_t sideQuads, faces;
    // Given as a positive number; the polygons hold it as a negative z, with the front at z = 0.
    double depth;
};

TEST(StandardElementLibraryTest, ExtrusionGivesSideQuadsThenBackFaces)
{
    const ExtrusionCase cases[] = {
        {"Square", 200, 100, 4, 1, 30},
        {"E13", 100, 100, 12, 3, 20},
        {"E17", 1600, 100, 6, 1, 30},
        {"E18", 400, 300, 6, 1, 35},
    };
    for (const ExtrusionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto polygons = shape(c.name).Get3dPolygons(5, 7, c.width, c.height);
        ASSERT_EQ(polygons.size(), c.sideQuads + c.faces);
        for (std::size_t i = 0; i < c.sideQuads; ++i) {
            // Four corners of x, y and z. The first two lie at the back and the last two at the
            // front, so z sits at indices 2, 5, 8 and 11.
            ASSERT_EQ(polygons[i].size(), 12u);
            EXPECT_DOUBLE_EQ(polygons[i][2], -c.depth);
            EXPECT_DOUBLE_EQ(polygons[i][5], -c.depth);
            EXPECT_DOUBLE_EQ(polygons[i][8], 0);
            EXPECT_DOUBLE_EQ(polygons[i][11], 0);
        }
        // The back faces follow the side quads and lie wholly at the back depth. No front face is
        // in the list, which the size check above would reveal.
        for (std::size_t i = c.sideQuads; i < polygons.size(); ++i) {
            ASSERT_EQ(polygons[i].size() % 3, 0u);
            for (std::size_t k = 2; k < polygons[i].size(); k += 3)
                EXPECT_DOUBLE_EQ(polygons[i][k], -c.depth);
        }
    }
    // The first side quad of the square joins its last vertex to its first.
    const auto square = shape("Square").Get3dPolygons(0, 0, 200, 100);
    EXPECT_EQ(square[0], (std::vector<double>{0, 0, -30, 200, 0, -30, 200, 0, 0, 0, 0, 0}));
    // The back face comes after the four side quads and keeps the vertex order of the outline.
    EXPECT_EQ(square[4], (std::vector<double>{0, 0, -30, 0, 100, -30, 200, 100, -30, 200, 0, -30}));
}
} // namespace
