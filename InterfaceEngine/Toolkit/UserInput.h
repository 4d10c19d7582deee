#pragma once
// What the program's input blocks (at start-up, while an output window is
// open) ask of an event and of the window it goes to.
class QWidget;

class UserInput
{
public:
    UserInput() = delete;

    // An event the user makes: the mouse (also on a window's frame), the
    // wheel, keys and shortcuts, text input, context menus, drag and drop,
    // tablets, touch and gestures. A QEvent::Type.
    static bool IsInput(int eventType);
    // The widget's window is modal (a message box) or owned by one.
    static bool IsUnderModalWindow(const QWidget* widget);
};
