#include "InterfaceEngine/OutputWindows/FullScreenWindow.h"

#include <GL/glew.h>

#include "BaseEngine/Book.h"
#include "BaseEngine/Page.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/OutputWindows/OutputSurface.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "Platform/OpenGlContext.h"
#include "RenderEngine/RenderEngine.h"

#include <algorithm>

FullScreenWindow::FullScreenWindow(int pageIndex)
    : pageIndex_(pageIndex), book_(InteractionEngine::GetBook()), originX_(InteractionEngine::GetOriginX()),
      originY_(InteractionEngine::GetOriginY()), zoom_(InteractionEngine::GetZoom())
{
    if (book_ && pageIndex >= 0 && pageIndex < static_cast<int>(book_->GetPages().size()))
        page_ = book_->GetPages()[static_cast<size_t>(pageIndex)].get();
}

FullScreenWindow::~FullScreenWindow()
{
    tearDown();
}

bool FullScreenWindow::ShowOnPage(int pageIndex)
{
    const Book* book = InteractionEngine::GetBook();
    if (!book || pageIndex < 0 || pageIndex >= static_cast<int>(book->GetPages().size()))
        return false;
    // One output window at a time.
    if (InteractionEngine::GetFullScreenWindow() || InteractionEngine::IsPresenting() ||
        InteractionEngine::GetIsVideoRendering())
        return false;
    auto window = std::make_unique<FullScreenWindow>(pageIndex);
    if (!window->Show())
        return false;
    // From here the window deletes itself when it closes.
    window.release();
    return true;
}

bool FullScreenWindow::ShowOnCurrentPage()
{
    const Book* book = InteractionEngine::GetBook();
    const Page* page = InteractionEngine::GetPage();
    if (!book || !page)
        return false;
    const auto& pages = book->GetPages();
    const auto found = std::find_if(pages.begin(), pages.end(), [page](const auto& p) { return p.get() == page; });
    return found != pages.end() && ShowOnPage(static_cast<int>(found - pages.begin()));
}

bool FullScreenWindow::Show()
{
    if (hwnd_ || isTornDown_)
        return false;
    const QRect monitor = OutputSurface::MonitorOfMainWindow();
    if (monitor.isEmpty() || OutputSurface::FailsForTesting(CreateErrorText))
        return fail(CreateErrorText);
    width_ = OutputSurface::DevicePixels(monitor.width());
    height_ = OutputSurface::DevicePixels(monitor.height());
    // The editor's visible region in the middle of the taller window.
    originY_ -= (height_ - PrimaryWindow::GetRenderHeight()) / 2.0 / zoom_;

    previousContext_ = OpenGlContext::Current();
    OutputSurface::DisableMainWindow();
    isMainWindowDisabled_ = true;

    hwnd_ = new OutputSurface(Title, monitor);
    hwnd_->FailureText = DrawErrorText;
    hwnd_->setCursor(Qt::PointingHandCursor);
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
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);

    InteractionEngine::SetFullScreenWindow(this);
    isRegistered_ = true;

    hwnd_->OnKeyUp = [this](int key) { OnKeyUp(key); };
    hwnd_->OnMouseMove = [this](double x, double y, bool leftButton) { OnMouseMove(x, y, leftButton); };
    hwnd_->OnMouseWheel = [this](int delta) { OnMouseWheel(delta); };
    hwnd_->OnClose = [this] { Close(); };
    hwnd_->requestActivate();
    return true;
}

void FullScreenWindow::Render()
{
    if (!hglrc_ || (!hglrc_->IsCurrent() && !hglrc_->MakeCurrent()))
        return;
    RenderEngine::RenderPage(page_, originX_, originX_ + width_ / zoom_, originY_, originY_ + height_ / zoom_,
                             hglrc_.get(), true, Background, Background, Background, 1.0f);
}

void FullScreenWindow::RenderFrame()
{
    try
    {
        Render();
    }
    catch (...)
    {
        // Closed first, reported, then deleted: nothing can reach the window
        // while the message is open.
        tearDown();
        OutputSurface::ReportFailure(DrawErrorText);
        Close();
    }
}

void FullScreenWindow::OnKeyUp(int key)
{
    const int pageCount = book_ ? static_cast<int>(book_->GetPages().size()) : 0;
    switch (key)
    {
    case Qt::Key_Escape:
        if (hwnd_)
            hwnd_->close(); // the closing steps run from the window's close request
        break;
    case Qt::Key_Right:
        if (pageIndex_ < pageCount - 1)
            landOnPage(pageIndex_ + 1);
        break;
    case Qt::Key_Left:
        if (pageIndex_ > 0 && pageIndex_ - 1 < pageCount)
            landOnPage(pageIndex_ - 1);
        break;
    default:
        break;
    }
}

void FullScreenWindow::landOnPage(int pageIndex)
{
    pageIndex_ = pageIndex;
    page_ = book_->GetPages()[static_cast<size_t>(pageIndex)].get();
    const auto [left, top] = page_->FindLeftTop();
    originX_ = left;
    originY_ = top + TopMargin - height_ / zoom_;
}

void FullScreenWindow::OnMouseMove(double x, double y, bool leftButton)
{
    const double viewY = height_ - y;
    if (leftButton)
    {
        originX_ -= (x - lastMoveX_) / zoom_;
        originY_ -= (viewY - lastMoveY_) / zoom_;
    }
    lastMoveX_ = x;
    lastMoveY_ = viewY;
}

void FullScreenWindow::OnMouseWheel(int delta)
{
    const double oldZoom = zoom_;
    const double step = delta > 0 ? InteractionEngine::ZoomStep : -InteractionEngine::ZoomStep;
    zoom_ = std::clamp(zoom_ + step, InteractionEngine::MinimumZoom, InteractionEngine::MaximumZoom);
    originX_ -= width_ / (2.0 * zoom_) - width_ / (2.0 * oldZoom);
    originY_ -= height_ / (2.0 * zoom_) - height_ / (2.0 * oldZoom);
}

void FullScreenWindow::SetSizeForTesting(int width, int height)
{
    width_ = width;
    height_ = height;
}

void FullScreenWindow::Close()
{
    tearDown();
    delete this;
}

void FullScreenWindow::tearDown()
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
        InteractionEngine::SetFullScreenWindow(nullptr);
        isRegistered_ = false;
    }
    OutputSurface::RestoreEditorContext(previousContext_);
    OutputSurface::Dismiss(hwnd_);
    if (isMainWindowDisabled_)
    {
        OutputSurface::EnableMainWindow();
        isMainWindowDisabled_ = false;
    }
}

bool FullScreenWindow::fail(const std::string& text)
{
    tearDown();
    OutputSurface::ReportFailure(text);
    return false;
}
