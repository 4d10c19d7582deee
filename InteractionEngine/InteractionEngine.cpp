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
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "Platform/OpenGlContext.h"
#include "Platform/ProcessMemory.h"
#include "Platform/Settings.h"
#include "RenderEngine/RenderEngine.h"
#include "RenderEngine/RenderPageGeometry.h"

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
std::unique_ptr<InteractionEngineState> InteractionEngine::state_;

InteractionEngineState::InteractionEngineState()
    : interactionTool_(InteractionTool::DEFAULT), interactionCursor_(InteractionCursor::NORMAL)
{
}

InteractionEngineState::~InteractionEngineState() = default;

InteractionEngineState& InteractionEngine::createState()
{
    state_ = std::make_unique<InteractionEngineState>();
    return *state_;
}

// ---- Set-up and current objects ----

void InteractionEngine::Initialize(double width, double height)
{
    // The output windows outlive a new start of the engine; everything else
    // starts afresh, the old book freed after nothing points into it.
    OutputWindow* presentationWindow = state_ ? state_->presentationWindow_ : nullptr;
    OutputWindow* fullScreenWindow = state_ ? state_->fullScreenWindow_ : nullptr;
    ClearMemory();
    InteractionEngineState& s = createState();
    s.presentationWindow_ = presentationWindow;
    s.fullScreenWindow_ = fullScreenWindow;

    s.width_ = width;
    s.height_ = height;
    RenderEngine::SetOrthoParams(0.0, width, 0.0, height);

    TheStandardElementLibrary = &StandardElementLibrary::Instance();

    auto book = std::make_unique<Book>();
    auto page = std::make_unique<Page>(book.get());
    page->SetName("First Page");
    book->AddPage(std::move(page));
    s.book_ = std::move(book);
    s.page_ = s.book_->GetPages().front().get();
    s.book_->SetIsDirty(false, true);
    // The panel starts out showing no selection, as the new page has.
    s.noticedSelectionVersion_ = s.page_->GetSelectionVersion();

    for (const char* glyph : kDragConnectorGlyphs)
        s.dragConnectors_.push_back(
            std::make_unique<DragConnector>(0.0, 0.0, DragConnectorSide, DragConnectorSide, glyph, nullptr));

    // The floating target gets a texture when it is made: only with a context.
    if (OpenGlContext::HasCurrent())
        s.previewConnectionTarget_ = createPreviewConnectionTarget();
    s.previewConnection_ = std::make_unique<HyperConnection>(nullptr);
    s.previewConnection_->IsPreview = true;

    // New elements are filled as the colours panel's preset tiles would
    // set it, so adding works before (and without) the panel.
    s.selectedColor_ = std::make_unique<TalvermindColor>(0.17, 0.24, 0.72, 255);
    s.selectedBrush_ = std::make_unique<TalvermindBrush>(GradientStyle::LINEAR_DOWN, s.selectedColor_->Clone(),
                                                         DeriveSecondColor(*s.selectedColor_));
    SetDefaultSize(150.0, 150.0);

    // Opened documents come here; every change of the unsaved flag refreshes
    // the caption.
    BookFile::SetBookInstaller([](std::unique_ptr<Book> opened) { SetBook(std::move(opened)); });
    Book::OnIsDirtyChanged = [] { UpdateFileNameText(); };
    Book::OnRemovingPage = [](Page* page) { onRemovingPage(page); };
}

void InteractionEngine::OnOpenGlContextReady()
{
    if (!OpenGlContext::HasCurrent())
        return;
    if (!state().previewConnectionTarget_)
        state().previewConnectionTarget_ = createPreviewConnectionTarget();
    for (auto& dragConnector : state().dragConnectors_)
        dragConnector->UpdateTextTexture();
}

std::unique_ptr<PageElement> InteractionEngine::createPreviewConnectionTarget()
{
    auto format = std::make_unique<PageElementFormat>();
    format->Background = std::make_unique<TalvermindBrush>(GradientStyle::LINEAR_DOWN,
                                                           std::make_unique<TalvermindColor>(0.17, 0.24, 0.48, 255),
                                                           std::make_unique<TalvermindColor>(0.17, 0.0, 0.68, 255));
    format->IsBold = state().isBold_;
    format->IsItalic = state().isItalic_;
    format->IsUnderline = state().isUnderline_;
    format->IsStrikethrough = state().isStrikethrough_;
    format->TheAlignment = state().pageElementAlignment_;
    Element* square = StandardElementLibrary::Instance().GetElementByName("Square");
    // Without the set-text step the element stays 0 by 0 with no text.
    return std::make_unique<PageElement>(square, 0.0, 0.0, 0.0, 0.0, std::move(format), "Text", nullptr, false);
}

void InteractionEngine::ClearMemory()
{
    if (!state_)
        return;
    CloseOutputWindows();
    detachPreviewConnection();
    InteractionEngineState& s = *state_;
    s.previewConnection_.reset();
    s.previewConnectionTarget_.reset();
    s.dragConnectors_.clear();
    s.page_ = nullptr;
    // The clipboard element refers to a page of the book: it goes first.
    if (s.copiedPageElement_)
        s.copiedPageElement_->ClearMemory();
    s.copiedPageElement_.reset();
    if (s.book_)
        s.book_->ClearMemory();
    s.book_.reset();
    state_.reset();
}

void InteractionEngine::releasePreviewConnection()
{
    HyperConnection* preview = state().previewConnection_.get();
    if (!preview)
        return;
    if (!preview->Branches.empty())
        preview->ConnectSourceToTarget(nullptr, nullptr);
    // A preview that still hangs on a target (it had no branch): let go.
    if (PageElement* target = preview->Target)
    {
        auto& inConnections = target->GetInConnections();
        inConnections.erase(std::remove(inConnections.begin(), inConnections.end(), preview), inConnections.end());
        preview->Target = nullptr;
    }
    if (!preview->Branches.empty())
        preview->ClearMemory();
}

void InteractionEngine::detachPreviewConnection()
{
    InteractionEngineState& s = state();
    releasePreviewConnection();
    if (!s.previewConnection_)
    {
        s.previewConnection_ = std::make_unique<HyperConnection>(nullptr);
        s.previewConnection_->IsPreview = true;
    }
    s.isPreviewConnectionVisible_ = false;
    for (auto& dragConnector : s.dragConnectors_)
    {
        dragConnector->SetPageElement(nullptr);
        dragConnector->SetIsVisible(false);
        dragConnector->SetIsSelected(false);
        dragConnector->SetIsHovered(false);
    }
}

void InteractionEngine::makePreviewConnectionReal()
{
    InteractionEngineState& s = state();
    // The target's list of incoming connections owns it from now on.
    HyperConnection* connection = s.previewConnection_.release();
    connection->IsPreview = false;
    s.previewConnection_ = std::make_unique<HyperConnection>(nullptr);
    s.previewConnection_->IsPreview = true;
    s.isPreviewConnectionVisible_ = false;
}

void InteractionEngine::SetBook(std::unique_ptr<Book> book)
{
    if (!book)
        return;
    InteractionEngineState& s = state();
    const bool replacesBook = s.book_ && book.get() != s.book_.get();
    if (replacesBook)
    {
        // A presentation or full-screen page still open shows the old book:
        // it closes before that book goes.
        CloseOutputWindows();
        detachPreviewConnection();
        s.page_ = nullptr;
        s.isMoving_ = false;
        s.isResizing_ = false;
        // The clipboards are kept: what was copied in one document can be
        // pasted into the next (a copied data source is checked at the paste).
        // The copied element no longer has a page of this program.
        if (s.copiedPageElement_)
            s.copiedPageElement_->SetPage(nullptr);
        s.book_->ClearMemory();
        s.book_.reset();
    }
    s.page_ = nullptr;
    s.book_ = std::move(book);

    // The lists show the new book; the first page becomes current (also
    // without a page list) and is shown from its top left.
    InterfaceHooks::Call(InterfaceHooks::RefillDataList);
    if (!s.book_->GetPages().empty())
        SetPage(s.book_->GetPages().front().get());
    InterfaceHooks::Call(InterfaceHooks::RefillPageList);
    PanToTopLeft();
    InterfaceHooks::Call(InterfaceHooks::RefillMovementList);
    notifySelectionChangedIfChanged();
    UpdateFileNameText();
    Render();
    // The book before may have held hundreds of MB (its model, its label
    // bitmaps and textures), now free but kept by the allocator; the driver
    // frees the rest of its textures' memory a little later. Hand it back,
    // so that opening large books in turn does not pile up memory.
    if (replacesBook)
        ProcessMemory::ReturnFreeMemoryNowAndLater();
}

void InteractionEngine::onRemovingPage(Page* page)
{
    // A book without an engine (tests, documents being read) has no one to tell.
    if (!state_ || !page)
        return;
    InteractionEngineState& s = *state_;
    // The copied element stays in the clipboard without a page, as when
    // another document replaces this one.
    if (s.copiedPageElement_ && s.copiedPageElement_->GetPage() == page)
        s.copiedPageElement_->SetPage(nullptr);
    // The page list makes another page current before the book removes one;
    // should the current page go all the same, nothing is left pointing into it.
    bool refersToPage = s.page_ == page;
    for (const auto& dragConnector : s.dragConnectors_)
        if (dragConnector->GetPageElement() && dragConnector->GetPageElement()->GetPage() == page)
            refersToPage = true;
    if (!refersToPage)
        return;
    detachPreviewConnection();
    if (s.page_ == page)
    {
        s.page_ = nullptr;
        s.isMoving_ = false;
        s.isResizing_ = false;
        notifySelectionChangedIfChanged();
    }
}

void InteractionEngine::SetPage(Page* page)
{
    InteractionEngineState& s = state();
    if (page && (!s.book_ || page->GetBook() != s.book_.get()))
        return;
    if (page != s.page_ && s.page_)
        deselectAll(false);
    s.page_ = page;
    // The View menu's borders item offers what the page does not have.
    if (page)
        InterfaceHooks::Call(InterfaceHooks::SetBlackOrWhiteBordersAndConnections,
                             !page->GetIsBlackBordersAndConnections());
    // The panel shows the new page's selection, not the old page's.
    notifySelectionChangedIfChanged();
}

void InteractionEngine::deselectAll(bool notifySelectionChange)
{
    Page* page = state().page_;
    if (!page)
        return;
    for (auto it = page->PageElements.rbegin(); it != page->PageElements.rend(); ++it)
        (*it)->SetIsSelected(false);
    page->SetSelectedBranch(nullptr);
    if (notifySelectionChange)
        notifySelectionChangedIfChanged();
}

void InteractionEngine::notifySelectionChangedIfChanged()
{
    // Compared with what the panel was last told rather than with the page's
    // cache flag, which any reader of the selection clears.
    InteractionEngineState& s = state();
    const std::uint64_t version = s.page_ ? s.page_->GetSelectionVersion() : 0;
    if (version == s.noticedSelectionVersion_)
        return;
    s.noticedSelectionVersion_ = version;
    InterfaceHooks::Call(InterfaceHooks::OnSelectedChanged);
}

void InteractionEngine::showMessage(const char* text, const char* caption)
{
    MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), text, caption, MessageBox::OK);
}

void InteractionEngine::SetIsDraggingElementButton(bool isDraggingElementButton)
{
    state().isDraggingElementButton_ = isDraggingElementButton;
    // A new palette drag is a new press: its drop counts.
    if (isDraggingElementButton)
        state().isPressCancelled_ = false;
    if (!isDraggingElementButton)
        InterfaceHooks::Call(InterfaceHooks::HideDragAndDropElementButton);
}

void InteractionEngine::SetInteractionTool(InteractionTool tool)
{
    const InteractionTool oldTool = state().interactionTool_;
    state().interactionTool_ = tool;
    state().interactionCursor_ = cursorForTool(tool);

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
    RenderEngine::SetOrthoParams(state().originX_, state().originX_ + state().width_ / state().zoom_, state().originY_, state().originY_ + state().height_ / state().zoom_);
}

void InteractionEngine::moveOrigin(double moveX, double moveY)
{
    state().originX_ += moveX;
    state().originY_ += moveY;
    updateOrthoParams();
}

void InteractionEngine::ChangeOrigin(double originX, double originY)
{
    state().originX_ = originX;
    state().originY_ = originY;
    updateOrthoParams();
}

void InteractionEngine::zoomAboutCentre(double newZoom)
{
    const double oldZoom = state().zoom_;
    state().zoom_ = newZoom;
    state().originX_ -= state().width_ / (2.0 * newZoom) - state().width_ / (2.0 * oldZoom);
    state().originY_ -= state().height_ / (2.0 * newZoom) - state().height_ / (2.0 * oldZoom);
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
    const double stepped = delta > 0 ? state().zoom_ + ZoomStep : state().zoom_ - ZoomStep;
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
    state().zoom_ = std::clamp(std::min(state().width_ / boxWidth, state().height_ / boxHeight), MinimumZoom, MaximumFocusZoom);
    state().originX_ = left - (state().width_ / state().zoom_ - boxWidth) / 2.0;
    state().originY_ = bottom - (state().height_ / state().zoom_ - boxHeight) / 2.0;
    updateOrthoParams();
}

void InteractionEngine::PanToTopLeft()
{
    if (!state().page_ || state().page_->PageElements.empty())
    {
        ChangeOrigin(0.0, 0.0);
        return;
    }
    double left = std::numeric_limits<double>::infinity();
    double top = -std::numeric_limits<double>::infinity();
    for (const auto& element : state().page_->PageElements)
    {
        left = std::min(left, element->GetX());
        top = std::max(top, element->GetY() + element->GetHeight());
    }
    ChangeOrigin(left - kPanToTopLeftMargin, top + kPanToTopLeftMargin - state().height_ / state().zoom_);
}

std::pair<double, double> InteractionEngine::ViewToPage(double x, double y)
{
    return {state().originX_ + x / state().zoom_, state().originY_ + y / state().zoom_};
}

std::pair<double, double> InteractionEngine::PageToView(double pageX, double pageY)
{
    return {(pageX - state().originX_) * state().zoom_, (pageY - state().originY_) * state().zoom_};
}

// ---- Frame and windows ----

void InteractionEngine::SetPresentationWindow(OutputWindow* presentationWindow)
{
    state().presentationWindow_ = presentationWindow;
}

void InteractionEngine::SetFullScreenWindow(OutputWindow* fullScreenWindow)
{
    state().fullScreenWindow_ = fullScreenWindow;
}

void InteractionEngine::CloseOutputWindows()
{
    // Each window drops its link with the engine as it closes; one that
    // would not is let go all the same.
    for (OutputWindow* InteractionEngineState::*link :
         {&InteractionEngineState::presentationWindow_, &InteractionEngineState::fullScreenWindow_})
    {
        if (OutputWindow* window = state().*link)
        {
            window->Close();
            state().*link = nullptr;
        }
    }
}

Presentation* InteractionEngine::GetPresentation()
{
    if (state().presentationWindow_)
        return state().presentationWindow_->GetPresentation();
    if (state().isVideoRendering_)
        return state().videoPresentation_;
    return nullptr;
}

void InteractionEngine::SetIsVideoRendering(bool isVideoRendering, Presentation* videoPresentation,
                                            HiddenRenderWindow* hiddenRenderWindow)
{
    state().isVideoRendering_ = isVideoRendering;
    state().videoPresentation_ = isVideoRendering ? videoPresentation : nullptr;
    state().hiddenRenderWindow_ = isVideoRendering ? hiddenRenderWindow : nullptr;
}

void InteractionEngine::Render()
{
    state().isFrameAtRest_ = false;
    if (state().presentationWindow_)
    {
        state().presentationWindow_->RenderFrame();
        return;
    }
    if (state().fullScreenWindow_)
    {
        state().fullScreenWindow_->RenderFrame();
        return;
    }
    if (state().isVideoRendering_)
    {
        state().isFrameAtRest_ = true;
        return;
    }
    if (state().page_)
        UpdateDragConnectors();
    // Drawing needs the editor's context; before it exists there is nothing
    // to draw into. Without a page only the background is drawn.
    if (!OpenGlContext::HasCurrent())
    {
        state().isFrameAtRest_ = true;
        return;
    }
    const std::size_t keptFrames = RenderPageGeometry::GetKeptFrameDrawCount();
    RenderEngine::RenderPage(state().page_);
    const bool isPageUnchanged = !state().page_ || RenderPageGeometry::GetKeptFrameDrawCount() != keptFrames;
    state().isFrameAtRest_ =
        isPageUnchanged && !state().isPreviewConnectionVisible_ && !state().isDraggingElementButton_;
}

// ---- Drag handles ----

void InteractionEngine::UpdateDragConnectors()
{
    if (state().dragConnectors_.size() != 4)
        return;
    PageElement* element = nullptr;
    if (state().page_ && state().interactionTool_ == InteractionTool::DEFAULT)
    {
        const auto& selected = state().page_->GetSelectedPageElements();
        if (selected.size() == 1)
            element = selected.front();
    }
    if (!element)
    {
        for (auto& dragConnector : state().dragConnectors_)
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
    state().dragConnectors_[RIGHT_HANDLE]->SetIsVisible(!usedRight || allUsed);
    state().dragConnectors_[UP_HANDLE]->SetIsVisible(!usedTop);
    state().dragConnectors_[LEFT_HANDLE]->SetIsVisible(!usedLeft);
    state().dragConnectors_[DOWN_HANDLE]->SetIsVisible(!usedBottom);

    const int handleWidth = static_cast<int>(state().dragConnectors_[0]->GetWidth());
    const int handleHeight = static_cast<int>(state().dragConnectors_[0]->GetHeight());
    const int halfWidth = handleWidth / 2;
    const int halfHeight = handleHeight / 2;
    const double x = element->GetX();
    const double y = element->GetY();
    const double w = element->GetWidth();
    const double h = element->GetHeight();
    state().dragConnectors_[RIGHT_HANDLE]->MoveTo(x + w + kDragConnectorMargin, y + h / 2 - halfHeight);
    state().dragConnectors_[UP_HANDLE]->MoveTo(x + w / 2 - halfWidth, y + h + kDragConnectorMargin);
    state().dragConnectors_[LEFT_HANDLE]->MoveTo(x - handleWidth - kDragConnectorMargin, y + h / 2 - halfHeight);
    state().dragConnectors_[DOWN_HANDLE]->MoveTo(x + w / 2 - halfWidth, y - handleHeight - kDragConnectorMargin);
    for (auto& dragConnector : state().dragConnectors_)
        dragConnector->SetPageElement(element);
}

// ---- Caption ----

int InteractionEngine::GetFileNameLabelWidth()
{
    if (state().fileNameLabelWidth_ > 0)
        return state().fileNameLabelWidth_;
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
