#pragma once
// The three text colours of the program's look.
#include <QtGui/QColor>

class Colors
{
public:
    Colors() = delete;

    // The ordinary text colour of buttons, menus, toolbar, panels, tiles and dialogs.
    static constexpr QColor Color1{212, 223, 236};
    // Texts of the themed message box, dialogs and the wait window.
    static constexpr QColor Color2{255, 255, 255};
    // A mid grey that nothing draws with at present.
    static constexpr QColor Color3{150, 150, 150};
};
