#pragma once
// One drop-down of the title-bar menu: its pop-up window and the number of
// items added to it so far.
class QWidget;

struct MenuInfo
{
    QWidget* Hwnd = nullptr;
    int NumberOfButtons = 0;
};
