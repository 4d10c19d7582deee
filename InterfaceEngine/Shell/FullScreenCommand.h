#pragma once
// The window behind the View menu's "Full screen" command (F5): fills the
// shell's slot with the full-screen page window on the editor's current page
// (InterfaceEngine/OutputWindows/FullScreenWindow).

void InstallFullScreenSlot();
