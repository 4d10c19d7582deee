#pragma once
// The arithmetic of a tile list, free of windows: where the arrows and the
// tile slots stand, how many tiles are visible, how far an arrow click
// scrolls, and which tiles a scroll hides and shows. All sizes are whole
// pixels, each computed as the integer part of its fraction of the panel
// height WH.
//
// Tiles are indexed from 0 (leftmost). In the two-row kinds (Small and
// ExtraSmall) even indexes are the upper row and odd indexes the lower row of
// the same column, and the first visible index is always even.

enum class ListItemType
{
    Small = 0,      // square tiles in two rows
    Narrow = 1,     // tall tiles in one row
    ExtraSmall = 2, // narrow tiles in two rows
};

struct ListSelectorGeometry
{
    // widgetHeight: WH; windowWidth, windowHeight: the main window's client
    // size; leftMargin: pixels added to the left arrow's x; capacity: tiles
    // visible at once, -1 for as many as fit.
    ListSelectorGeometry(ListItemType type, double widgetHeight, int windowWidth, int windowHeight, int leftMargin,
                         int capacity);

    ListItemType Type;
    int ArrowWidth = 0;
    int ArrowHeight = 0;
    int ArrowTop = 0;
    int ArrowIconWidth = 0;
    int ArrowIconHeight = 0;
    int ArrowIconTopMargin = 0;
    int LeftArrowIconLeftMargin = 0;
    int RightArrowIconLeftMargin = 0;
    int LeftArrowX = 0;
    int RightArrowX = 0;
    int FinalRight = 0;
    int ItemsLeft = 0;
    int ItemsTop = 0;
    int UsableWidth = 0;
    int GeneralMargin = 0;
    int TileWidth = 0;
    int TileHeight = 0;
    int ImageWidth = 0;
    int ImageHeight = 0;
    int Capacity = 0;
    int MoveSpeed = 1;

    // One scroll step in indexes: 1 for Narrow, 2 (one column) otherwise.
    int Step() const { return Type == ListItemType::Narrow ? 1 : 2; }
    bool IsTwoRows() const { return Type != ListItemType::Narrow; }
    // The slot of the tile at relative index r (index - first visible index).
    int SlotX(int relativeIndex) const;
    int SlotY(int relativeIndex) const;
    int ImageLeftMargin() const { return (TileWidth - ImageWidth) / 2; }
    int ImageTopMargin() const { return (TileHeight - ImageHeight) / 2; }

    // The first visible index after one right (left) arrow click from
    // startIndex in a list of count tiles with this capacity and move speed.
    static int ScrolledRight(int startIndex, int count, int capacity, int moveSpeed, int step);
    static int ScrolledLeft(int startIndex, int capacity, int moveSpeed, int step);
};
