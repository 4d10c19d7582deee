#pragma once
// The structural analysis of a page for the automatic animation order: splits
// the elements into connected components (over connections and folder nesting),
// classifies each, picks its root, and orders the neighbours of an element in
// the order the animation visits them. Keeps no state between calls.
#include <cstdint>
#include <memory>
#include <vector>

#include "BaseEngine/StructuralAnalysis.h"

class Page;
class PageElement;

// The sort mode of GetOrderedNeighbors.
enum class OrderDirection : std::int32_t
{
    TOP = 0,
    LEFT = 1,
    RIGHT = 2,
    BOTTOM = 3,
    ANGLE = 4,
};

class StructuralAnalyzer
{
public:
    // AnalyzePageElements on the page's elements.
    std::vector<std::unique_ptr<StructuralAnalysis>> AnalyzePage(const Page* page) const;
    // One analysis per component, in the order the components were found. Writes
    // the elements' IsVisited, IsJumpedTo and BfsParent; changes no list order.
    std::vector<std::unique_ptr<StructuralAnalysis>> AnalyzePageElements(
        const std::vector<PageElement*>& pageElements) const;
    // The neighbours of pageElement in visiting order: its folder, its nested
    // children (top to bottom, then by columns), then the elements it points to
    // and those that point to it, by order hint and by geometry. The element's
    // own lists are left as they were. structuralAnalysis is its component.
    std::vector<PageElement*> GetOrderedNeighbors(PageElement* pageElement,
                                                  const StructuralAnalysis* structuralAnalysis) const;
};
