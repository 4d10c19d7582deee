#pragma once
// The main window's keyboard shortcuts, one table for keys that reach the
// main window and keys that reach the editor view. A row acts on a key press
// or release; "first" rows act on every press including auto-repeats (held
// arrows keep moving), "new" rows only on a fresh press (Ctrl+C held copies
// once). Handlers that take a button get none.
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
    static bool OnKeyDown(int key, bool isAutoRepeat, bool isControl);
    static bool OnKeyUp(int key, bool isAutoRepeat, bool isControl);

    // Page units an arrow key moves the selection by.
    static constexpr double ArrowStep = 5.0;
};
