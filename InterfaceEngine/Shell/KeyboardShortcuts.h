#pragma once
// The main window's keyboard shortcuts, one table for keys that reach the
// main window and keys that reach the editor view. A row acts on a key press
// or release; "first" rows act on every press including auto-repeats (held
// arrows keep moving), "new" rows only on a fresh press (Ctrl+C held copies
// once). X11 repeats a held key as release/press pairs marked auto-repeat: a
// release row acts only on the real release. Shift and Ctrl going down or up
// re-run the last mouse move with the new modifier state. Handlers that take
// a button get none.
//
// Qt key events come in through OnKeyEvent: keys typed into a text control
// belong to the control and reach no row; a key pressed with Alt (and without
// Ctrl) is a system key that reaches no row either, and Alt+F4 asks the main
// window to close, as a close request from the system does. A key whose
// press went to another window (Delete held in a dialog that closed, then
// released here) reaches no row with its release or its repeats: the main
// window acts only on the keys it had the press of since it last had the
// keyboard.
#include <functional>
#include <vector>

class QKeyEvent;
class QWidget;

class KeyboardShortcuts
{
public:
    KeyboardShortcuts() = delete;

    struct Row
    {
        int Key = 0;              // Qt::Key value
        bool OnRelease = false;   // acts when the key comes up
        bool NeedsControl = false;
        bool ActsOnRepeat = false; // "first": auto-repeats act too
        std::function<void()> Action;
    };

    static const std::vector<Row>& GetRows();

    // A key went down (isAutoRepeat: held) or up; true when a row acted.
    // isShift and isLeftButtonDown are the state the Shift and Ctrl rows
    // pass on to the re-run mouse move.
    static bool OnKeyDown(int key, bool isAutoRepeat, bool isControl, bool isShift = false,
                          bool isLeftButtonDown = false);
    static bool OnKeyUp(int key, bool isAutoRepeat, bool isControl, bool isShift = false);

    // A key press or release that reached the main window or the editor
    // view; receiver: the control that had the keyboard focus (null: the
    // window itself). True when a row acted or the window was asked to close.
    static bool OnKeyEvent(const QKeyEvent& event, const QWidget* receiver);
    // The main window lost the keyboard: the keys held now come up elsewhere.
    static void OnKeyboardLost();
    // Whether typing into this control belongs to it: text boxes, editable
    // combo boxes and spin boxes, and whatever such a control is made of.
    static bool IsTextControl(const QWidget* widget);

    // Page units an arrow key moves the selection by.
    static constexpr double ArrowStep = 5.0;
};
