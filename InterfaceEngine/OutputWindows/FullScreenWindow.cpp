/*
 * Turns an origin, a zoom and a page pointer into one full-monitor view of a book page. The
 * constructor copies the editor's view, and Open then reaches onSized once the monitor size is
 * known, before anything is drawn. After that the key and mouse handlers only change these fields
 * and draw nothing themselves; Render reads them on the next pass or redraw.
 */
#include "InterfaceEngine/OutputWindows/FullScreenWindow.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/Page.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "Platform/OpenGlContext.h"
#include "RenderEngine/RenderEngine.h"

#include <QtCore/Qt>

#include <algorithm>

namespace
{
const MonitorOutputWindow::Kind kFullScreenKind{
    FullScreenWindow::Title,
    FullScreenWindow::CreateErrorText,
    FullScreenWindow::ChoosePixelFormatErrorText,
    FullScreenWindow::SetPixelFormatErrorText,
    FullScreenWindow::DrawErrorText,
    InteractionEngine::SetFullScreenWindow,
    true,
};
}

FullScreenWindow::FullScreenWindow(int pageIndex)
    : MonitorOutputWindow(kFullScreenKind), pageIndex_(pageIndex), book_(InteractionEngine::GetBook()),
      originX_(InteractionEngine::GetOriginX()), originY_(InteractionEngine::GetOriginY()),
      zoom_(InteractionEngine::GetZoom())
{
    // For an index outside the book page_ stays null, and Render passes that null on.
    if (book_ && pageIndex >= 0 && pageIndex < static_cast<int>(book_->GetPages().size()))
        page_ = book_->GetPages()[static_cast<size_t>(pageIndex)].get();
}

bool FullScreenWindow::ShowOnPage(int pageIndex)
{
    const Book* book = InteractionEngine::GetBook();
    if (!book || pageIndex < 0 || pageIndex >= static_cast<int>(book->GetPages().size()))
        return false;
    return Open(std::make_unique<FullScreenWindow>(pageIndex));
}

bool FullScreenWindow::ShowOnCurrentPage()
{
    const Book* book = InteractionEngine::GetBook();
    const Page* page = InteractionEngine::GetPage();
    if (!book || !page)
        return false;
    const auto& pages = book->GetPages();
    // Pages are matched by address, so a current page that is not in this book gives false.
    const auto found = std::find_if(pages.begin(), pages.end(), [page](const auto& p) { return p.get() == page; });
    return found != pages.end() && ShowOnPage(static_cast<int>(found - pages.begin()));
}

void FullScreenWindow::onSized()
{
    // With a height of 1080, an editor height of 880 and zoom 2, the origin drops by 50 page
    // units, leaving 100 pixels below the editor's region.
    originY_ -= (height_ - PrimaryWindow::GetRenderHeight()) / 2.0 / zoom_;
}

void FullScreenWindow::Render()
{
    OpenGlContext* context = GetOpenGlHdc();
    if (!context || (!context->IsCurrent() && !context->MakeCurrent()))
        return;
    RenderEngine::RenderPage(page_, originX_, originX_ + width_ / zoom_, originY_, originY_ + height_ / zoom_, context,
                             true, Background, Background, Background, 1.0f);
}

void FullScreenWindow::onKeyUp(int key)
{
    const int pageCount = book_ ? static_cast<int>(book_->GetPages().size()) : 0;
    // The count is read afresh on each key, so landOnPage only gets an index that exists now.
    if (key == Qt::Key_Right && pageIndex_ < pageCount - 1)
        landOnPage(pageIndex_ + 1);
    else if (key == Qt::Key_Left && pageIndex_ > 0 && pageIndex_ - 1 < pageCount)
        landOnPage(pageIndex_ - 1);
}

void FullScreenWindow::landOnPage(int pageIndex)
{
    pageIndex_ = pageIndex;
    page_ = book_->GetPages()[static_cast<size_t>(pageIndex)].get();
    const auto [left, top] = page_->FindLeftTop();
    originX_ = left;
    // With top 300, height 1000 and zoom 2 the origin is -180, which puts the upper edge at 320.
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
    // Recorded without the button too, so a drag starts from the latest position and does not
    // jump.
    lastMoveX_ = x;
    lastMoveY_ = viewY;
}

void FullScreenWindow::OnMouseWheel(int delta)
{
    const double oldZoom = zoom_;
    const double step = delta > 0 ? InteractionEngine::ZoomStep : -InteractionEngine::ZoomStep;
    zoom_ = std::clamp(zoom_ + step, InteractionEngine::MinimumZoom, InteractionEngine::MaximumZoom);
    // Half the change in visible width: 1000 pixels going from zoom 1 to 2 move the origin by
    // +250. At a zoom limit both terms are equal and nothing moves.
    originX_ -= width_ / (2.0 * zoom_) - width_ / (2.0 * oldZoom);
    originY_ -= height_ / (2.0 * zoom_) - height_ / (2.0 * oldZoom);
}

void FullScreenWindow::SetSizeForTesting(int width, int height)
{
    width_ = width;
    height_ = height;
}
