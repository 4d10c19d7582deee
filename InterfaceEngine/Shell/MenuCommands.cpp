/*
 * Carries out the menu's commands by passing each one on to a shell slot, the interaction engine
 * or the current page. Handlers ignore their button argument, so a caller may pass null. Commands
 * that open a window, a web page or full screen hide the expanded drop-down before anything else,
 * while the editing and zoom commands leave it alone. The state they act on, such as the book, the
 * page and the zoom, lives in the engine and is read afresh on each call.
 */
#include "InterfaceEngine/Shell/MenuCommands.h"

#include "BaseEngine/BookFile.h"
#include "BaseEngine/Page.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Shell/ShellSlots.h"
#include "InterfaceEngine/Shell/TheMenu.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "Platform/WebPage.h"

using namespace MenuCommandTexts;

namespace
{
// Commands that open a window close the drop-down first.
template <typename Slot, typename... Args>
void showWindow(const Slot& slot, Args&&... args)
{
    // Hiding comes before the slot call, so the drop-down is already gone when the slot's code
    // runs.
    TheMenu::HideSelectedExpandedMenu();
    ShellSlots::Call(slot, std::forward<Args>(args)...);
}

// Asks first and opens the address only on OK; any other answer returns with nothing opened. The
// question differs per caller, while the captions are shared.
void openWebPage(const char* question, const std::string& address)
{
    TheMenu::HideSelectedExpandedMenu();
    if (MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), question, WebPageCaption, MessageBox::OK_CANCEL) !=
        MessageBox::ID_OK)
        return;
    // No browser could be started: the user can still go there by hand.
    if (!WebPage::Open(address))
        MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), WebPageErrorText + address, ErrorCaption,
                                    MessageBox::OK | MessageBox::ICON_ERROR);
}
} // namespace

void OnCopyMenuClick(ButtonInfo*) { ShellSlots::Call(ShellSlots::Copy); }
void OnPasteMenuClick(ButtonInfo*) { ShellSlots::Call(ShellSlots::Paste); }
void OnDeleteMenuClick(ButtonInfo*) { ShellSlots::Call(ShellSlots::DeleteSelected); }
void OnCopySizeClick(ButtonInfo*) { ShellSlots::Call(ShellSlots::CopySize); }
void OnPasteSizeClick(ButtonInfo*) { ShellSlots::Call(ShellSlots::PasteSize); }
void OnCopyFormatClick(ButtonInfo*) { ShellSlots::Call(ShellSlots::CopyFormat); }
void OnPasteFormatClick(ButtonInfo*) { ShellSlots::Call(ShellSlots::PasteFormat); }
void OnUndoMenuClick(ButtonInfo*) { ShellSlots::Call(ShellSlots::Undo); }

void OnPanToTopLeftMenuClick(ButtonInfo*) { InteractionEngine::PanToTopLeft(); }
void OnResetZoomMenuClick(ButtonInfo*) { InteractionEngine::SetZoom(1.0); }
// Zooming reuses the mouse wheel path with a delta of 1 or -1 at position 0,0, so menu and wheel
// share one implementation in the engine.
void OnZoomInMenuClick(ButtonInfo*) { InteractionEngine::OnMouseWheel(0, 0, 1); }
void OnZoomOutMenuClick(ButtonInfo*) { InteractionEngine::OnMouseWheel(0, 0, -1); }

void OnFullScreenMenuClick(ButtonInfo*)
{
    TheMenu::HideSelectedExpandedMenu();
    const Book* book = InteractionEngine::GetBook();
    // A missing book gives -1 as well, so the single test below covers both no book and a page
    // that is not in it.
    const int pageIndex = book ? BookFile::FindPageIndex(*book, InteractionEngine::GetPage()) : -1;
    // No current page (it was deleted): nothing to show, and no Esc to explain.
    if (pageIndex < 0)
    {
        MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), NoPageText, FullScreenCaption, MessageBox::OK);
        return;
    }
    // The Esc hint comes before the slot call because it has to be read before full screen starts.
    MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), FullScreenText, FullScreenCaption, MessageBox::OK);
    ShellSlots::Call(ShellSlots::ShowFullScreen, pageIndex);
}


void OnExportToImageMenuClick(ButtonInfo*) { showWindow(ShellSlots::ShowExportToImage); }
void OnBackgroundsMenuClick(ButtonInfo*) { showWindow(ShellSlots::ShowBackgrounds); }

void OnBlackOrWhiteBordersAndConnectionsMenuClick(ButtonInfo*)
{
    Page* page = InteractionEngine::GetPage();
    if (!page)
        return;
    // The menu is given the opposite of the page's new flag: a page at false is set to true, and
    // the menu then receives false. Reading the flag back after the change keeps the two in step.
    page->SetIsBlackBordersAndConnections(!page->GetIsBlackBordersAndConnections());
    TheMenu::SetBlackOrWhiteBordersAndConnections(!page->GetIsBlackBordersAndConnections());
}

// The three animation commands open the same window and differ only in two flags: the first is
// true just for user-defined navigation, the second just for 3D, and automatic 2D passes both as
// false.
void OnUserDefinedNavigateIn2DMenuClick(ButtonInfo*) { showWindow(ShellSlots::ShowAnimationSettings, true, false); }
void OnAutoAnimateIn3dMenuClick(ButtonInfo*) { showWindow(ShellSlots::ShowAnimationSettings, false, true); }
void OnAutoAnimateIn2dMenuClick(ButtonInfo*) { showWindow(ShellSlots::ShowAnimationSettings, false, false); }

void OnHelpWebPageMenuClick(ButtonInfo*) { openWebPage(HelpWebPageText, WebPage::HelpWebPageAddress()); }
void OnWebsiteMenuClick(ButtonInfo*) { openWebPage(WebsiteText, WebPage::WebsiteAddress()); }
void OnAboutMenuClick(ButtonInfo*) { showWindow(ShellSlots::ShowAbout); }
void OnCreditsMenuClick(ButtonInfo*) { showWindow(ShellSlots::ShowCredits); }
void OnLicenseAgreementMenuClick(ButtonInfo*) { showWindow(ShellSlots::ShowLicenseAgreement); }
void OnThirdPartyLibrariesMenuClick(ButtonInfo*) { showWindow(ShellSlots::ShowThirdPartyLibraries); }
