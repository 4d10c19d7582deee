#pragma once
// One connected component of a page, as the automatic animation sees it: its
// elements, whether it is a tree with a single source or a single sink, its
// primary and secondary flow directions and the element where its animation
// starts. Made by StructuralAnalyzer.
#include <cstdint>
#include <vector>

class PageElement;

enum class StructuralDirection : std::int32_t
{
    InwardTree = 0,
    OutwardTree = 1,
    LeftToRight = 2,
    RightToLeft = 3,
    TopToBottom = 4,
    BottomToTop = 5,
    None = 6,
};

class StructuralAnalysis
{
public:
    StructuralAnalysis() = default;

    // Empties the element list (the elements themselves are not owned).
    void ClearMemory();

    // A tree whose connections all lead towards one element.
    bool IsInwardTree = false;
    // A tree whose connections all lead away from one element.
    bool IsOutwardTree = false;
    StructuralDirection PrimaryStructuralDirection = StructuralDirection::None;
    StructuralDirection SecondaryStructuralDirection = StructuralDirection::None;
    // Index into ComponentPageElements of the element the animation starts at.
    std::int32_t RootIndex = 0;
    // The component's elements in breadth-first order from its first element.
    std::vector<PageElement*> ComponentPageElements;
};
