/*
 * Supplies the steps of its own that a presentation adds to MonitorOutputWindow's lifecycle. Start
 * moves the presentation into a new window; the hooks size it, start the clock and put it in its
 * first stopped state, and UpdateTimer turns real time into animation progress. onClosing leaves
 * presentation_ null, so the methods using it test it first.
 */
#include "InterfaceEngine/OutputWindows/PresentationWindow.h"

#include "BaseEngine/Presentation.h"
#include "InteractionEngine/InteractionEngine.h"
#include "Platform/OpenGlContext.h"

#include <QtCore/Qt>

#include <cstdint>

namespace
{
const MonitorOutputWindow::Kind kPresentationKind{
    PresentationWindow::Title,
    PresentationWindow::CreateErrorText,
    PresentationWindow::ChoosePixelFormatErrorText,
    PresentationWindow::SetPixelFormatErrorText,
    PresentationWindow::PlayErrorText,
    InteractionEngine::SetPresentationWindow,
    false,
};
}

PresentationWindow::PresentationWindow(std::unique_ptr<Presentation> presentation)
    : MonitorOutputWindow(kPresentationKind), presentation_(std::move(presentation))
{
}

// Called here because a base destructor no longer reaches this class's overrides, onClosing among
// them.
PresentationWindow::~PresentationWindow()
{
    // While this part exists: the presentation is closed and freed.
    tearDown();
}

bool PresentationWindow::Start(std::unique_ptr<Presentation> presentation)
{
    if (!presentation)
        return false;
    return Open(std::make_unique<PresentationWindow>(std::move(presentation)));
}

void PresentationWindow::onSized()
{
    if (presentation_)
        presentation_->SetSize(width_, height_);
}

void PresentationWindow::onContextCurrent()
{
    OpenGlContext::InitialiseGlew();
    // Without this start the first pass would measure from the clock's epoch.
    lastTime_ = std::chrono::steady_clock::now();
}

void PresentationWindow::onShown()
{
    if (!presentation_)
        return;
    // Cleared first, so that setting it next is a change whatever the state was.
    presentation_->SetIsStopped(false);
    presentation_->SetIsStopped(true);
}

void PresentationWindow::UpdateTimer()
{
    const auto now = std::chrono::steady_clock::now();
    const std::int64_t elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - lastTime_).count();
    // Moved on before the early returns: a skipped pass loses its time instead of making the next
    // one jump. Passes 20 ms apart give 20000.
    lastTime_ = now;
    if (!presentation_)
        return;
    // Another context may have been made current meanwhile (a texture made
    // for the editor): the frame belongs in this window.
    OpenGlContext* context = GetOpenGlHdc();
    if (context && !context->IsCurrent() && !context->MakeCurrent())
        return;
    presentation_->TimeElapsed(elapsed);
}

void PresentationWindow::drawAgain()
{
    if (presentation_)
        presentation_->RenderCurrentFrame();
}

void PresentationWindow::StopResumeKeyPressed()
{
    if (presentation_)
        presentation_->StopResumeKeyPressed();
}

void PresentationWindow::onKeyUp(int key)
{
    // Key_Enter is the keypad's key.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        StopResumeKeyPressed();
}

void PresentationWindow::onClosing()
{
    if (!presentation_)
        return;
    try
    {
        presentation_->Close();
    }
    catch (...)
    {
        // The charts keep their presentation look; the memory is freed below.
    }
    presentation_->ClearMemory();
    // Last, so that a second call returns at once.
    presentation_.reset();
}
