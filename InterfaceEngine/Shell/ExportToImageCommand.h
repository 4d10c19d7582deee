#pragma once
// The window behind the View menu's "Export to image" command (F6): fills the
// shell's slot with the image export options dialog
// (InterfaceEngine/Dialogs/ExportToImageWindow), shown with the top picture
// band and without the bottom one.

void InstallExportToImageSlot();
