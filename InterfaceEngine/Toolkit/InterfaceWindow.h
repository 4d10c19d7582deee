#pragma once
// The base of every dialog: a captioned top-level window owned by the main
// window (or by another dialog) that keeps the user in the dialog while it is
// open, paints the dialog's picture bands and white boxes, routes the window's
// events to the object's virtual procedure and deletes the object once when
// the window closes.
//
// There is no nested event loop: Show returns at once and the main loop keeps
// running (timers, the editor's frame). The owner is blocked by window
// modality, which also covers the editor's OpenGL view inside the main window.
// Not a QDialog on purpose: Esc and Enter do nothing unless a dialog says so.
//
// Lifetime: the object belongs to its window. A close request (the close box,
// or Close() from a dialog button, or Alt+F4: CloseKey) hides the window,
// which gives the owner the keyboard again unless the program is minimised
// (ModalFocus), and schedules the window's deletion; the
// window deletes the object through its virtual destructor. The deletion
// waits until no handler of the dialog can still be running: a message box
// shown after Close() runs its own event loop, and the dialog outlives it and
// the handler that opened it. Handlers that close a dialog still do nothing
// with it afterwards.
//
// An exception that escapes a dialog's event procedure is reported to the user
// as a failing command is (CommandGuard) and goes no further.
//
//   auto* dialog = new MyDialog(...);   // a subclass
//   dialog->Show(600, 400, "MyDialog", "Title", nullptr, 100);
#include <QtCore/QRect>

#include <functional>
#include <string>
#include <vector>

class QEvent;
class QWidget;

class InterfaceWindow
{
public:
    InterfaceWindow();
    virtual ~InterfaceWindow();
    InterfaceWindow(const InterfaceWindow&) = delete;
    InterfaceWindow& operator=(const InterfaceWindow&) = delete;

    // Creates and shows the window (width x height, the window's size) with
    // this caption, owned by parentHwnd or, when it is null, by the main
    // window. The window is centred horizontally on the main window with its
    // top at top, or at the bottom left above the bottom panel after
    // SetBottomLeft(). className names the dialog kind (its object name).
    void Show(int width, int height, const std::string& className, const std::string& title, QWidget* parentHwnd,
              int top);
    // Place the dialog at the bottom left (before Show).
    void SetBottomLeft() { isBottomLeft_ = true; }
    // Switch the picture bands (before Show).
    void UnsetShowBottomImage() { showBottomImage_ = false; }
    void SetShowTopImage() { showTopImage_ = true; }
    // A title bar without the close box (before Show): only the dialog's own
    // buttons close it.
    void UnsetCloseBox() { hasCloseBox_ = false; }

    // The dialog's window; null before Show.
    QWidget* GetHwnd() const { return hwnd_; }
    // Sends the close request to the window, as the close box does.
    void Close();

    // The window position on the screen that Show computes for a dialog of
    // this size on a main window at mainWindow (screen coordinates) with a
    // bottom panel of widgetHeight; top is counted from the main window's top.
    static QRect ComputeGeometry(int width, int height, bool isBottomLeft, int top, const QRect& mainWindow,
                                 double widgetHeight);
    // Whether the window, or a window that owns it, is minimised.
    static bool IsMinimized(const QWidget* window);
    // Whether a dialog kind has been shown before (its class is known).
    static bool IsClassRegistered(const std::string& className);
    // Called on a left-button release on a dialog's own surface: the menu sets
    // it to close its open drop-down.
    static std::function<void()> OnLeftButtonUp;

    // The window's event procedure: subclasses override it, handle what they
    // handle (returning true) and pass the rest to the base version. The base
    // paints the bands and white boxes, handles the close request and the
    // left-button release; false lets Qt's default handling run.
    virtual bool InstanceWindowProcedure(QEvent* event);

protected:
    QWidget* hwnd_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool isBottomLeft_ = false;
    QWidget* parentHwnd_ = nullptr;
    bool showBottomImage_ = true;
    bool showTopImage_ = false;
    bool hasCloseBox_ = true;
    // Client rectangles painted as white rounded boxes behind the controls
    // (subclasses add them in their Show).
    std::vector<QRect> whiteBoxes_;
};
