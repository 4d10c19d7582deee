/*
 * Lets the user change the name of one page: Show copies the name into a text box, and
 * OnOkButtonClick copies it back and refreshes the page's tile. The page and tile pointers are
 * kept between the two calls without being owned, so both must stay alive until the window is
 * done. Closing by other means leaves the page as it was.
 */
#include "InterfaceEngine/Panel/EditPageWindow.h"

// The wrapped controls' inline accessors need the complete QWidget.
#include <QtWidgets/QWidget>

#include "BaseEngine/Page.h"
#include "InterfaceEngine/Dialogs/DialogLookup.h"
#include "InterfaceEngine/Dialogs/DialogSupport.h"
#include "InterfaceEngine/Panel/ObjectTile.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/GoodLabel.h"
#include "InterfaceEngine/Toolkit/GoodTextBox.h"

#include <QtWidgets/QLineEdit>

EditPageWindow::EditPageWindow() = default;
EditPageWindow::~EditPageWindow() = default;

void EditPageWindow::Show(Page* page, ListItem* listItem)
{
    using S = DialogSupport;
    page_ = page;
    listItem_ = listItem;
    SetBottomLeft();
    whiteBoxes_.push_back(S::PickBox(S::Box(170, 30, 770, 80), S::Box(120, 30, 520, 70)));
    InterfaceWindow::Show(S::Pick(800, 550), 260, "EditPageWindow", "Edit page", nullptr, 100);
    dialoglookup::Attach(this);
    QWidget* window = GetHwnd();

    label_ = std::make_unique<GoodLabel>();
    label_->Show(window, 20, 40, S::Pick(155, 105), 50, true);
    label_->SetText("Page name:");
    goodTextBox_ = std::make_unique<GoodTextBox>();
    goodTextBox_->Show(window, S::Pick(180, 130), 40, S::Pick(580, 380), S::Pick(30, 20), true);
    // The limit comes after the name: a longer name already held shows whole.
    goodTextBox_->SetText(page ? page->GetName() : std::string());
    goodTextBox_->SetTextLimit(20);
    // Selecting the whole name lets the first keystroke replace it; a control of another type just
    // gets the focus.
    if (auto* edit = qobject_cast<QLineEdit*>(goodTextBox_->GetHwnd()))
        edit->selectAll();
    goodTextBox_->GetHwnd()->setFocus();

    ButtonCreator::CreateSimpleButton(window, S::Pick(560, 310), 110, 200, onEditPageOkButtonClick, "Ok", false);
}

void EditPageWindow::OnOkButtonClick()
{
    // A null page skips the write but still closes the window. The tile is redrawn after SetName
    // because it takes the name from the page.
    if (page_)
    {
        page_->SetName(goodTextBox_->GetText());
        ObjectTile::Redraw(listItem_, page_->GetNumber(), page_->GetName());
    }
    Close();
}

// Finds the dialog from the clicked button's record; when none is found, the click has no effect.
void onEditPageOkButtonClick(ButtonInfo* buttonInfo)
{
    if (auto* dialog = dialoglookup::FromButton<EditPageWindow>(buttonInfo))
        dialog->OnOkButtonClick();
}
