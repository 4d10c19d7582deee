#include "InterfaceEngine/OutputWindows/MonitorOutputWindow.h"

#include <GL/glew.h>

#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/OutputWindows/MainWindowBlock.h"
#include "InterfaceEngine/OutputWindows/OutputSurface.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "Platform/OpenGlContext.h"

#include <stdexcept>

MonitorOutputWindow::MonitorOutputWindow(const Kind& kind) : kind_(kind)
{
}

MonitorOutputWindow::~MonitorOutputWindow()
{
    // Normally everything is undone by Close or a failed Show already.
    tearDown();
}

bool MonitorOutputWindow::Open(std::unique_ptr<MonitorOutputWindow> window)
{
    // One output window at a time.
    if (!window || InteractionEngine::GetFullScreenWindow() || InteractionEngine::IsPresenting() ||
        InteractionEngine::GetIsVideoRendering())
        return false;
    if (!window->Show())
        return false;
    // From here the window deletes itself when it closes.
    window.release();
    return true;
}

bool MonitorOutputWindow::Show()
{
    if (hwnd_ || isTornDown_)
        return false;
    const QRect monitor = OutputSurface::MonitorOfMainWindow();
    if (monitor.isEmpty() || OutputSurface::FailsForTesting(kind_.CreateErrorText))
        return fail(kind_.CreateErrorText);
    width_ = OutputSurface::DevicePixels(monitor.width());
    height_ = OutputSurface::DevicePixels(monitor.height());
    onSized();

    previousContext_ = OpenGlContext::Current();
    hwnd_ = new OutputSurface(kind_.Title, monitor);
    mainWindowBlock_ = std::make_unique<MainWindowBlock>(hwnd_);
    hwnd_->FailureText = kind_.FrameErrorText;
    if (kind_.HandCursor)
        hwnd_->setCursor(Qt::PointingHandCursor);
    // The context fixes the window's pixel format: before the window exists.
    // Sharing with the editor's context gives the window the element textures.
    OpenGlContext* shareWith = PrimaryWindow::GetOpenGlContext() ? PrimaryWindow::GetOpenGlContext()
                                                                   : previousContext_;
    hglrc_ = OpenGlContext::CreateForWindow(hwnd_, shareWith);
    if (!hglrc_ || OutputSurface::FailsForTesting(kind_.ChoosePixelFormatErrorText))
        return fail(kind_.ChoosePixelFormatErrorText);
    hwnd_->showFullScreen();
    if (!hwnd_->handle())
        return fail(kind_.CreateErrorText);
    if (OutputSurface::FailsForTesting(kind_.SetPixelFormatErrorText) || !hglrc_->MakeCurrent())
        return fail(kind_.SetPixelFormatErrorText);

    glViewport(0, 0, width_, height_);
    onContextCurrent();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);

    kind_.Register(this);
    isRegistered_ = true;

    // The surface calls these only while the window is open: Close takes
    // them back before the object goes.
    hwnd_->OnKeyUp = [this](int key) { OnKeyUp(key); };
    hwnd_->OnMouseMove = [this](double x, double y, bool leftButton) { OnMouseMove(x, y, leftButton); };
    hwnd_->OnMouseWheel = [this](int delta) { OnMouseWheel(delta); };
    hwnd_->OnExpose = [this] { Redraw(); };
    hwnd_->OnClose = [this] { Close(); };
    hwnd_->requestActivate();

    try
    {
        onShown();
    }
    catch (...)
    {
        return fail(kind_.FrameErrorText);
    }
    return true;
}

void MonitorOutputWindow::RenderFrame()
{
    try
    {
        if (OutputSurface::FailsForTesting(kind_.FrameErrorText))
            throw std::runtime_error(kind_.FrameErrorText);
        advance();
    }
    catch (...)
    {
        // Closed first: the message box runs an event loop of its own. Only
        // the text, which is not the object's, is used after Close.
        const char* text = kind_.FrameErrorText;
        Close();
        OutputSurface::ReportFailure(text);
    }
}

void MonitorOutputWindow::Redraw()
{
    try
    {
        if (OutputSurface::FailsForTesting(kind_.FrameErrorText))
            throw std::runtime_error(kind_.FrameErrorText);
        // Another context may be current (a texture made for the editor).
        if (!hglrc_ || (!hglrc_->IsCurrent() && !hglrc_->MakeCurrent()))
            return;
        drawAgain();
    }
    catch (...)
    {
        const char* text = kind_.FrameErrorText;
        Close();
        OutputSurface::ReportFailure(text);
    }
}

void MonitorOutputWindow::OnKeyUp(int key)
{
    if (key == Qt::Key_Escape)
        Close(); // the object is gone
    else
        onKeyUp(key);
}

void MonitorOutputWindow::Close()
{
    tearDown();
    delete this;
}

void MonitorOutputWindow::tearDown()
{
    if (isTornDown_)
        return;
    isTornDown_ = true;
    if (hglrc_)
    {
        hglrc_->DoneCurrent();
        hglrc_.reset();
    }
    if (isRegistered_)
    {
        kind_.Register(nullptr);
        isRegistered_ = false;
    }
    // The editor's context is current again before the subclass lets go
    // (the pie charts of a presentation get their editor textures back).
    OutputSurface::RestoreEditorContext(previousContext_);
    try
    {
        onClosing();
    }
    catch (...)
    {
        // What the subclass could not give back stays as it is; the window
        // closes all the same.
    }
    OutputSurface::Dismiss(hwnd_);
    mainWindowBlock_.reset();
}

bool MonitorOutputWindow::fail(const char* text)
{
    tearDown();
    OutputSurface::ReportFailure(text);
    return false;
}
