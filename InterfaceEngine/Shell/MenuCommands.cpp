#include "InterfaceEngine/Shell/MenuCommands.h"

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
    TheMenu::HideSelectedExpandedMenu();
    ShellSlots::Call(slot, std::forward<Args>(args)...);
}

void openWebPage(const char* question, const std::string& address)
{
    TheMenu::HideSelectedExpandedMenu();
    if (MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), question, WebPageCaption, MessageBox::OK_CANCEL) ==
        MessageBox::ID_OK)
        WebPage::Open(address);
}
} // namespace

void OnCopyMenuClick(ButtonInfo*) { InteractionEngine::Copy(); }
void OnPasteMenuClick(ButtonInfo*) { InteractionEngine::Paste(); }
void OnDeleteMenuClick(ButtonInfo*) { InteractionEngine::DeleteSelected(); }
void OnCopySizeClick(ButtonInfo*) { InteractionEngine::CopySize(); }
void OnPasteSizeClick(ButtonInfo*) { InteractionEngine::PasteSize(); }
void OnCopyFormatClick(ButtonInfo*) { InteractionEngine::CopyFormat(); }
void OnPasteFormatClick(ButtonInfo*) { InteractionEngine::PasteFormat(); }
void OnUndoMenuClick(ButtonInfo*) { InteractionEngine::Undo(); }

void OnPanToTopLeftMenuClick(ButtonInfo*) { InteractionEngine::PanToTopLeft(); }
void OnResetZoomMenuClick(ButtonInfo*) { InteractionEngine::SetZoom(1.0); }
void OnZoomInMenuClick(ButtonInfo*) { InteractionEngine::OnMouseWheel(0, 0, 1); }
void OnZoomOutMenuClick(ButtonInfo*) { InteractionEngine::OnMouseWheel(0, 0, -1); }

void OnExportToImageMenuClick(ButtonInfo*) { showWindow(ShellSlots::ShowExportToImage); }
void OnBackgroundsMenuClick(ButtonInfo*) { showWindow(ShellSlots::ShowBackgrounds); }

void OnBlackOrWhiteBordersAndConnectionsMenuClick(ButtonInfo*)
{
    Page* page = InteractionEngine::GetPage();
    if (!page)
        return;
    page->SetIsBlackBordersAndConnections(!page->GetIsBlackBordersAndConnections());
    TheMenu::SetBlackOrWhiteBordersAndConnections(!page->GetIsBlackBordersAndConnections());
}

void OnUserDefinedNavigateIn2DMenuClick(ButtonInfo*) { showWindow(ShellSlots::ShowAnimationSettings, true, false); }
void OnAutoAnimateIn3dMenuClick(ButtonInfo*) { showWindow(ShellSlots::ShowAnimationSettings, false, true); }
void OnAutoAnimateIn2dMenuClick(ButtonInfo*) { showWindow(ShellSlots::ShowAnimationSettings, false, false); }

void OnHelpWebPageMenuClick(ButtonInfo*) { openWebPage(HelpWebPageText, WebPage::HelpWebPageAddress()); }
void OnWebsiteMenuClick(ButtonInfo*) { openWebPage(WebsiteText, WebPage::WebsiteAddress()); }
void OnAboutMenuClick(ButtonInfo*) { showWindow(ShellSlots::ShowAbout); }
void OnCreditsMenuClick(ButtonInfo*) { showWindow(ShellSlots::ShowCredits); }
void OnLicenseAgreementMenuClick(ButtonInfo*) { showWindow(ShellSlots::ShowLicenseAgreement); }
void OnThirdPartyLibrariesMenuClick(ButtonInfo*) { showWindow(ShellSlots::ShowThirdPartyLibraries); }
