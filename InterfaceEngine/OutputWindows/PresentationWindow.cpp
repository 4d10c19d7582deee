#include "InterfaceEngine/OutputWindows/PresentationWindow.h"

#include <GL/glew.h>

#include "BaseEngine/Presentation.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/OutputWindows/OutputSurface.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "Platform/OpenGlContext.h"

#include <QtGui/QGuiApplication>

PresentationWindow::PresentationWindow(std::unique_ptr<Presentation> presentation)
    : presentation_(std::move(presentation))
{
}

PresentationWindow::~PresentationWindow()
{
    // Normally everything is undone by Close or a failed Show already.
    tearDown();
}

bool PresentationWindow::Start(std::unique_ptr<Presentation> presentation)
{
    if (!presentation)
        return false;
    auto window = std::make_unique<PresentationWindow>(std::move(presentation));
    if (!window->Show())
        return false;
    // From here the window deletes itself when it closes.
    window.release();
    return true;
}

bool PresentationWindow::Show()
{
    if (hwnd_ || !presentation_ || isTornDown_)
        return false;
    const QRect monitor = OutputSurface::MonitorOfMainWindow();
    if (monitor.isEmpty() || OutputSurface::FailsForTesting(CreateErrorText))
        return fail(CreateErrorText);
    width_ = OutputSurface::DevicePixels(monitor.width());
    height_ = OutputSurface::DevicePixels(monitor.height());
    presentation_->SetSize(width_, height_);

    previousContext_ = OpenGlContext::Current();
    OutputSurface::DisableMainWindow();
    isMainWindowDisabled_ = true;

    hwnd_ = new OutputSurface(Title, monitor);
    hwnd_->FailureText = PlayErrorText;
    // The context fixes the window's pixel format: before the window exists.
    // Sharing with the editor's context gives the window the element textures.
    OpenGlContext* shareWith = PrimaryWindow::GetOpenGlContext() ? PrimaryWindow::GetOpenGlContext()
                                                                   : previousContext_;
    hglrc_ = OpenGlContext::CreateForWindow(hwnd_, shareWith);
    if (!hglrc_ || OutputSurface::FailsForTesting(ChoosePixelFormatErrorText))
        return fail(ChoosePixelFormatErrorText);
    hwnd_->showFullScreen();
    if (!hwnd_->handle())
        return fail(CreateErrorText);
    if (OutputSurface::FailsForTesting(SetPixelFormatErrorText) || !hglrc_->MakeCurrent())
        return fail(SetPixelFormatErrorText);

    glViewport(0, 0, width_, height_);
    OpenGlContext::InitialiseGlew();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);

    lastTime_ = std::chrono::steady_clock::now();
    InteractionEngine::SetPresentationWindow(this);
    isRegistered_ = true;

    hwnd_->OnKeyUp = [this](int key) {
        if (key == Qt::Key_Escape)
            hwnd_->close();
        else if (key == Qt::Key_Return || key == Qt::Key_Enter)
            StopResumeKeyPressed();
    };
    hwnd_->OnClose = [this] { Close(); };
    hwnd_->requestActivate();

    // The first stop through a real phase change (pie-chart rows, a 2D frame).
    try
    {
        presentation_->SetIsStopped(false);
        presentation_->SetIsStopped(true);
    }
    catch (...)
    {
        return fail(PlayErrorText);
    }
    return true;
}

void PresentationWindow::UpdateTimer()
{
    const auto now = std::chrono::steady_clock::now();
    const std::int64_t elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - lastTime_).count();
    lastTime_ = now;
    if (!presentation_)
        return;
    // Another context may have been made current meanwhile (a texture made
    // for the editor): the frame belongs in this window.
    if (hglrc_ && !hglrc_->IsCurrent() && !hglrc_->MakeCurrent())
        return;
    presentation_->TimeElapsed(elapsed);
}

void PresentationWindow::StopResumeKeyPressed()
{
    if (presentation_)
        presentation_->StopResumeKeyPressed();
}

void PresentationWindow::RenderFrame()
{
    try
    {
        UpdateTimer();
    }
    catch (...)
    {
        // Closed first, reported, then deleted: nothing can reach the window
        // while the message is open.
        tearDown();
        OutputSurface::ReportFailure(PlayErrorText);
        Close();
    }
}

void PresentationWindow::Close()
{
    tearDown();
    delete this;
}

void PresentationWindow::tearDown()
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
        InteractionEngine::SetPresentationWindow(nullptr);
        isRegistered_ = false;
    }
    // The editor's context is current again before the pie charts get their
    // editor textures back.
    OutputSurface::RestoreEditorContext(previousContext_);
    if (presentation_)
    {
        try
        {
            presentation_->Close();
        }
        catch (...)
        {
            // The charts keep their presentation look; the memory is freed below.
        }
        presentation_->ClearMemory();
        presentation_.reset();
    }
    OutputSurface::Dismiss(hwnd_);
    if (isMainWindowDisabled_)
    {
        OutputSurface::EnableMainWindow();
        isMainWindowDisabled_ = false;
    }
}

bool PresentationWindow::fail(const std::string& text)
{
    tearDown();
    OutputSurface::ReportFailure(text);
    return false;
}
