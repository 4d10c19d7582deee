#pragma once
// The main window's keyboard shortcuts, one table for keys that reach the
// main window and keys that reach the editor view. A row acts on a key press
// or release; "first" rows act on every press including auto-repeats (held
// arrows keep moving), "new" rows only on a fresh press (Ctrl+C held copies
// once). X11 repeats a held key as release/press pairs marked auto-repeat: a
// release row acts only on the real release. Shift and Ctrl going down or up
// re-run the last mouse move with the new modifier state. Handlers that take
// a button get none.
#include <functional>
#include <vector>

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

    // Page units an arrow key moves the selection by.
    static constexpr double ArrowStep = 5.0;
};
