#include "BaseEngine/Layout3d.h"

#include "BaseEngine/PageElement.h"
#include "BaseEngine/StructuralAnalysis.h"
#include "ElementEngine/Element.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;

bool requiresData(const PageElement* pageElement)
{
    return pageElement->TheElement && pageElement->TheElement->RequiresData;
}
}

void Layout3d::Layout(const std::vector<std::unique_ptr<StructuralAnalysis>>& allStructuralAnalysis)
{
    std::int32_t rootZ3d = 0;
    for (const auto& structuralAnalysis : allStructuralAnalysis)
    {
        if (!structuralAnalysis)
            continue;
        rootZ3d -= layoutComponent(*structuralAnalysis, rootZ3d);
    }
}

std::int32_t Layout3d::layoutComponent(const StructuralAnalysis& structuralAnalysis, std::int32_t rootZ3d)
{
    const double s = PrimaryWindow::GetPixelScale();
    std::int32_t height = 0;

    // Pie charts stand on the axis, stacked upwards from rootZ3d.
    std::vector<PageElement*> ringElements;
    for (PageElement* pageElement : structuralAnalysis.ComponentPageElements)
    {
        if (requiresData(pageElement))
        {
            pageElement->X3d = 0.0;
            pageElement->Y3d = 0.0;
            pageElement->Z3d = static_cast<double>(rootZ3d + height);
            pageElement->Radius3d = 200.0 * s;
            pageElement->Tetha3d = 0.0;
            height = static_cast<std::int32_t>(height + pageElement->GetHeight() + 200.0 * s);
        }
        else
        {
            ringElements.push_back(pageElement);
        }
    }
    if (ringElements.empty())
        return height;

    // Equal orders keep the component's order, which is one order an
    // unstable sort could give as well.
    std::stable_sort(ringElements.begin(), ringElements.end(),
                     [](const PageElement* a, const PageElement* b) { return a->DfsOrder < b->DfsOrder; });

    const std::int32_t levelHeight = static_cast<std::int32_t>(600.0 * s);
    std::int32_t level = 0;
    std::int32_t levelCapacity = 1;
    std::int32_t levelStart = 0;
    const std::int32_t count = static_cast<std::int32_t>(ringElements.size());
    for (std::int32_t popIndex = 0; popIndex < count; ++popIndex)
    {
        PageElement* pageElement = ringElements[static_cast<size_t>(popIndex)];
        const std::int32_t inLevelNumber = (popIndex - levelStart) % levelCapacity;
        if (popIndex == 0)
            pageElement->Tetha3d = kPi / 2.0;
        else if (level % 2 == 1)
            pageElement->Tetha3d = inLevelNumber * 2.0 * kPi / levelCapacity;
        else
            pageElement->Tetha3d = (levelCapacity - inLevelNumber) * 2.0 * kPi / levelCapacity;
        pageElement->Level3d = level;
        pageElement->Radius3d = (level + 1) * 300.0 * s;
        if (inLevelNumber == levelCapacity - 1)
        {
            level += 1;
            levelCapacity = levelCapacity == 1 ? 4 : levelCapacity + 2;
            levelStart = popIndex + 1;
        }
    }
    const std::int32_t levelCount = level + 1;

    for (PageElement* pageElement : ringElements)
    {
        pageElement->X3d = std::cos(pageElement->Tetha3d) * pageElement->Radius3d;
        pageElement->Y3d = std::sin(pageElement->Tetha3d) * pageElement->Radius3d;
        pageElement->Z3d = static_cast<double>(rootZ3d - height - pageElement->Level3d * levelHeight);
    }
    return static_cast<std::int32_t>(500.0 * s + height + levelCount * levelHeight);
}
