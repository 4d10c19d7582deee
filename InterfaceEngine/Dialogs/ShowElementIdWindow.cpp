/*
 * Opens a small window whose label gives the id of the element selected at that moment; the text
 * is set once in Show, and this code does not update it when the selection changes.
 */
#include "InterfaceEngine/Dialogs/ShowElementIdWindow.h"

// The wrapped controls' inline accessors need the complete QWidget.
#include <QtWidgets/QWidget>

#include "BaseEngine/PageElement.h"
#include "InterfaceEngine/Dialogs/DialogLookup.h"
#include "InterfaceEngine/Dialogs/DialogSupport.h"
#include "InterfaceEngine/Toolkit/GoodLabel.h"

ShowElementIdWindow::ShowElementIdWindow() = default;
ShowElementIdWindow::~ShowElementIdWindow() = default;

void ShowElementIdWindow::Show()
{
    PageElement* element = DialogSupport::GetSelectedElement();
    SetBottomLeft();
    InterfaceWindow::Show(350, 120, "ShowElementIdWindow", "Element ID", nullptr, 100);
    dialoglookup::Attach(this);
    label_ = std::make_unique<GoodLabel>();
    label_->Show(GetHwnd(), 20, 30, 300, 50, true);
    // Without a selected element the label reads "Element ID: 0".
    label_->SetText("Element ID: " + std::to_string(element ? element->GetElementId() : 0));
}
