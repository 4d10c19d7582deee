#pragma once
// The Presentation menu's three animation commands and the toolbar's two
// animation buttons, also reached with F2 (automatic 2D), F3 (automatic 3D)
// and F4 (user-defined movements in 2D): each opens the animation settings
// dialog in its mode. Nothing opens while an animation plays, a video is
// being generated or a page is shown full screen.

struct ButtonInfo;

// The clicked menu item or button, or null from the keyboard shortcut.
void OnAutoAnimateIn2dMenuClick(ButtonInfo* buttonInfo);
void OnAutoAnimateIn3dMenuClick(ButtonInfo* buttonInfo);
void OnUserDefinedNavigateIn2DMenuClick(ButtonInfo* buttonInfo);
void OnAutoAnimateIn2dClick(ButtonInfo* buttonInfo);
void OnAutoAnimateIn3dClick(ButtonInfo* buttonInfo);
