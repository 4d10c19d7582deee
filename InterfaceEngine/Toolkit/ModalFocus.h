#pragma once
// The keyboard stays with the modal window that is open now (a message box or
// a dialog): whenever another window of the program that it blocks becomes
// the active one, the modal window is activated again, so that Return and
// Esc reach it at once.
//
// Qt, when a window blocked by a window-modal box loses the focus, hands the
// focus to the first window the two have in common rather than to the box:
// a box owned by the main window while a dialog of the main window had the
// keyboard leaves the keyboard with the main window, which takes no input. A
// window manager that activates the main window (a click, a taskbar) does
// the same.
//
// And when a window of the program that has the keyboard goes (a dialog, a
// message box, a file dialog, an output window), the window that owns it has
// the keyboard again (or the modal window that blocks that one), unless the
// program is minimised: a window manager would then bring it back. A window
// manager is asked to activate it once the window is gone: the manager hands
// the keyboard to a window of its own choosing first (i3 to the one it had
// focused before, which may be another program's, tiled out of sight behind
// the main window). With none, the X server would hand the keyboard to the
// screen's root window, and no window of the program would take keys until
// clicked: the focus is set.
//
//   ModalFocus::Install();   // once, at start-up (KeyboardRules)
class QWindow;

class ModalFocus
{
public:
    ModalFocus() = delete;

    // Starts watching which window of the program is active and which
    // windows go (once; later calls do nothing).
    static void Install();

    // The window that has the keyboard after window, which has it, goes:
    // its nearest shown owner, or the modal window that blocks that owner;
    // null when there is none or the owner is minimised.
    static QWindow* NextWithTheKeyboard(const QWindow* window);

    // Whether input to window is blocked while modal is open, as Qt decides
    // it: modal is application-modal, or the two share an owner (a parent or
    // a transient parent, the window or modal itself included), and window
    // is neither modal nor one of its own windows.
    static bool Blocks(const QWindow* modal, const QWindow* window);
};
