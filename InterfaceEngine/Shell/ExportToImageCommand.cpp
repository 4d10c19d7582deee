#include "InterfaceEngine/Shell/ExportToImageCommand.h"

#include "InterfaceEngine/Dialogs/ExportToImageWindow.h"
#include "InterfaceEngine/Shell/ShellSlots.h"

void InstallExportToImageSlot()
{
    ShellSlots::ShowExportToImage = [] {
        // The dialog belongs to its window from here on.
        auto* dialog = new ExportToImageWindow();
        dialog->UnsetShowBottomImage();
        dialog->SetShowTopImage();
        dialog->Show();
    };
}
