#pragma once
// What the presentation window and the full-screen page window share: a
// frameless window over the whole monitor that shows (most of) the main
// window, with an OpenGL context of its own that shares the editor's
// textures. While it is open nothing the user does to the main window
// reaches the program (MainWindowBlock) and the main loop's per-frame step
// draws this window instead of the editor. Esc
// (released) and any close request close it.
//
// Lifetime: a subclass object is made on the heap and handed to Open. When
// Show succeeds the object belongs to its window and deletes itself in
// Close; when it fails the failure has been shown, everything Show made is
// undone and Open deletes the object. Close runs the closing steps and
// deletes the object: nothing may use it afterwards. So the window's own
// paths close first and only then show a failure (a message box runs an
// event loop of its own, in which the user may do anything, also press Esc
// on this window), and they touch no member after Close.
#include "InteractionEngine/OutputWindow.h"

#include <memory>
#include <string>

class MainWindowBlock;
class OpenGlContext;
class OutputSurface;

class MonitorOutputWindow : public OutputWindow
{
public:
    // What tells one kind of window from the other.
    struct Kind
    {
        const char* Title;
        const char* CreateErrorText;
        const char* ChoosePixelFormatErrorText;
        const char* SetPixelFormatErrorText;
        // Shown when a frame or an input handler fails; the window closes.
        const char* FrameErrorText;
        // Links the open window with the interaction engine (null: unlinks).
        void (*Register)(OutputWindow* window);
        // The hand cursor over the window (else the arrow).
        bool HandCursor;
    };

    ~MonitorOutputWindow() override;
    MonitorOutputWindow(const MonitorOutputWindow&) = delete;
    MonitorOutputWindow& operator=(const MonitorOutputWindow&) = delete;

    // Shows the window; true: open (the window deletes itself when it
    // closes); false: the failure was shown and the window deleted. Null, or
    // another output window already open (presentation, full screen or
    // video), opens nothing.
    static bool Open(std::unique_ptr<MonitorOutputWindow> window);

    // Creates the window over the monitor, its context sharing the editor's
    // textures, and links it with the interaction engine. false, with the
    // failure shown and everything undone: the caller then deletes the object.
    bool Show();
    // The closing steps: this window's context released, the editor's
    // current again, the link with the engine dropped, the window hidden and
    // deleted through Qt, the main window enabled; then the object is
    // deleted. The caller must not use the object afterwards.
    void Close() override;

    // One main-loop pass. A failing pass closes the window, then shows the
    // failure.
    void RenderFrame() final;
    // The window was exposed: draws what it shows now again, in its own
    // context, without advancing it (a paused presentation draws nothing on
    // its passes). A failure closes the window, then shows the failure.
    void Redraw();

    // Input, in the window's terms (also driven directly by tests). A
    // released key (Qt::Key): Esc closes, the others go to the subclass.
    void OnKeyUp(int key);
    // Mouse at window pixels (x, y from the top); leftButton: held.
    virtual void OnMouseMove(double x, double y, bool leftButton) {}
    // One wheel step: the vertical delta (positive away from the user).
    virtual void OnMouseWheel(int delta) {}

    OpenGlContext* GetOpenGlHdc() const { return hglrc_.get(); }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

protected:
    explicit MonitorOutputWindow(const Kind& kind);

    // Steps of Show for the subclass, in order.
    // The monitor's size is known (width_, height_); nothing is made yet.
    virtual void onSized() {}
    // The window's context is current with its viewport set.
    virtual void onContextCurrent() {}
    // The window is linked and takes input; a failure here (an exception)
    // undoes Show and is shown as the frame failure.
    virtual void onShown() {}
    // One main-loop pass: advance what the window shows and draw it.
    virtual void advance() = 0;
    // Draw what the window shows as it stands, advancing nothing; this
    // window's context is current.
    virtual void drawAgain() = 0;
    // A released key other than Esc.
    virtual void onKeyUp(int key) {}
    // Closing, with the editor's context current again: what the subclass
    // frees before the window goes.
    virtual void onClosing() {}

    // Undoes what Show made (also for a failed Show); nothing is deleted. A
    // subclass with onClosing calls it from its destructor too, so that its
    // part is still there.
    void tearDown();

    int width_ = 0;
    int height_ = 0;

private:
    bool fail(const char* text);

    Kind kind_;
    OutputSurface* hwnd_ = nullptr; // deleted through Qt once closed
    std::unique_ptr<OpenGlContext> hglrc_;
    // The context current before Show, made current again when there is no
    // editor context (tests, tools); not owned.
    OpenGlContext* previousContext_ = nullptr;
    bool isRegistered_ = false;
    // Keeps the input from the main window while the window is open.
    std::unique_ptr<MainWindowBlock> mainWindowBlock_;
    bool isTornDown_ = false;
};
