#include "InterfaceEngine/Panel/ObjectTile.h"

#include "InterfaceEngine/Panel/ListItem.h"
#include "InterfaceEngine/Panel/TheWidget.h"
#include "InterfaceEngine/Toolkit/ButtonInfo.h"

#include <QtWidgets/QWidget>

void ObjectTile::Redraw(ListItem* listItem, int number, const std::string& name)
{
    if (!listItem)
        return;
    listItem->Picture = TheWidget::CreateObjectTilePicture(number, name);
    if (ButtonInfo* button = listItem->TheButtonInfo)
    {
        button->IconImage = &listItem->Picture;
        if (button->Hwnd)
            button->Hwnd->repaint();
    }
}
