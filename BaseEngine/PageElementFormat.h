#pragma once

#include "BaseEngine/TalvermindBrush.h"

#include <cstdint>
#include <memory>

// Horizontal alignment of an element's text (stored in documents by value).
enum class PageElementAlignment : std::int32_t
{
    LEFT = 0,
    CENTER = 1,
    RIGHT = 2,
};

// An element's fill brush and text formatting.
class PageElementFormat
{
public:
    PageElementFormat() = default;

    // Releases the brush, when there is one.
    void ClearMemory();
    // Copies the flags and the alignment and clones the brush (none stays none).
    std::unique_ptr<PageElementFormat> Clone() const;

    std::unique_ptr<TalvermindBrush> Background;
    bool IsBold = false;
    bool IsItalic = false;
    bool IsUnderline = false;
    bool IsStrikethrough = false;
    PageElementAlignment TheAlignment = PageElementAlignment::LEFT;
};
