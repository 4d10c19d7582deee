/*
 * Connects the panel and the menu to the dialogs through static function slots, so that they can
 * open a window by calling a slot. Install fills the slots and Uninstall sets them back to null.
 * Each command checks that it has something to work on, where that matters, then creates the
 * dialog with new and shows it without keeping a pointer.
 */
#include "InterfaceEngine/Dialogs/DialogCommands.h"

#include "BaseEngine/Page.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Dialogs/AboutWindow.h"
#include "InterfaceEngine/Dialogs/AdjustStopTimeWindow.h"
#include "InterfaceEngine/Dialogs/BackgroundsWindow.h"
#include "InterfaceEngine/Dialogs/ChangeOrderHintWindow.h"
#include "InterfaceEngine/Dialogs/CreditsWindow.h"
#include "InterfaceEngine/Dialogs/JumpElementWindow.h"
#include "InterfaceEngine/Dialogs/LicenseAgreementWindow.h"
#include "InterfaceEngine/Dialogs/ShowElementIdWindow.h"
#include "InterfaceEngine/Dialogs/ThirdPartyLibrariesWindow.h"
#include "InterfaceEngine/Panel/EditDataWindow.h"
#include "InterfaceEngine/Panel/EditNavigationWindow.h"
#include "InterfaceEngine/Panel/EditPageWindow.h"
#include "InterfaceEngine/Panel/TheWidget.h"
#include "InterfaceEngine/Shell/ShellSlots.h"

void DialogCommands::Install()
{
    TheWidget::OpenPageEditor = OpenPageEditor;
    TheWidget::OpenNavigationEditor = OpenNavigationEditor;
    TheWidget::OpenDataEditor = OpenDataEditor;
    TheWidget::OpenElementDialog = OpenElementDialog;
    ShellSlots::ShowBackgrounds = OpenBackgrounds;
    ShellSlots::ShowAbout = OpenAbout;
    ShellSlots::ShowCredits = OpenCredits;
    ShellSlots::ShowLicenseAgreement = OpenLicenseAgreement;
    ShellSlots::ShowThirdPartyLibraries = OpenThirdPartyLibraries;
}

// Clears the same nine slots that Install sets; a slot added there needs its line here too, or it
// would keep pointing at its command.
void DialogCommands::Uninstall()
{
    TheWidget::OpenPageEditor = nullptr;
    TheWidget::OpenNavigationEditor = nullptr;
    TheWidget::OpenDataEditor = nullptr;
    TheWidget::OpenElementDialog = nullptr;
    ShellSlots::ShowBackgrounds = nullptr;
    ShellSlots::ShowAbout = nullptr;
    ShellSlots::ShowCredits = nullptr;
    ShellSlots::ShowLicenseAgreement = nullptr;
    ShellSlots::ShowThirdPartyLibraries = nullptr;
}

void DialogCommands::OpenPageEditor(Page* page, ListItem* listItem)
{
    if (!page)
        return;
    // The picture bands are chosen before Show, as in the other commands that set them.
    auto* dialog = new EditPageWindow();
    dialog->UnsetShowBottomImage();
    dialog->SetShowTopImage();
    dialog->Show(page, listItem);
}

void DialogCommands::OpenNavigationEditor(Navigation* navigation, ListItem* listItem)
{
    if (!navigation)
        return;
    auto* dialog = new EditNavigationWindow();
    dialog->Show(navigation, listItem);
}

void DialogCommands::OpenDataEditor(Data* data, ListItem* listItem)
{
    if (!data)
        return;
    auto* dialog = new EditDataWindow();
    dialog->UnsetShowBottomImage();
    dialog->SetShowTopImage();
    dialog->Show(data, listItem);
}

void DialogCommands::OpenElementDialog(int which)
{
    // The dialogs act on the one selected element.
    Page* page = InteractionEngine::GetPage();
    // Stricter than DialogSupport::GetSelectedElement, which takes the first of several: with none
    // or with two selected, no dialog opens.
    if (!page || page->GetSelectedPageElements().size() != 1)
        return;
    // The number comes from the caller; one outside 0 to 3 does nothing.
    switch (which)
    {
    case 0:
        (new AdjustStopTimeWindow())->Show();
        break;
    case 1:
        (new ChangeOrderHintWindow())->Show();
        break;
    case 2:
        (new JumpElementWindow())->Show();
        break;
    case 3:
    {
        // The only element dialog here whose picture bands are changed, hence the named pointer.
        auto* dialog = new ShowElementIdWindow();
        dialog->UnsetShowBottomImage();
        dialog->SetShowTopImage();
        dialog->Show();
        break;
    }
    default:
        break;
    }
}

void DialogCommands::OpenBackgrounds()
{
    // Without a page the dialog would have nowhere to store its choices, so it is not opened.
    if (InteractionEngine::GetPage())
        (new BackgroundsWindow())->Show();
}

// This and the information windows below need no page, so they open unconditionally.
void DialogCommands::OpenAbout()
{
    (new AboutWindow())->Show();
}

void DialogCommands::OpenCredits()
{
    (new CreditsWindow())->Show();
}

void DialogCommands::OpenLicenseAgreement()
{
    (new LicenseAgreementWindow())->Show();
}

void DialogCommands::OpenThirdPartyLibraries()
{
    (new ThirdPartyLibrariesWindow())->Show();
}
