#pragma once
// The editors put a new picture on a page, movement or data-source tile after
// a rename (the panel's tile picture: number, two line feeds, name).
#include <string>

class ListItem;

class ObjectTile
{
public:
    ObjectTile() = delete;

    // Puts the new picture on the tile (its button's icon) and repaints it at
    // once; nothing without a tile.
    static void Redraw(ListItem* listItem, int number, const std::string& name);
};
