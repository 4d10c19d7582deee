#pragma once
// The 3D layout of a page for 3D animations. Each connected component becomes
// a column around the vertical Z axis: its ordinary elements sit on
// horizontal rings of growing radius (1, 4, 6, 8, ... elements), one ring
// below the other, in the order of the animation's walk (DfsOrder); its pie
// charts are stacked on the axis. The components of a page are stacked
// downwards. Writes X3d, Y3d, Z3d, Tetha3d, Radius3d and Level3d of the
// elements; sizes scale with the display's pixel scale.
#include <cstdint>
#include <memory>
#include <vector>

class StructuralAnalysis;

class Layout3d
{
public:
    Layout3d() = delete;

    // Lays out every component of one page, in the order of the vector, from
    // height 0 downwards.
    static void Layout(const std::vector<std::unique_ptr<StructuralAnalysis>>& allStructuralAnalysis);

private:
    friend class Layout3dTestAccess;

    // Lays out one component from the height rootZ3d and returns the height
    // it takes.
    static std::int32_t layoutComponent(const StructuralAnalysis& structuralAnalysis, std::int32_t rootZ3d);
};
