#pragma once

#include "BaseEngine/TalvermindColor.h"

#include <cstdint>
#include <memory>

// How the two colours of a brush are combined (stored in documents by value).
enum class GradientStyle : std::int32_t
{
    EMPTY = 0,
    SOLID = 1,
    LINEAR_LEFT = 2,
    LINEAR_RIGHT = 3,
    LINEAR_UP = 4,
    LINEAR_DOWN = 5,
    RADIAL_IN = 6,
    RADIAL_OUT = 7,
};

// A fill: a gradient style with a main colour and an optional second colour
// (without one the brush is drawn with the first colour alone).
class TalvermindBrush
{
public:
    // Takes ownership of both colours; the second may be null.
    TalvermindBrush(GradientStyle style, std::unique_ptr<TalvermindColor> firstColor,
                    std::unique_ptr<TalvermindColor> secondColor);
    // A SOLID brush of one colour.
    explicit TalvermindBrush(std::unique_ptr<TalvermindColor> color);

    // Releases both colours (the brush object itself belongs to its owner).
    void ClearMemory();
    // Same style, clones of the present colours (a missing second colour stays missing).
    std::unique_ptr<TalvermindBrush> Clone() const;

    GradientStyle TheGradientStyle = GradientStyle::SOLID;
    std::unique_ptr<TalvermindColor> FirstColor;
    std::unique_ptr<TalvermindColor> SecondColor;
};
