#pragma once
// One tile of a tile list: its button, the object it stands for and its list.
// The floating drag button carries one too (with no list).
//
// The item owns its picture (the button's icon); it never owns the object it
// stands for (a shape, page, movement, data source, brush or colour).
#include <QtGui/QImage>

struct ButtonInfo;
class ListSelector;

class ListItem
{
public:
    ListItem(ButtonInfo* buttonInfo, void* value, ListSelector* listSelector)
        : TheButtonInfo(buttonInfo), Value(value), TheListSelector(listSelector)
    {
    }

    ButtonInfo* TheButtonInfo;
    void* Value;
    ListSelector* TheListSelector;
    // The tile's picture; the button's IconImage points at it.
    QImage Picture;
};
