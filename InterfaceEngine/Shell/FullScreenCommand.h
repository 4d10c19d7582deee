#pragma once
// The full-screen page view as the View menu's "Full screen" command and F5
// reach it (through ShellSlots::ShowFullScreen, after the menu has told how
// to leave): shows the editor's current page full screen
// (InterfaceEngine/OutputWindows/FullScreenWindow).

// pageIndex: the current page's index in the book (the current page is shown).
void ShowFullScreenPage(int pageIndex);
