#pragma once
// The top-level OpenGL window of the presentation and full-screen page
// windows: frameless, over the whole monitor that shows (most of) the main
// window, drawn only by the main loop. It hands its input to the functions
// its owner sets: keys on their real release (auto-repeat releases are
// dropped), mouse moves, wheel steps and close requests. No exception leaves
// an event handler: the window closes (its owner's closing steps run), then
// the failure is reported.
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
// Also the shared steps of both windows: finding the monitor and giving the
// editor its context back.
#include <QtCore/QRect>
#include <QtGui/QWindow>

#include <functional>
#include <string>

class OpenGlContext;

class OutputSurface : public QWindow
{
public:
    OutputSurface(const std::string& title, const QRect& geometry);

    // A released key (Qt::Key), never an auto-repeat release.
    std::function<void(int key)> OnKeyUp;
    // Mouse position in device pixels of the window from the top left; leftButton: held.
    std::function<void(double x, double y, bool leftButton)> OnMouseMove;
    // One wheel step: the vertical delta (positive away from the user).
    std::function<void(int delta)> OnMouseWheel;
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
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Counts a running event handler for its whole run.
    class HandlerScope;
    // Runs a handler; a failure closes the window and is then reported.
    void guarded(const std::function<void()>& handler);
    bool isClosing_ = false;
    int runningHandlers_ = 0;
    // Dismissed while a handler ran: deleted when the last one returns.
    bool isDismissed_ = false;
};
