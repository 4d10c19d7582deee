/*
 * Declares the menu command handlers, which all share one signature so that each can serve as a
 * button's click callback, together with the texts their message boxes show. A handler takes what
 * it needs from the engine and the shell slots, not from the button.
 */
#pragma once
// The Edit, View, Presentation and Help commands of the title-bar menu, also
// reached from the toolbar and the keyboard shortcuts (with no button). The
// File commands are in FileCommands.h.
#include <string>

// A forward declaration is enough, since the handlers take only a pointer.
struct ButtonInfo;

void OnCopyMenuClick(ButtonInfo* button);
void OnPasteMenuClick(ButtonInfo* button);
void OnDeleteMenuClick(ButtonInfo* button);
void OnCopySizeClick(ButtonInfo* button);
void OnPasteSizeClick(ButtonInfo* button);
void OnCopyFormatClick(ButtonInfo* button);
void OnPasteFormatClick(ButtonInfo* button);
void OnUndoMenuClick(ButtonInfo* button);

void OnPanToTopLeftMenuClick(ButtonInfo* button);
void OnResetZoomMenuClick(ButtonInfo* button);
void OnZoomInMenuClick(ButtonInfo* button);
void OnZoomOutMenuClick(ButtonInfo* button);
// Shows a message box in either case: the Esc hint before full screen starts, or a notice when
// there is no current page.
void OnFullScreenMenuClick(ButtonInfo* button);
void OnExportToImageMenuClick(ButtonInfo* button);
void OnBackgroundsMenuClick(ButtonInfo* button);
// Flips a flag of the current page and updates the menu to match; does nothing without a page.
void OnBlackOrWhiteBordersAndConnectionsMenuClick(ButtonInfo* button);

void OnUserDefinedNavigateIn2DMenuClick(ButtonInfo* button);
void OnAutoAnimateIn3dMenuClick(ButtonInfo* button);
void OnAutoAnimateIn2dMenuClick(ButtonInfo* button);

void OnHelpWebPageMenuClick(ButtonInfo* button);
void OnAboutMenuClick(ButtonInfo* button);
void OnCreditsMenuClick(ButtonInfo* button);
void OnWebsiteMenuClick(ButtonInfo* button);
void OnLicenseAgreementMenuClick(ButtonInfo* button);
void OnThirdPartyLibrariesMenuClick(ButtonInfo* button);

namespace MenuCommandTexts
{
// Shown before full screen starts, under the same caption as NoPageText.
constexpr const char* FullScreenText = "Use Esc key to exit full screen";
constexpr const char* FullScreenCaption = "Attention";
constexpr const char* NoPageText = "There is no page to show in full screen.";
// Asked with OK and Cancel; only OK opens the page.
constexpr const char* HelpWebPageText = "Help web page will open in your web browser, Do you want to continue?";
constexpr const char* WebsiteText = "Talvermind Zavu website will open in your web browser, Do you want to continue?";
constexpr const char* WebPageCaption = "Web page opening";
// Followed by the page's address.
constexpr const char* WebPageErrorText = "Unable to open the web page in a web browser. Its address is:\r\n\r\n";
constexpr const char* ErrorCaption = "Error";
} // namespace MenuCommandTexts
