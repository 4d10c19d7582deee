#pragma once
// The main window's keyboard table, used by the main window and by the
// editor view alike: Shift and Ctrl re-run the last mouse move with the new
// modifier state, the arrows move the selection, Ctrl+letters run the edit
// commands, Ctrl+1..5 set the tool, Delete deletes on its release, and
// Ctrl+S and F1..F6 run the menu commands that the shell registers.
//
// X11 repeats a held key as release/press pairs marked auto-repeat: the rows
// that act once per key stroke ignore them; the arrows act on every repeat.
#include "InteractionEngine/InteractionEngine.h"

#include <functional>

class KeyboardShortcuts
{
public:
    KeyboardShortcuts() = delete;

    // The commands of the menu that have a key; each may be empty (nothing
    // happens). The shell sets them when its menu exists.
    struct MenuCommands
    {
        std::function<void()> OnSaveMenuClick;                    // Ctrl+S
        std::function<void()> OnHelpWebPageMenuClick;             // F1
        std::function<void()> OnAutoAnimateIn2dMenuClick;         // F2
        std::function<void()> OnAutoAnimateIn3dMenuClick;         // F3
        std::function<void()> OnUserDefinedNavigateIn2DMenuClick; // F4
        std::function<void()> OnFullScreenMenuClick;              // F5
        std::function<void()> OnExportToImageMenuClick;           // F6
    };
    static MenuCommands Commands;
    // Shows the tool as chosen in the toolbar (Ctrl+1..5), without running
    // the button's click handler; may be empty.
    static std::function<void(InteractionTool)> SelectToolButton;

    // A key went down: key is a Qt::Key value. isLeftButtonDown: the left
    // mouse button is held (used by the Shift row). True when the table
    // handled the key.
    static bool OnKeyPress(int key, bool isControl, bool isShift, bool isLeftButtonDown, bool isAutoRepeat);
    // A key went up.
    static bool OnKeyRelease(int key, bool isControl, bool isShift, bool isAutoRepeat);

    // Empties the commands (tests, the end of the program).
    static void Clear();
};
