#pragma once
// The View menu's "Full screen" command, also reached with F5 (with or
// without Ctrl): tells how to leave, then shows the editor's current page
// full screen (InterfaceEngine/OutputWindows/FullScreenWindow).

struct ButtonInfo;

// The clicked menu item, or null from the keyboard shortcut.
void OnFullScreenMenuClick(ButtonInfo* buttonInfo);
