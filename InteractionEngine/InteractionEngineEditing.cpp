// Editing the selection and the settings for new elements: shape, fill,
// size, text style, arrows and labels, the three clipboards, data sources,
// delete and undo.
#include "InteractionEngine/InteractionEngine.h"
#include "InteractionEngine/InterfaceHooks.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/Data.h"
#include "BaseEngine/HyperConnection.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Navigation.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/TalvermindBrush.h"
#include "BaseEngine/TalvermindColor.h"
#include "BaseEngine/UndoAction.h"
#include "ElementEngine/Element.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"

#include <algorithm>

namespace
{
const char* const kSelectFirstText = "Please select an element first.";
const char* const kSelectFirstCaption = "No element selected";
const char* const kSingleText = "Please select just a single element.";
const char* const kSingleCaption = "Multiple elements";
const char* const kNothingToPasteText = "Nothing to be pasted.";
const char* const kNothingToPasteCaption = "Nothing to pasted";
const char* const kNothingSelectedText = "Nothing selected to be deleted.";
const char* const kNothingSelectedCaption = "Nothing selected";
const char* const kInUseCaption = "In use. Cannot delete.";
const char* const kInUseOneText = "The selected element is used in a user-defined movement. Cannot delete an element "
                                  "that is used in a user-defined movement.";
const char* const kInUseSomeText = "At least one of the selected elements is used in a user-defined movement. Cannot "
                                   "delete an element that is used in a user-defined movement.";
const char* const kNoDataText = "The class of the selected element does not accept data source.";
const char* const kNoDataCaption = "No";
const char* const kAlreadyAppliedText = "Data source already applied.";
const char* const kAlreadyAppliedCaption = "Attention.";
const char* const kPreviousInUseText = "Previous data source is used in a user-defined movement. Cannot apply a "
                                       "different data source to an element that is used in a user-defined movement.";
const char* const kPreviousInUseCaption = "Previous data source in use. Cannot apply.";

// Returns a copy of the list, so callers may change the selection while looping over it. Without a
// page the list is empty.
std::vector<PageElement*> selectedOf(Page* page)
{
    return page ? page->GetSelectedPageElements() : std::vector<PageElement*>();
}

// Searches the elements of every navigation in the book and stops at the first match.
bool isShownByMovement(const Book& book, const PageElement* element)
{
    for (const auto& navigation : book.GetNavigations())
    {
        const auto& shown = navigation->GetPageElements();
        if (std::find(shown.begin(), shown.end(), element) != shown.end())
            return true;
    }
    return false;
}

// Compares addresses only and never reads through data, so it can be asked about a pointer whose
// object may already be gone. Paste depends on this.
bool bookHoldsData(const Book& book, const Data* data)
{
    for (const auto& held : book.GetData())
        if (held.get() == data)
            return true;
    return false;
}

// The top edge stays where it was when the height changes.
void keepTopEdge(PageElement& element, double oldHeight)
{
    // Positions refer to the bottom edge, so a taller element has to move down by the growth. From
    // height 100 to 160 the offset is -60, which puts the top back at 100. Call it after SetSize,
    // with the height from before.
    element.MoveToNested(0.0, oldHeight - element.GetHeight());
}
}

// Makes the second gradient colour by taking 0.4 off the saturation, never below zero: saturation
// 0.9 and brightness 0.7 give 0.5 and 0.7. At zero brightness the saturation is kept.
std::unique_ptr<TalvermindColor> InteractionEngine::DeriveSecondColor(const TalvermindColor& color)
{
    const double s = color.Saturation;
    const double b = color.Brightness;
    const double s2 = b > 0.0 ? std::max(s - 0.4, 0.0) : s;
    double b2 = std::min(b, 1.0);
    // A nearly grey result has little saturation left to tell it from the first colour, so it is
    // made brighter by 0.2, up to 1.0.
    if (s2 < 0.1)
        b2 = std::min(b2 + 0.2, 1.0);
    return std::make_unique<TalvermindColor>(color.Hue, s2, b2, 255);
}

// True guarantees exactly one selected element, so callers may take front() without a test. When
// it returns false, the user has already been told why.
bool InteractionEngine::checkOneElementSelected()
{
    const std::vector<PageElement*> selected = selectedOf(state().page_);
    if (selected.empty())
    {
        showMessage(kSelectFirstText, kSelectFirstCaption);
        return false;
    }
    if (selected.size() > 1)
    {
        showMessage(kSingleText, kSingleCaption);
        return false;
    }
    return true;
}

void InteractionEngine::EditText()
{
    // The panel is told first, so that no later notice refills the text box
    // after it has been given the focus.
    notifySelectionChangedIfChanged();
    InterfaceHooks::Call(InterfaceHooks::SelectAndFocusText);
}

// ---- Shape, fill, size ----

void InteractionEngine::SetSelectedElement(Element* element)
{
    InteractionEngineState& s = state();
    // Kept for new elements even when nothing is selected. Null clears the choice and leaves
    // existing elements alone; addNewElement then uses the library's first shape.
    s.selectedElement_ = element;
    if (!element)
        return;
    bool anyChanged = false;
    for (PageElement* e : selectedOf(s.page_))
    {
        // Going from a shape that needs data to one that does not breaks the link on both sides:
        // the data sources drop the element from their lists, then the element drops its pointer.
        // Clearing one side alone would leave the other pointing at it.
        if (e->TheElement && e->TheElement->RequiresData && !element->RequiresData && e->GetData())
        {
            if (s.book_)
                for (const auto& data : s.book_->GetData())
                    data->RemovePageElement(e);
            e->SetData(nullptr);
        }
        e->TheElement = element;
        // The same size is set again under the new shape. Should the height come out differently,
        // h0 lets keepTopEdge hold the top in place.
        const double h0 = e->GetHeight();
        e->SetSize(e->GetWidth(), e->GetHeight());
        keepTopEdge(*e, h0);
        // Setting the unchanged text again renews what depends on the shape and size, so it comes
        // after both. Connection points and area follow for the same reason.
        e->SetText(e->GetText());
        e->RecalculatePoints(true);
        e->ComputeArea();
        anyChanged = true;
    }
    if (anyChanged && s.page_)
    {
        // Nesting follows the new outlines.
        s.page_->SortPageElements();
        if (s.book_)
            s.book_->SetIsDirty(true, false);
    }
}

// Needs selectedBrush_ to be set when something is selected; both fill setters see to that. They
// pass false because they have already recorded the undo step themselves.
void InteractionEngine::applyFillToSelection(bool recordUndo)
{
    InteractionEngineState& s = state();
    const std::vector<PageElement*> selected = selectedOf(s.page_);
    if (recordUndo && selected.size() == 1 && s.book_)
        s.book_->GetUndoAction()->SetChangeColor(selected.front());
    for (PageElement* element : selected)
    {
        // An element without a format has nowhere to keep a fill and is skipped. The others each
        // get a clone, so no two share a brush.
        if (!element->GetFormat())
            continue;
        element->GetFormat()->Background = s.selectedBrush_->Clone();
        element->SetText(element->GetText());
    }
    if (!selected.empty() && s.book_)
        s.book_->SetIsDirty(true, false);
}

void InteractionEngine::SetSelectedColor(const TalvermindColor* color)
{
    InteractionEngineState& s = state();
    if (!color)
        return;
    const std::vector<PageElement*> selected = selectedOf(s.page_);
    // Recorded before the fill changes, while the element still has its old colour. Only a single
    // selected element is recorded; recolouring several leaves the undo action untouched.
    if (selected.size() == 1 && s.book_)
        s.book_->GetUndoAction()->SetChangeColor(selected.front());
    s.selectedColor_ = color->Clone();
    // A new colour keeps the gradient style in use; LINEAR_DOWN applies only when there is no
    // brush yet.
    const GradientStyle style = s.selectedBrush_ ? s.selectedBrush_->TheGradientStyle : GradientStyle::LINEAR_DOWN;
    s.selectedBrush_ =
        std::make_unique<TalvermindBrush>(style, s.selectedColor_->Clone(), DeriveSecondColor(*s.selectedColor_));
    applyFillToSelection(false);
}

// Only the gradient style is taken from the given brush. Its colours are ignored: both come from
// the selected colour, so changing the style keeps the colour.
void InteractionEngine::SetSelectedBrush(const TalvermindBrush* brush)
{
    InteractionEngineState& s = state();
    if (!brush)
        return;
    const std::vector<PageElement*> selected = selectedOf(s.page_);
    if (selected.size() == 1 && s.book_)
        s.book_->GetUndoAction()->SetChangeColor(selected.front());
    // Gives the gradient a base when no colour was chosen. DeriveSecondColor turns saturation 0.24
    // and brightness 0.48 into 0.0 and 0.68, since the saturation falls below 0.1.
    if (!s.selectedColor_)
        s.selectedColor_ = std::make_unique<TalvermindColor>(0.0, 0.24, 0.48, 255);
    s.selectedBrush_ = std::make_unique<TalvermindBrush>(brush->TheGradientStyle, s.selectedColor_->Clone(),
                                                         DeriveSecondColor(*s.selectedColor_));
    applyFillToSelection(false);
}

void InteractionEngine::SetDefaultSize(double width, double height)
{
    // Scaled once here; addNewElement uses the stored values as they are.
    state().defaultWidth_ = width * PrimaryWindow::GetPixelScale();
    state().defaultHeight_ = height * PrimaryWindow::GetPixelScale();
}

// ---- Text style, arrows, labels ----

void InteractionEngine::formatChanged()
{
    // Applies all the text settings, not just the one that changed. Switching on bold for a
    // selection of mixed styles therefore also gives every element the current italic, underline,
    // strikethrough and alignment.
    InteractionEngineState& s = state();
    for (PageElement* element : selectedOf(s.page_))
    {
        if (PageElementFormat* format = element->GetFormat())
        {
            format->IsBold = s.isBold_;
            format->IsItalic = s.isItalic_;
            format->IsUnderline = s.isUnderline_;
            format->IsStrikethrough = s.isStrikethrough_;
            format->TheAlignment = s.pageElementAlignment_;
        }
        // The text is set again after the format, so that it is worked out with the new style.
        element->SetText(element->GetText());
    }
    if (s.page_)
        if (HyperConnectionBranch* branch = s.page_->GetSelectedBranch())
        {
            branch->LabelIsBold = s.isBold_;
            branch->LabelIsItalic = s.isItalic_;
            branch->LabelIsUnderline = s.isUnderline_;
            branch->LabelIsStrikethrough = s.isStrikethrough_;
            branch->SetLabelText(branch->GetLabelText(), true);
        }
    if (s.book_)
        s.book_->SetIsDirty(true, true);
}

void InteractionEngine::SetIsBold(bool isBold)
{
    // Stored first, because formatChanged reads the value back from the state. The setters below
    // follow the same order.
    state().isBold_ = isBold;
    formatChanged();
}

void InteractionEngine::SetIsItalic(bool isItalic)
{
    state().isItalic_ = isItalic;
    formatChanged();
}

void InteractionEngine::SetIsUnderline(bool isUnderline)
{
    state().isUnderline_ = isUnderline;
    formatChanged();
}

void InteractionEngine::SetIsStrikethrough(bool isStrikethrough)
{
    state().isStrikethrough_ = isStrikethrough;
    formatChanged();
}

void InteractionEngine::SetAlignment(PageElementAlignment alignment)
{
    state().pageElementAlignment_ = alignment;
    formatChanged();
}

void InteractionEngine::SetShowArrow(bool showArrow)
{
    InteractionEngineState& s = state();
    // Kept for later connections even when no branch is selected.
    s.showArrow_ = showArrow;
    HyperConnectionBranch* branch = s.page_ ? s.page_->GetSelectedBranch() : nullptr;
    if (!branch || !branch->Connection)
        return;
    // The arrow belongs to the connection, not to the selected branch, so it changes for all
    // branches of that connection. The points are recalculated after the new value is in place.
    branch->Connection->ShowArrow = showArrow;
    branch->Connection->RecalculatePoints();
    if (s.book_)
        s.book_->SetIsDirty(true, true);
}

void InteractionEngine::SetLabelPosition(LabelPosition labelPosition)
{
    InteractionEngineState& s = state();
    // Changes only the selected branch; no setting is kept for later ones.
    HyperConnectionBranch* branch = s.page_ ? s.page_->GetSelectedBranch() : nullptr;
    if (!branch)
        return;
    branch->SetLabelPosition(labelPosition);
    if (s.book_)
        s.book_->SetIsDirty(true, true);
}

// ---- Clipboards ----

void InteractionEngine::Copy()
{
    if (!checkOneElementSelected())
        return;
    InteractionEngineState& s = state();
    if (s.copiedPageElement_)
        s.copiedPageElement_->ClearMemory();
    // The clipboard holds a clone, so later edits to the original, or its deletion, do not change
    // what will be pasted.
    s.copiedPageElement_ = selectedOf(s.page_).front()->Clone();
}

// The copy itself goes into the page, and a fresh clone of the pasted element refills the
// clipboard at the end. Repeated pastes therefore step onwards: a copy from (200, 500) lands at
// (300, 400) and then at (400, 300).
void InteractionEngine::Paste()
{
    InteractionEngineState& s = state();
    Page* page = s.page_;
    if (!s.copiedPageElement_)
    {
        showMessage(kNothingToPasteText, kNothingToPasteCaption);
        return;
    }
    if (!page || !s.book_ || refuseMoreElements())
        return;
    for (auto it = page->PageElements.rbegin(); it != page->PageElements.rend(); ++it)
        (*it)->SetIsSelected(false);

    // The clipboard is empty from here until the last line of the method, so an early return added
    // in between would lose the copy.
    std::unique_ptr<PageElement> pasted = std::move(s.copiedPageElement_);
    // The copy's page is only compared: it may be gone (another document).
    const bool samePage = pasted->GetPage() == page;
    pasted->SetPage(page);
    // A data source that this book no longer holds (removed since the copy,
    // or copied from another document) is not carried over.
    if (pasted->GetData() && !bookHoldsData(*s.book_, pasted->GetData()))
        pasted->SetData(nullptr);
    page->PageElements.push_back(std::move(pasted));
    PageElement* element = page->PageElements.back().get();
    s.book_->AssignPageElementId(element);
    // On the same page the element lands 100 right of and 100 below the copy. On another page that
    // position may be out of view, so it goes near the top left of the visible area. With originY_
    // 0, render height 800, zoom 2 and element height 150, y is 400 - 150 - 100 = 150, and the top
    // edge at 300 lies 100 below the view's top.
    if (samePage)
        element->MoveTo(element->GetX() + 100.0, element->GetY() - 100.0);
    else
        element->MoveTo(s.originX_ + 100.0,
                        s.originY_ + PrimaryWindow::GetRenderHeight() / s.zoom_ - element->GetHeight() - 100.0);
    s.book_->AddToAllPageElementsCount(1);
    element->ComputeArea();
    page->SortPageElements();
    // The element already points at its data, and the data must list the element too. SetData,
    // unlike here, is followed by the same step in ApplyDataToSelectedElements.
    if (Data* data = element->GetData())
        data->PageElements.push_back(element);
    element->SetIsSelected(true);
    notifySelectionChangedIfChanged();
    // Cloned after the move, so the next paste starts from the new position.
    s.copiedPageElement_ = element->Clone();
}

void InteractionEngine::CopySize()
{
    if (!checkOneElementSelected())
        return;
    const PageElement* element = selectedOf(state().page_).front();
    // The size has its own clipboard, so the element kept by Copy and the copied format stay as
    // they are.
    state().copiedWidth_ = element->GetWidth();
    state().copiedHeight_ = element->GetHeight();
}

void InteractionEngine::PasteSize()
{
    InteractionEngineState& s = state();
    // A negative width or height stands for no copied size, and the method then returns without a
    // message.
    if (s.copiedWidth_ < 0.0 || s.copiedHeight_ < 0.0)
        return;
    const std::vector<PageElement*> selected = selectedOf(s.page_);
    for (PageElement* element : selected)
    {
        // The order matters: the old height is saved, the size set, the top edge restored, and
        // only then are text, connection points and area renewed from the final outline.
        const double h0 = element->GetHeight();
        element->SetSize(s.copiedWidth_, s.copiedHeight_);
        keepTopEdge(*element, h0);
        element->SetText(element->GetText());
        element->RecalculatePoints(true);
        element->ComputeArea();
    }
    // Nesting follows the new sizes: one sort for all of them.
    if (!selected.empty())
        s.page_->SortPageElements();
}

void InteractionEngine::CopyFormat()
{
    if (!checkOneElementSelected())
        return;
    const PageElement* element = selectedOf(state().page_).front();
    // An element without a format leaves the previously copied one in place.
    if (element->GetFormat())
        state().copiedPageElementFormat_ = element->GetFormat()->Clone();
}

void InteractionEngine::PasteFormat()
{
    InteractionEngineState& s = state();
    if (!s.copiedPageElementFormat_)
        return;
    const std::vector<PageElement*> selected = selectedOf(s.page_);
    for (PageElement* element : selected)
    {
        // Each element gets its own clone, so a later style change to one does not reach the
        // others or the clipboard.
        element->SetFormat(s.copiedPageElementFormat_->Clone());
        element->SetText(element->GetText());
    }
    if (!selected.empty() && s.book_)
        s.book_->SetIsDirty(true, true);
}

// ---- Delete and undo ----

void InteractionEngine::DeleteSelected()
{
    InteractionEngineState& s = state();
    Page* page = s.page_;
    Book* book = s.book_.get();
    if (!page || !book)
        return;
    // A copy is needed because deleting elements changes the page's own list.
    const std::vector<PageElement*> selected = page->GetSelectedPageElements();
    // A selected branch alone is enough to go on; the message is for when neither an element nor a
    // branch is selected.
    if (selected.empty() && !page->GetSelectedBranch())
    {
        showMessage(kNothingSelectedText, kNothingSelectedCaption);
        return;
    }
    // All or nothing: refused when a movement shows any of them.
    for (const PageElement* element : selected)
        if (isShownByMovement(*book, element))
        {
            // Every element is checked before the first deletion, so a refusal leaves the whole
            // selection in place. The text depends on whether one or several are selected.
            showMessage(selected.size() == 1 ? kInUseOneText : kInUseSomeText, kInUseCaption);
            return;
        }

    // A connection being pulled from a handle is not among the deleted.
    detachPreviewConnection();
    // A move or resize in progress ends here, before the elements it works on are freed.
    s.isMoving_ = false;
    s.isResizing_ = false;
    // After this loop the pointers in selected are no longer valid and must not be used.
    for (PageElement* element : selected)
        page->DeletePageElement(element);
    // Freeing the elements may have freed the selected branch with them.
    if (HyperConnectionBranch* branch = page->GetSelectedBranch())
        page->DeleteBranch(branch);
    // Cleared in either case, so that the page keeps no pointer to a freed branch.
    page->SetSelectedBranch(nullptr);
    page->SortPageElements();
    book->SetIsDirty(true, true);
    // The change is flagged by hand before the notice, because the elements left the selection by
    // deletion and not through SetIsSelected.
    page->SetSelectedPageElementsChanged();
    notifySelectionChangedIfChanged();
}

// Returns true only when the link was changed. Null data detaches the element from its present
// source. All refusals come before the first change, so false leaves the element and its data as
// they were.
bool InteractionEngine::ApplyDataToSelectedElements(Data* data)
{
    InteractionEngineState& s = state();
    if (!checkOneElementSelected())
        return false;
    PageElement* element = selectedOf(s.page_).front();
    if (!element->TheElement || !element->TheElement->RequiresData)
    {
        showMessage(kNoDataText, kNoDataCaption);
        return false;
    }
    if (Data* previous = element->GetData())
    {
        // Applying the same source again would list the element twice in it.
        if (previous == data)
        {
            showMessage(kAlreadyAppliedText, kAlreadyAppliedCaption);
            return false;
        }
        if (s.book_)
            for (const auto& navigation : s.book_->GetNavigations())
                if (navigation->GetPageElements().size() == 1 && navigation->GetPageElements().front() == element)
                {
                    showMessage(kPreviousInUseText, kPreviousInUseCaption);
                    return false;
                }
        // The old source forgets the element before the new one is set, so the element is listed
        // by one source at a time.
        previous->RemovePageElement(element);
    }
    element->SetData(data);
    // The link is kept on both sides: the element points at its data, and the data lists the
    // element.
    if (data)
        data->PageElements.push_back(element);
    if (s.book_)
        s.book_->SetIsDirty(true, true);
    return true;
}

void InteractionEngine::Undo()
{
    InteractionEngineState& s = state();
    // The book carries out the undo on the current page, using what was recorded beforehand, such
    // as the colour step from the fill setters. Without a book or a page nothing happens.
    if (s.book_ && s.page_)
        s.book_->Undo(s.page_);
}
