#pragma once
// While an output window (the presentation or the full-screen page) is open,
// nothing the user does to the rest of the program reaches it, whichever
// window the window manager has put in front: the main window's controls
// are disabled, and every input event (mouse, wheel, keys, drops, context
// menus) for the main window, its editor view, the menu's drop-down and the
// palette's drag button is dropped. Only the output windows themselves and
// modal windows (a question shown meanwhile) take input, and the main
// window can still be closed: by the window manager's close request or its
// own close button, which asks as usual.
//
// When another window of the program becomes active (Alt+Tab, a click on
// the main window, its taskbar entry), the output window is brought forward
// and activated again, so that Esc is always in reach.
//
//   MainWindowBlock block(surface);   // for as long as the surface is open
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>

class DisabledMainWindowControls;
class QEvent;
class QWindow;

class MainWindowBlock : public QObject
{
public:
    // front: the output window that stays in front and takes the input.
    explicit MainWindowBlock(QWindow* front);
    ~MainWindowBlock() override;
    MainWindowBlock(const MainWindowBlock&) = delete;
    MainWindowBlock& operator=(const MainWindowBlock&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the event, sent to receiver, is input that a block drops.
    static bool isBlockedInput(QObject* receiver, const QEvent* event);
    // Another window of the program became the focus window.
    void onFocusWindowChanged(QWindow* window);

    QPointer<QWindow> front_;
    std::unique_ptr<DisabledMainWindowControls> controls_;
};
