#pragma once
// The View menu's "Export to image" command, also reached with F6: the image
// export options dialog (InterfaceEngine/Dialogs/ExportToImageWindow) with
// the top picture band and without the bottom one.

struct ButtonInfo;

// The clicked menu item, or null from the keyboard shortcut.
void OnExportToImageMenuClick(ButtonInfo* buttonInfo);
