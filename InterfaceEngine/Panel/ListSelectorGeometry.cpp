/*
 * Turns the panel height, the window size and a tile kind into pixel positions for a scrolling
 * tile list. The constructor works left to right: arrow, first slot, usable width, tile size, then
 * capacity, move speed and the right arrow, each step reading earlier results, so their order
 * matters. The slot methods read those fields, while the two scroll functions are static and work
 * on plain indexes.
 */
#include "InterfaceEngine/Panel/ListSelectorGeometry.h"

#include <algorithm>

namespace
{
int part(double fraction, double widgetHeight)
{
    return static_cast<int>(fraction * widgetHeight);
}
}

ListSelectorGeometry::ListSelectorGeometry(ListItemType type, double widgetHeight, int windowWidth, int windowHeight,
                                           int leftMargin, int capacity)
    : Type(type)
{
    const double wh = widgetHeight;
    ArrowHeight = part(0.72, wh);
    ArrowWidth = static_cast<int>(ArrowHeight * 2.0 / 9.0);
    // Centres the arrow in the strip: at height 250 it is 180 tall, leaving 35 pixels above and
    // below.
    ArrowTop = windowHeight - ArrowHeight - (static_cast<int>(wh) - ArrowHeight) / 2;
    ArrowIconHeight = part(0.12, wh);
    ArrowIconWidth = static_cast<int>(ArrowIconHeight * 2.0 / 3.0);
    ArrowIconTopMargin = (ArrowHeight - ArrowIconHeight) / 2;
    LeftArrowIconLeftMargin = static_cast<int>(0.25 * ArrowWidth);
    RightArrowIconLeftMargin = static_cast<int>(0.275 * ArrowWidth);

    LeftArrowX = part(1.28, wh) + leftMargin;
    ItemsLeft = LeftArrowX + ArrowWidth + part(0.08, wh);
    ItemsTop = part(0.06, wh) + (windowHeight - static_cast<int>(wh));
    UsableWidth = windowWidth - part(1.22, wh) - ArrowWidth - part(0.08, wh) - ItemsLeft;
    GeneralMargin = part(0.04, wh);

    switch (type)
    {
    case ListItemType::Small:
        TileWidth = part(0.416, wh);
        TileHeight = part(0.416, wh);
        ImageWidth = part(0.336, wh);
        ImageHeight = part(0.336, wh);
        break;
    case ListItemType::Narrow:
        TileWidth = part(0.416, wh);
        TileHeight = part(0.88, wh);
        ImageWidth = part(0.336, wh);
        ImageHeight = part(0.72, wh);
        break;
    case ListItemType::ExtraSmall:
        TileWidth = part(0.264, wh);
        TileHeight = part(0.416, wh);
        ImageWidth = part(0.24, wh);
        ImageHeight = part(0.392, wh);
        break;
    }

    if (capacity == -1)
    {
        const int stride = TileWidth + GeneralMargin;
        // A column counts only if its margin fits too: with 1175 usable pixels and a stride of 114
        // there are 10 columns, so 20 tiles in two rows. A negative width gives 0.
        const int columns = stride > 0 ? std::max(0, UsableWidth) / stride : 0;
        Capacity = IsTwoRows() ? columns * 2 : columns;
    }
    else
        Capacity = capacity;
    // Counted in steps, one fewer than the visible columns, so one column stays in view; at least
    // 1, so a small list still scrolls.
    MoveSpeed = IsTwoRows() ? std::max(1, Capacity / 2 - 1) : std::max(1, Capacity - 1);

    const int columns = IsTwoRows() ? Capacity / 2 : Capacity;
    RightArrowX = ItemsLeft + columns * (TileWidth + GeneralMargin) + part(0.08, wh);
    FinalRight = RightArrowX + ArrowWidth;
}

int ListSelectorGeometry::SlotX(int relativeIndex) const
{
    const int column = IsTwoRows() ? relativeIndex / 2 : relativeIndex;
    return ItemsLeft + column * (TileWidth + GeneralMargin);
}

int ListSelectorGeometry::SlotY(int relativeIndex) const
{
    if (IsTwoRows() && relativeIndex % 2 != 0)
        return ItemsTop + TileHeight + GeneralMargin;
    return ItemsTop;
}

int ListSelectorGeometry::ScrolledRight(int startIndex, int count, int capacity, int moveSpeed, int step)
{
    // The end is tested before each step: 25 tiles, capacity 20, speed 9 and step 2 go from 0 to
    // 6, then stop as 26 exceeds 25.
    for (int i = 0; i < moveSpeed && startIndex + capacity < count; ++i)
        startIndex += step;
    return startIndex;
}

int ListSelectorGeometry::ScrolledLeft(int startIndex, int capacity, int moveSpeed, int step)
{
    for (int i = 0; i < moveSpeed && startIndex != 0; ++i)
        startIndex = std::max(0, startIndex - step);
    return startIndex;
}
