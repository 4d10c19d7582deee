/*
 * Builds the captioned picture of an object's tile and swaps it on an existing tile. Redraw stores
 * the new picture in the list item first and then points the button at it.
 */
#include "InterfaceEngine/Panel/ObjectTile.h"

#include "InterfaceEngine/Panel/ListItem.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/ButtonInfo.h"
#include "InterfaceEngine/Toolkit/InterfaceToolbox.h"

#include <QtWidgets/QWidget>

std::string ObjectTile::Caption(int number, const std::string& name)
{
    return std::to_string(number) + "\n\n" + name;
}

QImage ObjectTile::DrawPicture(int number, const std::string& name)
{
    const double wh = PrimaryWindow::GetWidgetHeight();
    return InterfaceToolbox::ConvertTextToBitmap(Caption(number, name), static_cast<int>(0.336 * wh),
                                                 static_cast<int>(0.72 * wh), nullptr, false);
}

void ObjectTile::Redraw(ListItem* listItem, int number, const std::string& name)
{
    if (!listItem)
        return;
    listItem->Picture = DrawPicture(number, name);
    if (ButtonInfo* button = listItem->TheButtonInfo)
    {
        // The icon is a pointer into the list item, not a copy, so the item must outlive the
        // button's use of it.
        button->IconImage = &listItem->Picture;
        if (button->Hwnd)
            button->Hwnd->repaint();
    }
}
