#include "InteractionEngine/InteractionEngine.h"
#include "InteractionEngine/InterfaceHooks.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "BaseEngine/DragConnector.h"
#include "BaseEngine/HyperConnection.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/TalvermindBrush.h"
#include "BaseEngine/TalvermindColor.h"
#include "ElementEngine/StandardLibrary/StandardElementLibrary.h"
#include "InteractionEngine/OutputWindow.h"
#include "InteractionEngine/InterfaceHooks.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "Platform/OpenGlContext.h"
#include "Platform/Settings.h"
#include "RenderEngine/RenderEngine.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr double kFocusMargin = 10.0;
constexpr double kPanToTopLeftMargin = 20.0;
constexpr int kDragConnectorMargin = 5;
// The file-name label is 600/50 title-bar heights wide; a caption must stay
// this much narrower than the label.
constexpr double kFileNameLabelWidthPerTitlebarHeight = 600.0 / 50.0;
constexpr int kFileNameLabelPadding = 4;

// The handles, in the order right, up, left, down.
const char* const kDragConnectorGlyphs[4] = {"\u2BC8", "\u2BC5", "\u2BC7", "\u2BC6"};
enum DragConnectorIndex
{
    RIGHT_HANDLE = 0,
    UP_HANDLE = 1,
    LEFT_HANDLE = 2,
    DOWN_HANDLE = 3,
};

const char* const kShiftHintCaption = "SHIFT key";
const char* const kShiftHintText = "When adding new elements with add and connect tools, SHIFT key in the keyboard "
                                   "is your friend.\r\n\r\n Do you want to show this message next time?";

bool isAddAndConnectTool(InteractionTool tool)
{
    return tool == InteractionTool::FREE_ADD_AND_CONNECT || tool == InteractionTool::HIERARCHICAL_ADD_AND_CONNECT;
}

bool isDefaultOrPan(InteractionTool tool)
{
    return tool == InteractionTool::DEFAULT || tool == InteractionTool::PAN_AND_ZOOM;
}

InteractionCursor cursorForTool(InteractionTool tool)
{
    switch (tool)
    {
    case InteractionTool::DEFAULT:
        return InteractionCursor::NORMAL;
    case InteractionTool::PAN_AND_ZOOM:
        return InteractionCursor::PAN;
    default:
        return InteractionCursor::INSERT;
    }
}

// The file's name and extension, without its folders.
std::string fileNameWithoutFolder(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}

StandardElementLibrary* InteractionEngine::TheStandardElementLibrary = nullptr;

InteractionTool InteractionEngine::interactionTool_ = InteractionTool::DEFAULT;
InteractionCursor InteractionEngine::interactionCursor_ = InteractionCursor::NORMAL;
Page* InteractionEngine::page_ = nullptr;
std::unique_ptr<Book> InteractionEngine::book_;
double InteractionEngine::width_ = 0.0;
double InteractionEngine::height_ = 0.0;
double InteractionEngine::originX_ = 0.0;
double InteractionEngine::originY_ = 0.0;
double InteractionEngine::zoom_ = 1.0;
bool InteractionEngine::isDraggingElementButton_ = false;
std::vector<std::unique_ptr<DragConnector>> InteractionEngine::dragConnectors_;
std::unique_ptr<HyperConnection> InteractionEngine::previewConnection_;
std::unique_ptr<PageElement> InteractionEngine::previewConnectionTarget_;
bool InteractionEngine::isPreviewConnectionVisible_ = false;
bool InteractionEngine::isBold_ = false;
bool InteractionEngine::isItalic_ = false;
bool InteractionEngine::isUnderline_ = false;
bool InteractionEngine::isStrikethrough_ = false;
PageElementAlignment InteractionEngine::pageElementAlignment_ = PageElementAlignment::CENTER;
OutputWindow* InteractionEngine::presentationWindow_ = nullptr;
OutputWindow* InteractionEngine::fullScreenWindow_ = nullptr;
bool InteractionEngine::isVideoRendering_ = false;
Presentation* InteractionEngine::videoPresentation_ = nullptr;
HiddenRenderWindow* InteractionEngine::hiddenRenderWindow_ = nullptr;
std::string InteractionEngine::fileNameText_;
int InteractionEngine::fileNameLabelWidth_ = 0;

// ---- Set-up and current objects ----

void InteractionEngine::Initialize(double width, double height)
{
    width_ = width;
    height_ = height;
    originX_ = 0.0;
    originY_ = 0.0;
    zoom_ = 1.0;
    RenderEngine::SetOrthoParams(0.0, width, 0.0, height);

    TheStandardElementLibrary = &StandardElementLibrary::Instance();

    // Whatever a previous start left must not point into the book it frees.
    detachPreviewConnection();
    page_ = nullptr;
    auto book = std::make_unique<Book>();
    auto page = std::make_unique<Page>(book.get());
    page->SetName("First Page");
    book->AddPage(std::move(page));
    book_ = std::move(book);
    page_ = book_->GetPages().front().get();
    book_->SetIsDirty(false, true);

    dragConnectors_.clear();
    for (const char* glyph : kDragConnectorGlyphs)
        dragConnectors_.push_back(
            std::make_unique<DragConnector>(0.0, 0.0, DragConnectorSide, DragConnectorSide, glyph, nullptr));

    // The floating target gets a texture when it is made: only with a context.
    previewConnectionTarget_.reset();
    if (OpenGlContext::HasCurrent())
        previewConnectionTarget_ = createPreviewConnectionTarget();

    // Opened documents come here; every change of the unsaved flag refreshes
    // the caption.
    BookFile::SetBookInstaller([](std::unique_ptr<Book> opened) { SetBook(std::move(opened)); });
    Book::OnIsDirtyChanged = [] { UpdateFileNameText(); };
}

void InteractionEngine::OnOpenGlContextReady()
{
    if (!OpenGlContext::HasCurrent())
        return;
    if (!previewConnectionTarget_)
        previewConnectionTarget_ = createPreviewConnectionTarget();
    for (auto& dragConnector : dragConnectors_)
        dragConnector->UpdateTextTexture();
}

std::unique_ptr<PageElement> InteractionEngine::createPreviewConnectionTarget()
{
    auto format = std::make_unique<PageElementFormat>();
    format->Background = std::make_unique<TalvermindBrush>(GradientStyle::LINEAR_DOWN,
                                                           std::make_unique<TalvermindColor>(0.17, 0.24, 0.48, 255),
                                                           std::make_unique<TalvermindColor>(0.17, 0.0, 0.68, 255));
    format->IsBold = isBold_;
    format->IsItalic = isItalic_;
    format->IsUnderline = isUnderline_;
    format->IsStrikethrough = isStrikethrough_;
    format->TheAlignment = pageElementAlignment_;
    Element* square = StandardElementLibrary::Instance().GetElementByName("Square");
    // Without the set-text step the element stays 0 by 0 with no text.
    return std::make_unique<PageElement>(square, 0.0, 0.0, 0.0, 0.0, std::move(format), "Text", nullptr, false);
}

void InteractionEngine::ClearMemory()
{
    detachPreviewConnection();
    previewConnection_.reset();
    previewConnectionTarget_.reset();
    dragConnectors_.clear();
    page_ = nullptr;
    book_.reset();
    presentationWindow_ = nullptr;
    fullScreenWindow_ = nullptr;
    isVideoRendering_ = false;
    videoPresentation_ = nullptr;
    hiddenRenderWindow_ = nullptr;
}

void InteractionEngine::detachPreviewConnection()
{
    if (previewConnection_)
    {
        // Off its target's incoming list, then off its sources' outgoing
        // lists (ClearMemory), while all of them still exist.
        if (PageElement* target = previewConnection_->Target)
        {
            auto& inConnections = target->GetInConnections();
            inConnections.erase(std::remove(inConnections.begin(), inConnections.end(), previewConnection_.get()),
                                inConnections.end());
            previewConnection_->Target = nullptr;
        }
        previewConnection_->ClearMemory();
    }
    previewConnection_ = std::make_unique<HyperConnection>(nullptr);
    previewConnection_->IsPreview = true;
    isPreviewConnectionVisible_ = false;
    for (auto& dragConnector : dragConnectors_)
    {
        dragConnector->SetPageElement(nullptr);
        dragConnector->SetIsVisible(false);
        dragConnector->SetIsSelected(false);
        dragConnector->SetIsHovered(false);
    }
}

void InteractionEngine::SetBook(std::unique_ptr<Book> book)
{
    if (!book)
        return;
    if (book_ && book.get() != book_.get())
    {
        detachPreviewConnection();
        page_ = nullptr;
        // The clipboards are kept: what was copied in one document can be
        // pasted into the next.
        book_->ClearMemory();
        book_.reset();
    }
    page_ = nullptr;
    book_ = std::move(book);

    // The lists show the new book; the first page becomes current (also
    // without a page list) and is shown from its top left.
    InterfaceHooks::Call(InterfaceHooks::RefillDataList);
    if (!book_->GetPages().empty())
        SetPage(book_->GetPages().front().get());
    InterfaceHooks::Call(InterfaceHooks::RefillPageList);
    PanToTopLeft();
    InterfaceHooks::Call(InterfaceHooks::RefillMovementList);
    UpdateFileNameText();
    Render();
}

void InteractionEngine::SetPage(Page* page)
{
    if (page && (!book_ || page->GetBook() != book_.get()))
        return;
    if (page != page_ && page_)
        deselectAll(false);
    page_ = page;
    // The View menu's borders item offers what the page does not have.
    if (page_)
        InterfaceHooks::Call(InterfaceHooks::SetBlackOrWhiteBordersAndConnections,
                             !page_->GetIsBlackBordersAndConnections());
}

void InteractionEngine::deselectAll(bool notifySelectionChange)
{
    if (!page_)
        return;
    for (auto& element : page_->PageElements)
        element->SetIsSelected(false);
    if (notifySelectionChange)
        page_->IsSelectedPageElementsChanged();
    page_->SetSelectedBranch(nullptr);
}

void InteractionEngine::SetInteractionTool(InteractionTool tool)
{
    const InteractionTool oldTool = interactionTool_;
    interactionTool_ = tool;
    interactionCursor_ = cursorForTool(tool);

    const bool keepsSelection = tool == oldTool || (isDefaultOrPan(tool) && isDefaultOrPan(oldTool));
    if (!keepsSelection)
        deselectAll(true);

    if (isAddAndConnectTool(tool) && !PrimaryWindow::GetNoShiftHint())
        showShiftHint();
}

void InteractionEngine::showShiftHint()
{
    const int answer = MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), kShiftHintText, kShiftHintCaption,
                                                   MessageBox::YES_NO);
    // A failed write only means the hint is offered again next run.
    if (answer != MessageBox::ID_YES)
        Settings::WriteValue(Settings::NoShiftHint, 1);
    PrimaryWindow::SetNoSHiftHint(true);
}

// ---- View ----

void InteractionEngine::updateOrthoParams()
{
    RenderEngine::SetOrthoParams(originX_, originX_ + width_ / zoom_, originY_, originY_ + height_ / zoom_);
}

void InteractionEngine::moveOrigin(double moveX, double moveY)
{
    originX_ += moveX;
    originY_ += moveY;
    updateOrthoParams();
}

void InteractionEngine::ChangeOrigin(double originX, double originY)
{
    originX_ = originX;
    originY_ = originY;
    updateOrthoParams();
}

void InteractionEngine::zoomAboutCentre(double newZoom)
{
    const double oldZoom = zoom_;
    zoom_ = newZoom;
    originX_ -= width_ / (2.0 * newZoom) - width_ / (2.0 * oldZoom);
    originY_ -= height_ / (2.0 * newZoom) - height_ / (2.0 * oldZoom);
    updateOrthoParams();
}

void InteractionEngine::SetZoom(double zoom)
{
    // A zoom of 0, below 0 or not a number would make every page coordinate
    // infinite or undefined: such a value is ignored.
    if (!(zoom > 0.0) || zoom == std::numeric_limits<double>::infinity())
        return;
    zoomAboutCentre(zoom);
}

void InteractionEngine::OnMouseWheel(double x, double y, int delta)
{
    const double stepped = delta > 0 ? zoom_ + ZoomStep : zoom_ - ZoomStep;
    zoomAboutCentre(std::clamp(stepped, MinimumZoom, MaximumZoom));
}

void InteractionEngine::FocusTo(const std::vector<PageElement*>& elements)
{
    double left = std::numeric_limits<double>::infinity();
    double bottom = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
    double top = -std::numeric_limits<double>::infinity();
    bool any = false;
    for (const PageElement* element : elements)
    {
        if (!element)
            continue;
        any = true;
        left = std::min(left, element->GetX());
        bottom = std::min(bottom, element->GetY());
        right = std::max(right, element->GetX() + element->GetWidth());
        top = std::max(top, element->GetY() + element->GetHeight());
    }
    if (!any)
        return;
    left -= kFocusMargin;
    bottom -= kFocusMargin;
    right += kFocusMargin;
    top += kFocusMargin;
    const double boxWidth = right - left;
    const double boxHeight = top - bottom;
    zoom_ = std::clamp(std::min(width_ / boxWidth, height_ / boxHeight), MinimumZoom, MaximumFocusZoom);
    originX_ = left - (width_ / zoom_ - boxWidth) / 2.0;
    originY_ = bottom - (height_ / zoom_ - boxHeight) / 2.0;
    updateOrthoParams();
}

void InteractionEngine::PanToTopLeft()
{
    if (!page_ || page_->PageElements.empty())
    {
        ChangeOrigin(0.0, 0.0);
        return;
    }
    double left = std::numeric_limits<double>::infinity();
    double top = -std::numeric_limits<double>::infinity();
    for (const auto& element : page_->PageElements)
    {
        left = std::min(left, element->GetX());
        top = std::max(top, element->GetY() + element->GetHeight());
    }
    ChangeOrigin(left - kPanToTopLeftMargin, top + kPanToTopLeftMargin - height_ / zoom_);
}

std::pair<double, double> InteractionEngine::ViewToPage(double x, double y)
{
    return {originX_ + x / zoom_, originY_ + y / zoom_};
}

std::pair<double, double> InteractionEngine::PageToView(double pageX, double pageY)
{
    return {(pageX - originX_) * zoom_, (pageY - originY_) * zoom_};
}

// ---- Frame and windows ----

void InteractionEngine::SetPresentationWindow(OutputWindow* presentationWindow)
{
    presentationWindow_ = presentationWindow;
}

void InteractionEngine::SetFullScreenWindow(OutputWindow* fullScreenWindow)
{
    fullScreenWindow_ = fullScreenWindow;
}

Presentation* InteractionEngine::GetPresentation()
{
    if (presentationWindow_)
        return presentationWindow_->GetPresentation();
    if (isVideoRendering_)
        return videoPresentation_;
    return nullptr;
}

void InteractionEngine::SetIsVideoRendering(bool isVideoRendering, Presentation* videoPresentation,
                                            HiddenRenderWindow* hiddenRenderWindow)
{
    isVideoRendering_ = isVideoRendering;
    videoPresentation_ = isVideoRendering ? videoPresentation : nullptr;
    hiddenRenderWindow_ = isVideoRendering ? hiddenRenderWindow : nullptr;
}

void InteractionEngine::Render()
{
    if (presentationWindow_)
    {
        presentationWindow_->RenderFrame();
        return;
    }
    if (fullScreenWindow_)
    {
        fullScreenWindow_->RenderFrame();
        return;
    }
    if (isVideoRendering_)
        return;
    if (page_)
        UpdateDragConnectors();
    // Drawing needs the editor's context; before it exists there is nothing
    // to draw into. Without a page only the background is drawn.
    if (!OpenGlContext::HasCurrent())
        return;
    RenderEngine::RenderPage(page_);
}

// ---- Drag handles ----

void InteractionEngine::UpdateDragConnectors()
{
    if (dragConnectors_.size() != 4)
        return;
    PageElement* element = nullptr;
    if (page_ && interactionTool_ == InteractionTool::DEFAULT)
    {
        const auto& selected = page_->GetSelectedPageElements();
        if (selected.size() == 1)
            element = selected.front();
    }
    if (!element)
    {
        for (auto& dragConnector : dragConnectors_)
        {
            dragConnector->SetIsVisible(false);
            dragConnector->SetPageElement(nullptr);
        }
        return;
    }

    bool usedLeft = false, usedRight = false, usedTop = false, usedBottom = false;
    auto markSide = [&](ConnectionDirection side) {
        switch (side)
        {
        case ConnectionDirection::LEFT:
            usedLeft = true;
            break;
        case ConnectionDirection::RIGHT:
            usedRight = true;
            break;
        case ConnectionDirection::TOP:
            usedTop = true;
            break;
        case ConnectionDirection::BOTTOM:
            usedBottom = true;
            break;
        case ConnectionDirection::STRAIGHT:
            break;
        }
    };
    for (const HyperConnectionBranch* branch : element->GetOutBranches())
        if (branch && !(branch->Connection && branch->Connection->IsPreview))
            markSide(branch->GetSourceConnectionDirection());
    for (const HyperConnection* connection : element->GetInConnections())
        if (connection && !connection->IsPreview)
            markSide(connection->GetTargetConnectionDirection());

    const bool allUsed = usedLeft && usedRight && usedTop && usedBottom;
    dragConnectors_[RIGHT_HANDLE]->SetIsVisible(!usedRight || allUsed);
    dragConnectors_[UP_HANDLE]->SetIsVisible(!usedTop);
    dragConnectors_[LEFT_HANDLE]->SetIsVisible(!usedLeft);
    dragConnectors_[DOWN_HANDLE]->SetIsVisible(!usedBottom);

    const int handleWidth = static_cast<int>(dragConnectors_[0]->GetWidth());
    const int handleHeight = static_cast<int>(dragConnectors_[0]->GetHeight());
    const int halfWidth = handleWidth / 2;
    const int halfHeight = handleHeight / 2;
    const double x = element->GetX();
    const double y = element->GetY();
    const double w = element->GetWidth();
    const double h = element->GetHeight();
    dragConnectors_[RIGHT_HANDLE]->MoveTo(x + w + kDragConnectorMargin, y + h / 2 - halfHeight);
    dragConnectors_[UP_HANDLE]->MoveTo(x + w / 2 - halfWidth, y + h + kDragConnectorMargin);
    dragConnectors_[LEFT_HANDLE]->MoveTo(x - handleWidth - kDragConnectorMargin, y + h / 2 - halfHeight);
    dragConnectors_[DOWN_HANDLE]->MoveTo(x + w / 2 - halfWidth, y - handleHeight - kDragConnectorMargin);
    for (auto& dragConnector : dragConnectors_)
        dragConnector->SetPageElement(element);
}

// ---- Caption ----

int InteractionEngine::GetFileNameLabelWidth()
{
    if (fileNameLabelWidth_ > 0)
        return fileNameLabelWidth_;
    return static_cast<int>(kFileNameLabelWidthPerTitlebarHeight * PrimaryWindow::GetTitlebarHeight());
}

std::string InteractionEngine::MakeFileNameText(const Book* book,
                                                const std::function<int(const std::string&)>& measureWidth,
                                                int labelWidth)
{
    if (!book || book->GetFileName().empty())
        return NoFileNameText;
    const bool isDirty = book->GetIsDirty();
    std::string text = fileNameWithoutFolder(book->GetFileName());
    if (isDirty)
        text += ChangesNotSavedSuffix;
    if (measureWidth && measureWidth(text) >= labelWidth - kFileNameLabelPadding)
        return isDirty ? TooLongFileNameDirtyText : TooLongFileNameText;
    return text;
}
