#pragma once
// The picture of a page, movement or data-source tile: the object's running
// number, two line feeds and its name, drawn into a bitmap 0.336 WH wide and
// 0.72 WH high. The editors draw it again after a rename.
#include <QtGui/QImage>

#include <string>

class ListItem;

class ObjectTile
{
public:
    ObjectTile() = delete;

    static std::string Caption(int number, const std::string& name);
    static QImage DrawPicture(int number, const std::string& name);
    // Puts a new picture on the tile (its button's icon) and repaints it at
    // once; nothing without a tile.
    static void Redraw(ListItem* listItem, int number, const std::string& name);
};
