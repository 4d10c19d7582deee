/*
 * Keeps a fill's colours in owning pointers: a brush takes its colours over when built, and a
 * clone gets colours of its own.
 */
#include "BaseEngine/TalvermindBrush.h"

#include <utility>

TalvermindBrush::TalvermindBrush(GradientStyle style, std::unique_ptr<TalvermindColor> firstColor,
                                 std::unique_ptr<TalvermindColor> secondColor)
    : TheGradientStyle(style), FirstColor(std::move(firstColor)), SecondColor(std::move(secondColor))
{
}

TalvermindBrush::TalvermindBrush(std::unique_ptr<TalvermindColor> color)
    : TalvermindBrush(GradientStyle::SOLID, std::move(color), nullptr)
{
}

void TalvermindBrush::ClearMemory()
{
    // Leaves null pointers, so calling it again does nothing and Clone then gives a brush without
    // colours.
    FirstColor.reset();
    SecondColor.reset();
}

std::unique_ptr<TalvermindBrush> TalvermindBrush::Clone() const
{
    return std::make_unique<TalvermindBrush>(TheGradientStyle, FirstColor ? FirstColor->Clone() : nullptr,
                                             SecondColor ? SecondColor->Clone() : nullptr);
}
