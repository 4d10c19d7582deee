/*
 * Asks whether the exported picture keeps the current background or gets a transparent one, then
 * for the PNG file to write. The Ok handler runs the file dialog while this window is still open,
 * and only a chosen path closes it and starts the page's export.
 */
#include "InterfaceEngine/Dialogs/ExportToImageWindow.h"

// The wrapped controls' inline accessors need the complete QWidget.
#include <QtWidgets/QWidget>

#include "BaseEngine/Page.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Dialogs/DialogLookup.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/GoodRadioButton.h"
#include "Platform/FileDialog.h"

#include <string>

ExportToImageWindow::ExportToImageWindow() = default;
ExportToImageWindow::~ExportToImageWindow() = default;

void ExportToImageWindow::Show()
{
    InterfaceWindow::Show(800, 300, "ExportToImageWindow", "Export to image options", nullptr, 100);
    dialoglookup::Attach(this);
    QWidget* window = GetHwnd();

    currentRadioButton_ = std::make_unique<GoodRadioButton>();
    currentRadioButton_->Show(window, 20, 30, 250, 50, true, "Current background");
    transparentRadioButton_ = std::make_unique<GoodRadioButton>();
    transparentRadioButton_->Show(window, 20, 90, 570, 50, false, "Transparent background");
    ButtonCreator::CreateSimpleButton(window, 300, 200, 200, onExportToImageOkButtonClick, "Ok", false);

    // The current background is the choice unless the user changes it.
    currentRadioButton_->SetChecked();
    currentRadioButton_->GetHwnd()->setFocus();
}

void ExportToImageWindow::OnOkButtonClick()
{
    // Fetched before the file dialog runs; if there is no page, the window still closes but
    // nothing is exported.
    Page* page = InteractionEngine::GetPage();
    FileDialog::Request request;
    request.IsSave = true;
    request.Title = "Export to image";
    request.FilterDescription = "PNG files";
    request.FilterPattern = "*.png";
    request.DefaultExtension = "png";
    request.FileTypeLabel = "File type";
    request.AcceptLabel = "Export";
    // Without a path the handler returns early and the options stay open for another try.
    const std::optional<std::string> path = FileDialog::Run(GetHwnd(), request);
    if (!path)
        return;
    // Read before Close, so that the export below uses only local values and no control of the
    // closed window.
    const bool isTransparent = transparentRadioButton_->GetIsSelected();
    // The dialog goes first; the export then runs with the editor as owner.
    Close();
    if (page)
        page->ExportToImage(*path, isTransparent);
}

void onExportToImageOkButtonClick(ButtonInfo* buttonInfo)
{
    if (auto* dialog = dialoglookup::FromButton<ExportToImageWindow>(buttonInfo))
        dialog->OnOkButtonClick();
}
