/*
 * Clones and releases an element's formatting; the brush is the only member held by pointer, so it
 * is cloned or reset while the others are plain values.
 */
#include "BaseEngine/PageElementFormat.h"

void PageElementFormat::ClearMemory()
{
    if (Background)
    {
        Background->ClearMemory();
        Background.reset();
    }
}

std::unique_ptr<PageElementFormat> PageElementFormat::Clone() const
{
    auto copy = std::make_unique<PageElementFormat>();
    copy->Background = Background ? Background->Clone() : nullptr;
    copy->IsBold = IsBold;
    copy->IsItalic = IsItalic;
    copy->IsUnderline = IsUnderline;
    copy->IsStrikethrough = IsStrikethrough;
    copy->TheAlignment = TheAlignment;
    return copy;
}
