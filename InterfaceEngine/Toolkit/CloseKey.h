#pragma once
// Alt+F4 does to the program's window that has the keyboard what the window
// manager's close box does: a dialog, a message box or a file dialog gets
// its close request, and so does a full-screen output window (frameless: a
// close request ends it as Esc does). A window without a close box (a
// question that only its buttons answer, the video's wait window) stays as
// it is. The main window takes the key itself, with its shortcuts
// (KeyboardShortcuts): its close request asks about unsaved changes.
//
// A window manager that binds Alt+F4 (openbox) sends the close request
// itself and the program never sees the key; under one that binds nothing
// (i3 as it comes) or with none at all, the key comes here. One press closes
// one window: the presses a held key repeats close nothing.
//
//   CloseKey::Install();   // once, at start-up
class QKeyEvent;
class QObject;

class CloseKey
{
public:
    CloseKey() = delete;

    // Starts handling the key for every window of the program (once; later
    // calls do nothing).
    static void Install();

    // Whether the event is the press of Alt+F4 (not one a held key repeats).
    static bool IsCloseKey(const QKeyEvent& event);
    // The window (a QWidget or a QWindow) that the close key sends its close
    // request to when it goes to receiver, or null when it closes nothing.
    static QObject* WindowToClose(QObject* receiver);
};
