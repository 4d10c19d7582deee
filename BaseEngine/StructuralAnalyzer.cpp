#include "BaseEngine/StructuralAnalyzer.h"

#include <algorithm>
#include <array>
#include <deque>
#include <unordered_set>

#include "BaseEngine/GeometryToolbox.h"
#include "BaseEngine/HyperConnection.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "ElementEngine/Element.h"

namespace
{
constexpr int kMinOrderHint = -10;
constexpr int kMaxOrderHint = 10;

bool isTreeDirection(StructuralDirection direction)
{
    return direction == StructuralDirection::InwardTree || direction == StructuralDirection::OutwardTree;
}

// The flow directions in the order of the direction counts.
constexpr std::array<StructuralDirection, 4> kFlowDirections{
    StructuralDirection::LeftToRight, StructuralDirection::RightToLeft, StructuralDirection::TopToBottom,
    StructuralDirection::BottomToTop};

void appendUnique(std::vector<PageElement*>& list, PageElement* element)
{
    if (element && std::find(list.begin(), list.end(), element) == list.end())
        list.push_back(element);
}

// The dominant flow directions of a component from the sides at which its
// connections enter their targets.
void findFlowDirections(StructuralAnalysis& analysis)
{
    long allCount = 0;
    long leftToRight = 0;
    long rightToLeft = 0;
    long topToBottom = 0;
    long bottomToTop = 0;
    for (PageElement* element : analysis.ComponentPageElements)
        for (const HyperConnection* connection : element->GetInConnections())
        {
            const long n = static_cast<long>(connection->Branches.size());
            allCount += n;
            switch (connection->GetTargetConnectionDirection())
            {
            case ConnectionDirection::LEFT:
                leftToRight += n;
                break;
            case ConnectionDirection::RIGHT:
                rightToLeft += n;
                break;
            case ConnectionDirection::TOP:
                topToBottom += n;
                break;
            case ConnectionDirection::BOTTOM:
                bottomToTop += n;
                break;
            case ConnectionDirection::STRAIGHT:
                break;
            }
        }
    const std::array<long, 4> directionCount{leftToRight - rightToLeft, rightToLeft - leftToRight,
                                             topToBottom - bottomToTop, bottomToTop - topToBottom};
    int maxIndex = 0;
    for (int i = 0; i < 4; ++i)
        if (directionCount[i] > directionCount[maxIndex])
            maxIndex = i;
    int maxIndex2 = (maxIndex + 1) % 4;
    for (int i = 0; i < 4; ++i)
        if (i != maxIndex && directionCount[i] > directionCount[maxIndex2])
            maxIndex2 = i;

    if (isTreeDirection(analysis.PrimaryStructuralDirection))
    {
        analysis.SecondaryStructuralDirection = kFlowDirections[maxIndex];
        return;
    }
    // Without connections the shares are undefined and count as not below one
    // half: the component flows left to right, then right to left.
    auto isBelowHalf = [allCount](long count) {
        return allCount > 0 && static_cast<double>(count) / static_cast<double>(allCount) < 0.5;
    };
    if (isBelowHalf(directionCount[maxIndex]))
    {
        analysis.PrimaryStructuralDirection = StructuralDirection::None;
        analysis.SecondaryStructuralDirection = StructuralDirection::None;
        return;
    }
    analysis.PrimaryStructuralDirection = kFlowDirections[maxIndex];
    analysis.SecondaryStructuralDirection =
        isBelowHalf(directionCount[maxIndex2]) ? StructuralDirection::None : kFlowDirections[maxIndex2];
}

// The root of a component that is not a tree: the extreme element on the side
// where the flow begins (elements that are jumped to never replace a candidate).
void findRoot(StructuralAnalysis& analysis)
{
    const auto& elements = analysis.ComponentPageElements;
    if (elements.empty())
        return;
    // Each candidate: first key (X or Y) with its preferred sense, then the other.
    struct Candidate
    {
        bool byX;           // first key is X (else Y)
        bool firstSmaller;  // smaller first key is better
        bool secondSmaller; // smaller second key is better
        int index = 0;
    };
    enum
    {
        LeftTop,
        LeftBottom,
        RightTop,
        RightBottom,
        TopLeft,
        TopRight,
        BottomLeft,
        BottomRight
    };
    std::array<Candidate, 8> candidates{{
        {true, true, false},   // leftTop: smaller X, larger Y
        {true, true, true},    // leftBottom: smaller X, smaller Y
        {true, false, false},  // rightTop: larger X, larger Y
        {true, false, true},   // rightBottom: larger X, smaller Y
        {false, false, true},  // topLeft: larger Y, smaller X
        {false, false, false}, // topRight: larger Y, larger X
        {false, true, true},   // bottomLeft: smaller Y, smaller X
        {false, true, false},  // bottomRight: smaller Y, larger X
    }};
    for (int i = 0; i < static_cast<int>(elements.size()); ++i)
    {
        const PageElement* e = elements[i];
        if (e->IsJumpedTo)
            continue;
        for (Candidate& c : candidates)
        {
            const PageElement* best = elements[c.index];
            const double first = c.byX ? e->GetX() : e->GetY();
            const double bestFirst = c.byX ? best->GetX() : best->GetY();
            const double second = c.byX ? e->GetY() : e->GetX();
            const double bestSecond = c.byX ? best->GetY() : best->GetX();
            const bool better = c.firstSmaller ? first < bestFirst : first > bestFirst;
            const bool tieBetter =
                first == bestFirst && (c.secondSmaller ? second < bestSecond : second > bestSecond);
            if (better || tieBetter)
                c.index = i;
        }
    }
    const StructuralDirection primary = analysis.PrimaryStructuralDirection;
    const StructuralDirection secondary = analysis.SecondaryStructuralDirection;
    int root = candidates[LeftTop].index;
    switch (primary)
    {
    case StructuralDirection::LeftToRight:
        root = candidates[secondary == StructuralDirection::BottomToTop ? LeftBottom : LeftTop].index;
        break;
    case StructuralDirection::RightToLeft:
        root = candidates[secondary == StructuralDirection::BottomToTop ? RightBottom : RightTop].index;
        break;
    case StructuralDirection::TopToBottom:
        root = candidates[secondary == StructuralDirection::RightToLeft ? TopRight : TopLeft].index;
        break;
    case StructuralDirection::BottomToTop:
        root = candidates[secondary == StructuralDirection::RightToLeft ? BottomRight : BottomLeft].index;
        break;
    default:
        break;
    }
    analysis.RootIndex = root;
}

double topOf(const PageElement* e)
{
    return e->GetY() + e->GetHeight();
}

// Nested children in reading order: a child whose top lies more than half its
// height above another's comes first; children with tops within that band are
// read by columns (left to right in a left folder, else from the right edge
// leftwards). That pairwise rule is not transitive, so it is not handed to a
// sort: the children are placed one by one, always taking the first (in a fixed
// key order: top, then column) that the rule puts after no remaining child.
// Where the rule is consistent this is exactly its order; where it contradicts
// itself the key order decides. The result does not depend on the list's
// present order beyond full ties, and the list itself is not changed.
std::vector<PageElement*> orderNestedChildren(const PageElement* parent)
{
    const std::vector<PageElement*>& children = parent->NestedChildren;
    const size_t n = children.size();
    if (n < 2)
        return children;
    const bool leftFolder = parent->TheElement && parent->TheElement->IsLeftFolder;
    auto columnBefore = [leftFolder](const PageElement* a, const PageElement* b) {
        if (leftFolder)
            return a->GetX() < b->GetX();
        return a->GetX() + a->GetWidth() > b->GetX() + b->GetWidth();
    };
    auto ruleBefore = [&columnBefore](const PageElement* a, const PageElement* b) {
        const double topA = topOf(a);
        const double topB = topOf(b);
        if (topA > topB && topA - topB > a->GetHeight() / 2.0)
            return true;
        if (topB > topA && topB - topA > b->GetHeight() / 2.0)
            return false;
        return columnBefore(a, b);
    };

    // The fixed key order: higher top first, then the column order, then the
    // position in the list.
    std::vector<size_t> keyOrder(n);
    for (size_t i = 0; i < n; ++i)
        keyOrder[i] = i;
    std::stable_sort(keyOrder.begin(), keyOrder.end(), [&](size_t i, size_t j) {
        const double topI = topOf(children[i]);
        const double topJ = topOf(children[j]);
        if (topI != topJ)
            return topI > topJ;
        return columnBefore(children[i], children[j]);
    });

    // predecessors[i]: how many remaining children the rule puts before child i.
    std::vector<size_t> predecessors(n, 0);
    std::vector<std::vector<size_t>> successors(n);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            if (i != j && ruleBefore(children[i], children[j]))
            {
                successors[i].push_back(j);
                ++predecessors[j];
            }

    std::vector<PageElement*> ordered;
    ordered.reserve(n);
    std::vector<bool> placed(n, false);
    for (size_t step = 0; step < n; ++step)
    {
        size_t pick = n;
        for (size_t k : keyOrder)
            if (!placed[k] && predecessors[k] == 0)
            {
                pick = k;
                break;
            }
        if (pick == n) // the rule contradicts itself here: take the key order
            for (size_t k : keyOrder)
                if (!placed[k])
                {
                    pick = k;
                    break;
                }
        placed[pick] = true;
        ordered.push_back(children[pick]);
        for (size_t j : successors[pick])
            if (predecessors[j] > 0)
                --predecessors[j];
    }
    return ordered;
}

void sortNeighbors(std::vector<PageElement*>& neighbors, OrderDirection mode, const PageElement* element)
{
    const double x0 = element->GetX();
    const double y0 = element->GetY();
    // Each comparator is a strict weak order; the stable sort keeps the
    // neighbours' own order for equal keys, so the result is always the same.
    switch (mode)
    {
    case OrderDirection::RIGHT:
        std::stable_sort(neighbors.begin(), neighbors.end(),
                         [](const PageElement* a, const PageElement* b) { return a->GetX() < b->GetX(); });
        break;
    case OrderDirection::LEFT:
        std::stable_sort(neighbors.begin(), neighbors.end(),
                         [](const PageElement* a, const PageElement* b) { return a->GetX() > b->GetX(); });
        break;
    case OrderDirection::BOTTOM:
        std::stable_sort(neighbors.begin(), neighbors.end(),
                         [](const PageElement* a, const PageElement* b) { return a->GetY() > b->GetY(); });
        break;
    case OrderDirection::TOP:
        std::stable_sort(neighbors.begin(), neighbors.end(),
                         [](const PageElement* a, const PageElement* b) { return a->GetY() < b->GetY(); });
        break;
    case OrderDirection::ANGLE:
        // Counter-clockwise from the positive x axis: the upper half (y >= 0)
        // first; on one ray the farther (larger x) first.
        std::stable_sort(neighbors.begin(), neighbors.end(), [x0, y0](const PageElement* a, const PageElement* b) {
            const double ax = a->GetX() - x0;
            const double ay = a->GetY() - y0;
            const double bx = b->GetX() - x0;
            const double by = b->GetY() - y0;
            const bool aUpper = ay >= 0.0;
            const bool bUpper = by >= 0.0;
            if (aUpper != bUpper)
                return aUpper;
            switch (GeometryToolbox::DetermineVectorOrientation(ax, ay, bx, by))
            {
            case VectorOrientation::Left:
                return true;
            case VectorOrientation::Right:
                return false;
            case VectorOrientation::Collinear:
                break;
            }
            return ax > bx;
        });
        break;
    }
}
}

std::vector<std::unique_ptr<StructuralAnalysis>> StructuralAnalyzer::AnalyzePage(const Page* page) const
{
    std::vector<PageElement*> elements;
    if (page)
    {
        elements.reserve(page->PageElements.size());
        for (const auto& element : page->PageElements)
            elements.push_back(element.get());
    }
    return AnalyzePageElements(elements);
}

std::vector<std::unique_ptr<StructuralAnalysis>> StructuralAnalyzer::AnalyzePageElements(
    const std::vector<PageElement*>& pageElements) const
{
    const std::vector<PageElement*> elements = pageElements;
    std::vector<std::unique_ptr<StructuralAnalysis>> result;

    // Only the given elements take part (the editor's floating preview element,
    // for one, never does).
    const std::unordered_set<const PageElement*> members(elements.begin(), elements.end());
    for (PageElement* element : elements)
    {
        element->IsVisited = false;
        element->IsJumpedTo = false;
        element->BfsParent = nullptr;
    }
    for (PageElement* element : elements)
    {
        PageElement* jump = element->GetJumpElement();
        if (jump && members.count(jump))
            jump->IsJumpedTo = true;
    }

    for (PageElement* start : elements)
    {
        if (start->IsVisited)
            continue;
        auto analysis = std::make_unique<StructuralAnalysis>();
        bool isTree = true;
        std::deque<PageElement*> queue;
        start->IsVisited = true;
        queue.push_back(start);
        while (!queue.empty())
        {
            PageElement* current = queue.front();
            queue.pop_front();
            analysis->ComponentPageElements.push_back(current);

            std::vector<PageElement*> neighbors = current->GetNeighbors();
            if (current->NestedParent)
                neighbors.push_back(current->NestedParent);
            neighbors.insert(neighbors.end(), current->NestedChildren.begin(), current->NestedChildren.end());
            for (PageElement* neighbor : neighbors)
            {
                if (!neighbor || !members.count(neighbor))
                    continue;
                if (!neighbor->IsVisited)
                {
                    neighbor->IsVisited = true;
                    neighbor->BfsParent = current;
                    queue.push_back(neighbor);
                }
                else if (neighbor != current->BfsParent)
                    isTree = false;
            }
        }

        if (isTree)
        {
            int noInwardCount = 0;
            int noOutwardCount = 0;
            int noInwardIndex = 0;
            int noOutwardIndex = 0;
            const auto& component = analysis->ComponentPageElements;
            for (int i = 0; i < static_cast<int>(component.size()); ++i)
            {
                const PageElement* e = component[i];
                if (e->IsJumpedTo)
                    continue;
                if (e->GetInConnections().empty())
                {
                    ++noInwardCount;
                    noInwardIndex = i;
                }
                if (e->GetOutBranches().empty())
                {
                    ++noOutwardCount;
                    noOutwardIndex = i;
                }
            }
            if (noOutwardCount == 1)
            {
                analysis->IsInwardTree = true;
                analysis->PrimaryStructuralDirection = StructuralDirection::InwardTree;
                analysis->RootIndex = noOutwardIndex;
            }
            if (noInwardCount == 1)
            {
                analysis->IsOutwardTree = true;
                analysis->PrimaryStructuralDirection = StructuralDirection::OutwardTree;
                analysis->RootIndex = noInwardIndex;
            }
        }
        result.push_back(std::move(analysis));
    }

    for (auto& analysis : result)
    {
        findFlowDirections(*analysis);
        if (!isTreeDirection(analysis->PrimaryStructuralDirection))
            findRoot(*analysis);
    }
    return result;
}

std::vector<PageElement*> StructuralAnalyzer::GetOrderedNeighbors(PageElement* pageElement,
                                                                  const StructuralAnalysis* structuralAnalysis) const
{
    std::vector<PageElement*> result;
    if (!pageElement)
        return result;
    if (pageElement->NestedParent)
        result.push_back(pageElement->NestedParent);
    const std::vector<PageElement*> children = orderNestedChildren(pageElement);
    result.insert(result.end(), children.begin(), children.end());

    // Counts by side: LEFT, RIGHT, TOP, BOTTOM, STRAIGHT (the enumeration's values).
    std::array<long, 5> counts{0, 0, 0, 0, 0};
    std::vector<PageElement*> inNeighbors;
    std::vector<PageElement*> outNeighbors;
    for (const HyperConnection* connection : pageElement->GetInConnections())
    {
        counts[static_cast<int>(connection->GetTargetConnectionDirection())] +=
            static_cast<long>(connection->Branches.size());
        for (const auto& branch : connection->Branches)
            appendUnique(inNeighbors, branch->Source);
    }
    for (const HyperConnectionBranch* branch : pageElement->GetOutBranches())
    {
        counts[static_cast<int>(branch->GetSourceConnectionDirection())] += 1;
        if (branch->Connection)
            appendUnique(outNeighbors, branch->Connection->Target);
    }

    int positiveCount = 0;
    int positiveSide = 0;
    for (int i = 0; i < 5; ++i)
        if (counts[i] > 0)
        {
            ++positiveCount;
            positiveSide = i;
        }
    if (positiveCount == 0)
        return result;

    const bool isInwardOrOutwardTree =
        structuralAnalysis && (structuralAnalysis->IsInwardTree || structuralAnalysis->IsOutwardTree);
    const StructuralDirection secondary =
        structuralAnalysis ? structuralAnalysis->SecondaryStructuralDirection : StructuralDirection::None;
    OrderDirection mode = OrderDirection::ANGLE;
    if (positiveCount == 1)
    {
        const auto side = static_cast<ConnectionDirection>(positiveSide);
        if (side == ConnectionDirection::LEFT || side == ConnectionDirection::RIGHT)
            mode = !isInwardOrOutwardTree && secondary == StructuralDirection::BottomToTop ? OrderDirection::TOP
                                                                                           : OrderDirection::BOTTOM;
        else if (side == ConnectionDirection::TOP || side == ConnectionDirection::BOTTOM)
            mode = !isInwardOrOutwardTree && secondary == StructuralDirection::RightToLeft ? OrderDirection::LEFT
                                                                                           : OrderDirection::RIGHT;
    }
    sortNeighbors(inNeighbors, mode, pageElement);
    sortNeighbors(outNeighbors, mode, pageElement);

    // Sooner hints first; at equal hints the elements this one points to first.
    // Hints outside the allowed range count as its nearest end.
    auto hintOf = [](const PageElement* e) {
        return std::clamp(e->GetChangeOrderHint(), kMinOrderHint, kMaxOrderHint);
    };
    for (int hint = kMinOrderHint; hint <= kMaxOrderHint; ++hint)
    {
        for (PageElement* e : outNeighbors)
            if (hintOf(e) == hint)
                result.push_back(e);
        for (PageElement* e : inNeighbors)
            if (hintOf(e) == hint)
                result.push_back(e);
    }
    return result;
}
