/*
 * Builds the shape catalogue and finds shapes by name. The constructor has addBasicElements fill
 * one group, then indexes that group by name; the group owns the shapes and the index holds plain
 * pointers to them. Outlines and parts are drawn in a reference frame with y pointing up, 100 by
 * 100 units except for the folders. An outline's connection sides come from one of four fixed
 * tables or from marker letters in its path. Shapes added with cards are also cloned into a top
 * and a bottom card, which wait in a separate list until the base shapes are in.
 */
#include "ElementEngine/StandardLibrary/StandardElementLibrary.h"

#include "BaseEngine/GeometryToolbox.h"
#include "BaseEngine/SvgToolbox.h"
#include "ElementEngine/StandardLibrary/PieChart.h"
#include "InterfaceEngine/Toolkit/Images.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

namespace
{
// Starts at the bottom left and runs up the left edge first, so left, top, right and bottom each
// take a quarter of the outline in that order. TABLE_1 relies on this: its left side, 0.05 to 0.2,
// lies within the first quarter.
const char* const SQUARE_PATH = "M 0 0 L 0 100 L 100 100 L 100 0 Z";
const char* const FOLDER_MARKED_PATH = "M 0 0 U L 0 100 I L 800 100 O L 800 0 P Z";

// Outline positions: left start, left end, top start, top end, right start,
// right end, bottom start, bottom end.
const std::vector<double> TABLE_1 = {0.05, 0.2, 0.3, 0.45, 0.55, 0.7, 0.8, 0.95};
// For outlines that start in the middle of the left side. A start greater than its end means the
// side runs across the outline's starting point: left goes from 0.9 through 0 to 0.1.
const std::vector<double> TABLE_2 = {0.9, 0.1, 0.15, 0.35, 0.4, 0.6, 0.65, 0.85};
// Here the right side is the one that crosses the starting point, and left lies around 0.5,
// halfway round.
const std::vector<double> TABLE_3 = {0.4, 0.6, 0.65, 0.85, 0.9, 0.1, 0.15, 0.35};
// For the rounded rhombus, which starts halfway along its lower left edge, at (25, 25). Each side
// covers 0.2 of the outline centred on a corner, the left one on 0.125.
const std::vector<double> TABLE_4 = {0.025, 0.225, 0.275, 0.475, 0.525, 0.725, 0.775, 0.975};

// The band a card's picture area is squeezed into, as a share of the height.
const double CARD_PICTURE_SHARE = 0.45;

// The outline path of a marked path: the path without its side markers.
std::string unmarked(const std::string& markedPath)
{
    std::istringstream tokens(markedPath);
    std::string path;
    std::string token;
    while (tokens >> token) {
        // A marker is recognised only as a token of its own, so marked paths need white space on
        // both sides of each letter.
        if (token == "U" || token == "I" || token == "O" || token == "P")
            continue;
        if (!path.empty())
            path += ' ';
        path += token;
    }
    return path;
}

// Makes a part from a path and lets setFlags choose how it behaves when the element is resized.
// setFlags is a plain function pointer, so a lambda passed here must not capture anything.
ElementPart makePart(const std::string& path, void (*setFlags)(ElementPart&))
{
    ElementPart part;
    part.Polygon = SvgToolbox::ConvertSvgPathToPolygon(path);
    part.ScaleNormal = false;
    setFlags(part);
    return part;
}

// A number as six fixed decimals with a point, whatever the process locale.
std::string fixed6(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    // to_chars writes no terminating null, so the length has to come from the returned end
    // pointer.
    return std::string(buffer, result.ptr);
}

// The five-pointed star, marked: outer points on radius 50, inner points on
// radius 25, about (50, 50), starting at the top point and running clockwise.
// The right side begins after the second outer point, the bottom after the
// third, the left after the fourth and the top after the fifth.
std::string markedStarPath()
{
    const char* const markers[] = {"", "O ", "P ", "U ", "I "};
    const auto lineTo = [](double radius, double degrees) {
        const double angle = degrees * std::acos(-1.0) / 180.0;
        return "L " + fixed6(50.0 + radius * std::cos(angle)) + " " + fixed6(50.0 + radius * std::sin(angle)) + " ";
    };
    std::string path = "M 50 100 ";
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            path += lineTo(50.0, 90.0 - i * 72.0);
        path += markers[i];
        // Numbers the inner points from the bottom one, at 270 degrees. For i = 0, j is 3 and the
        // angle 54 degrees, between the outer points at 90 and 18; for i = 2, j is 0, the bottom
        // point itself.
        const int j = (i - 2 < 0) ? i + 3 : i - 2;
        path += lineTo(25.0, 270.0 - j * 72.0);
    }
    return path + "Z";
}

// Clones the base under the new name, squeezes its first part into the picture band and adds a
// text part. The base must have at least one part and is itself left unchanged.
std::unique_ptr<SimpleElement> createCard(const SimpleElement& baseElement, const std::string& name, bool top)
{
    std::unique_ptr<SimpleElement> card = baseElement.Clone(name);
    std::vector<ElementPart>& parts = card->GetElementParts();

    ElementPart& picture = parts.front();
    for (std::size_t i = 1; i < picture.Polygon.size(); i += 2) {
        double& y = picture.Polygon[i];
        // Only y values, at the odd indices, change. For a top card 0 becomes 55 and 100 stays
        // 100; for a bottom card 0 stays 0 and 100 becomes 45. The text area covers the opposite
        // half, which leaves a gap of 5 units.
        y = top ? 100.0 - (100.0 - y) * CARD_PICTURE_SHARE : y * CARD_PICTURE_SHARE;
    }
    picture.ScaleNormal = false;
    (top ? picture.FillTopInScale : picture.FillBottomInScale) = true;

    ElementPart text;
    text.Polygon = SvgToolbox::ConvertSvgPathToPolygon(top ? "M 0 0 L 0 50 L 100 50 L 100 0 Z"
                                                           : "M 0 50 L 0 100 L 100 100 L 100 50 Z");
    text.ScaleNormal = false;
    (top ? text.StayBottomInScale : text.StayTopInScale) = true;
    // Adding a part may move the others in memory, so the picture reference must not be used after
    // this.
    parts.push_back(std::move(text));

    card->IsCard = true;
    // The clone still has the base's outline and sides. Both are replaced together, because
    // TABLE_1 fits only an outline that runs like the square's.
    card->SetBounaryPolygon(SvgToolbox::ConvertSvgPathToPolygon(SQUARE_PATH));
    card->SetDirectionPercents(TABLE_1);
    return card;
}
} // namespace

StandardElementLibrary::StandardElementLibrary() : ElementLibrary("Standard element library")
{
    addBasicElements();
    // Should two shapes share a name, the later one would take the entry, so names have to be
    // unique.
    for (const std::unique_ptr<ElementGroup>& group : ElementGroups)
        for (const std::unique_ptr<Element>& element : group->Elements)
            elementNames_[element->Name] = element.get();
}

StandardElementLibrary& StandardElementLibrary::Instance()
{
    // C++ constructs a local static exactly once, even when several threads make the first call
    // together.
    static StandardElementLibrary library;
    return library;
}

Element* StandardElementLibrary::GetElementByName(const std::string& name) const
{
    const auto found = elementNames_.find(name);
    return found == elementNames_.end() ? nullptr : found->second;
}

std::unique_ptr<SimpleElement> StandardElementLibrary::CreateTopCard(const SimpleElement& baseElement,
                                                                     const std::string& name)
{
    return createCard(baseElement, name, true);
}

std::unique_ptr<SimpleElement> StandardElementLibrary::CreateBottomCard(const SimpleElement& baseElement,
                                                                        const std::string& name)
{
    return createCard(baseElement, name, false);
}

void StandardElementLibrary::addBasicElements()
{
    ElementGroups.push_back(std::make_unique<ElementGroup>("Basic"));
    std::vector<std::unique_ptr<Element>>& elements = ElementGroups.back()->Elements;
    std::vector<std::unique_ptr<Element>> cards;
    // Card names follow the order of the addWithCards calls: Square gets E19 and E20, Rhombus E21
    // and E22, and the star, coming last, E51 and E52. Inserting a base earlier would rename all
    // later cards, and lookups by name would then find different shapes.
    int cardNumber = 19;

    const auto add = [&elements](std::unique_ptr<SimpleElement> element) -> SimpleElement& {
        // The reference stays valid while the list grows, since only the owning pointers move, not
        // the shapes. The folders below rely on this to set their flags after being added.
        SimpleElement& added = *element;
        elements.push_back(std::move(element));
        return added;
    };
    // A base shape followed, in the card list, by its top and bottom cards.
    const auto addWithCards = [&](std::unique_ptr<SimpleElement> element) {
        const SimpleElement& base = add(std::move(element));
        cards.push_back(CreateTopCard(base, "E" + std::to_string(cardNumber)));
        cards.push_back(CreateBottomCard(base, "E" + std::to_string(cardNumber + 1)));
        cardNumber += 2;
    };
    const auto simple = [](const char* name, const std::string& path, std::vector<double> percents,
                           std::vector<ElementPart> parts = {}) {
        return std::make_unique<SimpleElement>(name, path, 100.0, 100.0, std::move(percents), std::move(parts));
    };
    const auto markedShape = [](const char* name, const std::string& markedPath, std::vector<ElementPart> parts = {},
                                double referenceWidth = 100.0) {
        // The outline gets the path without markers, which are not SVG commands, while the side
        // positions are computed from the marked path. Using one string for both keeps them in
        // step.
        return std::make_unique<SimpleElement>(name, unmarked(markedPath), referenceWidth, 100.0,
                                               SvgToolbox::GetAugmentedSvgPathPercents(markedPath),
                                               std::move(parts));
    };

    addWithCards(simple("Square", SQUARE_PATH, TABLE_1));
    addWithCards(simple("Rhombus", "M 0 50 l 50 50 l 50 -50 l -50 -50 Z", TABLE_2));
    addWithCards(std::make_unique<SimpleElement>("Circle", GeometryToolbox::CreateCirclePolygon(100.0, 100.0),
                                                 100.0, 100.0, TABLE_3));
    addWithCards(simple("RoundSquare",
                        "M 0 50 L 0 85 Q 0 100 15 100 L 85 100 Q 100 100 100 85 L 100 15 Q 100 0 85 0 "
                        "L 15 0 Q 0 0 0 15 Z",
                        TABLE_2));
    addWithCards(simple("RoundRhombus",
                        "M 25 25 L 10 40 A 14 14 0 0 0 10 60 L 40 90 A 14 14 0 0 0 60 90 L 90 60 "
                        "A 14 14 0 0 0 90 40 L 60 10 A 14 14 0 0 0 40 10 Z",
                        TABLE_4));
    // Outlines whose connection sides come from their marked paths.
    const char* const markedCardBases[][2] = {
        {"Parallelogram", "M 0 0 U L 20 100 I L 100 100 O L 80 0 P Z"},
        {"Trapezoid", "M 0 0 U L 20 100 I L 80 100 O L 100 0 P Z"},
        {"E1", "M 20 0 U A 20 50 0 0 0 20 100 I L 80 100 O A 20 50 0 0 0 80 0 P Z"},
        {"E2", "M 0 0 U L 0 40 I L 100 100 O L 100 0 P Z"},
        {"E3", "M 20 0 U L 0 100 I L 100 100 O L 80 0 P Z"},
        {"E4", "M 20 0 U L 0 50 L 20 100 I L 80 100 O L 100 50 L 80 0 P Z"},
        {"E5", "M 0 50 L 0 100 I L 100 100 O L 100 15 P C 65 65 35 -35 0 15 U Z"},
        {"E6", "M 50 0 L 0 50 U L 0 100 I L 100 100 O L 100 50 P Z"},
        {"E7", "M 0 0 U L 0 100 I L 80 100 O A 20 50 0 0 0 80 0 P Z"},
        {"E8", "M 0 0 U A 20 50 0 0 1 0 100 I L 80 100 O A 20 50 0 0 0 80 0 P Z"},
        {"E9", "M 20 0 U A 20 50 0 0 0 20 100 I L 100 100 O A 20 50 0 0 1 100 0 P Z"},
    };
    for (const auto& base : markedCardBases)
        addWithCards(markedShape(base[0], base[1]));

    // Bars of 20 units beside a body, 5 units apart: the bars keep their size
    // once the element is at least as large as the reference frame.
    const auto stayLeft = [](ElementPart& p) { p.StayLeftInScale = true; };
    const auto stayRight = [](ElementPart& p) { p.StayRightInScale = true; };
    const auto fillLeft = [](ElementPart& p) { p.FillLeftInScale = true; };
    const auto fillRight = [](ElementPart& p) { p.FillRightInScale = true; };
    const auto fillBoth = [](ElementPart& p) { p.FillLeftInScale = p.FillRightInScale = true; };
    const auto stayBottom = [](ElementPart& p) { p.StayBottomInScale = true; };
    const auto stayTop = [](ElementPart& p) { p.StayTopInScale = true; };
    const auto fillBottom = [](ElementPart& p) { p.FillBottomInScale = true; };
    const auto fillTop = [](ElementPart& p) { p.FillTopInScale = true; };
    const auto fillVertical = [](ElementPart& p) { p.FillBottomInScale = p.FillTopInScale = true; };
    const auto stayTopLeft = [](ElementPart& p) { p.StayTopInScale = p.StayLeftInScale = true; };
    const auto stayTopRight = [](ElementPart& p) { p.StayTopInScale = p.StayRightInScale = true; };

    const char* const leftBar = "M 0 0 L 0 100 L 20 100 L 20 0 Z";
    const char* const rightBar = "M 80 0 L 80 100 L 100 100 L 100 0 Z";
    const char* const bottomBar = "M 0 0 L 0 20 L 100 20 L 100 0 Z";
    const char* const topBar = "M 0 80 L 0 100 L 100 100 L 100 80 Z";

    // In E11 to E16 a bar stays at its own edge and the body takes up the change in size. A body
    // beside one bar fills towards the free side; one between two bars fills both ways.
    add(simple("E11", SQUARE_PATH, TABLE_1,
               {makePart(leftBar, stayLeft), makePart("M 25 0 L 25 100 L 100 100 L 100 0 Z", fillRight)}));
    add(simple("E12", SQUARE_PATH, TABLE_1,
               {makePart("M 0 0 L 0 100 L 75 100 L 75 0 Z", fillLeft), makePart(rightBar, stayRight)}));
    add(simple("E13", SQUARE_PATH, TABLE_1,
               {makePart(leftBar, stayLeft), makePart("M 25 0 L 25 100 L 75 100 L 75 0 Z", fillBoth),
                makePart(rightBar, stayRight)}));
    add(simple("E14", SQUARE_PATH, TABLE_1,
               {makePart(bottomBar, stayBottom), makePart("M 0 25 L 0 100 L 100 100 L 100 25 Z", fillTop)}));
    add(simple("E15", SQUARE_PATH, TABLE_1,
               {makePart("M 0 0 L 0 75 L 100 75 L 100 0 Z", fillBottom), makePart(topBar, stayTop)}));
    add(simple("E16", SQUARE_PATH, TABLE_1,
               {makePart(bottomBar, stayBottom), makePart("M 0 25 L 0 75 L 100 75 L 100 25 Z", fillVertical),
                makePart(topBar, stayTop)}));

    // Folders: a body and a tab of 500 by 60 units overlapping the body's top
    // 30 units; the tab keeps its size once the element reaches the reference
    // frame.
    const char* const folderBody = "M 0 0 L 0 70 L 800 70 L 800 0 Z";
    SimpleElement& leftFolder =
        add(markedShape("E17", FOLDER_MARKED_PATH,
                        {makePart(folderBody, fillBottom), makePart("M 0 40 L 0 100 L 500 100 L 500 40 Z", stayTopLeft)},
                        800.0));
    leftFolder.IsLeftFolder = true;
    leftFolder.TheIcon = Images::Image108;

    addWithCards(markedShape("E10", markedStarPath()));

    SimpleElement& rightFolder = add(markedShape(
        "E18", FOLDER_MARKED_PATH,
        {makePart(folderBody, fillBottom), makePart("M 300 40 L 300 100 L 800 100 L 800 40 Z", stayTopRight)},
        800.0));
    rightFolder.IsRightFolder = true;
    rightFolder.TheIcon = Images::Image109;

    elements.push_back(std::make_unique<PieChart>("Pie chart", SQUARE_PATH, 100.0, 100.0, TABLE_1));

    // Appended last so that the base shapes keep the front of the list and E19 directly follows
    // the pie chart.
    for (std::unique_ptr<Element>& card : cards)
        elements.push_back(std::move(card));
}
