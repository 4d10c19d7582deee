#pragma once
// The top-level OpenGL window of the presentation and full-screen page
// windows: frameless, over the whole monitor that shows (most of) the main
// window, drawn by the main loop and again whenever it is exposed. It hands
// its input to the functions its owner sets: keys on their real release,
// mouse moves, wheel steps, exposures and close requests. A key acts only
// when this window also had its press: auto-repeat releases are dropped, and
// so is the release of a key pressed while another window had the focus
// (the Return that answered a question before the window opened). No
// exception leaves an event handler: the window closes (its owner's closing
// steps run), then the failure is reported.
//
// The surface outlives every one of its event handlers: when its owner
// dismisses it from inside one (Esc, a close request, a failure), it is
// hidden at once and deleted only after that handler has returned, even
// when a message box runs the deferred deletions of its own event loop
// meanwhile.
//
// The window is owned by the main window (transient for it, and its modal
// child for the window manager): the manager keeps it above the main window
// and gives it the focus when the main window is activated.
//
// Once shown full screen it stays so whatever the window manager is asked:
// a tiling manager (i3) ends the full screen of a window when the focus
// moves elsewhere (its focus mode_toggle, the main window activated) and
// leaves it where it would float, partly under its bar; the window asks
// for the full screen again at once, which also gives it the focus back.
//
// Also the shared steps of both windows: finding the monitor and giving the
// editor its context back.
#include "Platform/PressedKeys.h"

#include <QtCore/QRect>
#include <QtGui/QWindow>

#include <functional>
#include <string>

class OpenGlContext;

class OutputSurface : public QWindow
{
public:
    OutputSurface(const std::string& title, const QRect& geometry);

    // A released key (Qt::Key) that was pressed in this window, never an
    // auto-repeat release.
    std::function<void(int key)> OnKeyUp;
    // Mouse position in device pixels of the window from the top left; leftButton: held.
    std::function<void(double x, double y, bool leftButton)> OnMouseMove;
    // One wheel step: the vertical delta (positive away from the user).
    std::function<void(int delta)> OnMouseWheel;
    // The window was exposed (shown, mapped again, uncovered): what it
    // showed is lost and must be drawn again as it stands.
    std::function<void()> OnExpose;
    // Any close request (Esc, the system); the handler runs the closing steps.
    std::function<void()> OnClose;
    // The text shown when a handler fails ("Error ..."), before the window closes.
    std::string FailureText;

    // The whole monitor nearest to the main window (the primary screen
    // without one); an empty rectangle when there is no screen.
    static QRect MonitorOfMainWindow();
    // Size in device pixels of a rectangle of the monitor.
    static int DevicePixels(int logical);
    // Closing steps of both windows: makes the editor's context current again
    // (or, without the editor's, the one that was current before), and
    // drops a window's handlers, hides it and deletes it through Qt (once
    // none of its handlers is running); the pointer is cleared.
    static void RestoreEditorContext(OpenGlContext* previousContext);
    static void Dismiss(OutputSurface*& surface);
    // Tells the user about a failure (the main window owns the box).
    static void ReportFailure(const std::string& text);
    // Tests: the set-up step whose failure text is this one fails (empty: none).
    static std::string FailingStepForTesting;
    static bool FailsForTesting(const char* failureText) { return FailingStepForTesting == failureText; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Counts a running event handler for its whole run.
    class HandlerScope;
    // The window manager changed the window's state.
    void onStateChanged(Qt::WindowState state);
    // Runs a handler; a failure closes the window and is then reported.
    void guarded(const std::function<void()>& handler);
    // Keys pressed in this window and not released yet.
    PressedKeys pressedKeys_;
    bool isClosing_ = false;
    // It was full screen once: it asks for it whenever it loses it.
    bool keepsFullScreen_ = false;
    int runningHandlers_ = 0;
    // Dismissed while a handler ran: deleted when the last one returns.
    bool isDismissed_ = false;
};
