// Adding elements: the palette drop, the ADD tool and the two add-and-connect
// tools, with the per-book limits and their notices.
#include "InteractionEngine/InteractionEngine.h"
#include "InteractionEngine/InterfaceHooks.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/HyperConnection.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/TalvermindBrush.h"
#include "ElementEngine/Element.h"
#include "ElementEngine/ElementGroup.h"
#include "ElementEngine/StandardLibrary/StandardElementLibrary.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"

#include <cmath>

namespace
{
// The figures in these texts are written out by hand, so a change to MaximumPageElements,
// MaximumBranches, PageElementsNotice or BranchesNotice has to be repeated here.
const char* const kNo1001Text = "You can have at most 1000 elements in each Talvermind book. This would be 1001.";
const char* const kNo1001Caption = "No 1001";
const char* const k800Text = "You have 800 elements in this Talvermind book.\r\nYou can have at most 1000 elements "
                             "in each Talvermind book.";
const char* const kMoreThan5000Text =
    "You can have at most 5000 branches in each Talvermind book. This would be more than 5000.";
const char* const kMoreThan5000Caption = "More than 5000";
const char* const k4000Text = "You just passed 4000 branches mark in this Talvermind book. You can have at most "
                              "5000 branches in each Talvermind book.";
const char* const kAttentionCaption = "Attention";
}

// Returns true when the caller must stop, and the user has then already been told. A count equal
// to the maximum is refused, because the check runs before the new element is counted. Without a
// book it returns false, so callers still have to handle that case themselves.
bool InteractionEngine::refuseMoreElements()
{
    const Book* book = state().book_.get();
    if (!book || book->GetAllPageElementsCount() < MaximumPageElements)
        return false;
    showMessage(kNo1001Text, kNo1001Caption);
    return true;
}

// Takes the number of branches about to be made, not yet counted. Landing exactly on the maximum
// is allowed: with 4998 branches and a maximum of 5000, two more pass and three are refused.
bool InteractionEngine::refuseMoreBranches(int newBranches)
{
    const Book* book = state().book_.get();
    if (!book || book->GetAllBranchesCount() + newBranches <= MaximumBranches)
        return false;
    showMessage(kMoreThan5000Text, kMoreThan5000Caption);
    return true;
}

// The coordinates are pixels and the bound is in points, hence the conversion. The finite test is
// needed because every comparison with NaN is false, so NaN would otherwise count as inside.
// Callers pass the lower left corner, so the element's far edges are not tested.
bool InteractionEngine::isOutsidePlacementBound(double x, double y)
{
    const double px = PrimaryWindow::PixelToPoint(x);
    const double py = PrimaryWindow::PixelToPoint(y);
    return !(std::isfinite(px) && std::isfinite(py)) || px < -PlacementBound || px > PlacementBound ||
           py < -PlacementBound || py > PlacementBound;
}

// Call this after the counts have been raised, with the branch count from before. One action can
// add several branches, so the test is for crossing the mark: 3999 to 4002 crosses 4000 without
// ever equalling it. Elements come one at a time, so equality is enough there, and elementAdded
// keeps a branch-only change from repeating the notice.
void InteractionEngine::noticeCounts(int branchesBefore, bool elementAdded)
{
    const Book* book = state().book_.get();
    if (!book)
        return;
    if (branchesBefore < BranchesNotice && book->GetAllBranchesCount() >= BranchesNotice)
    {
        // Rendered first, so that the addition is drawn before the message appears.
        Render();
        showMessage(k4000Text, kAttentionCaption);
    }
    if (elementAdded && book->GetAllPageElementsCount() == PageElementsNotice)
    {
        Render();
        showMessage(k800Text, kAttentionCaption);
    }
}

// Creates the element and puts it in the page, which owns it; the returned pointer is only
// borrowed. Limits, selection, sorting and connections are left to the callers. Null means that
// nothing was added or counted.
PageElement* InteractionEngine::addNewElement(Element* shape, double x, double y)
{
    InteractionEngineState& s = state();
    Page* page = s.page_;
    if (!page || !s.book_)
        return nullptr;
    // The shape is looked for in three places: the argument, the shape chosen for new elements,
    // then the first shape of the library's first group. Both lists are tested for emptiness
    // before front() is used.
    if (!shape)
        shape = s.selectedElement_;
    if (!shape && TheStandardElementLibrary && !TheStandardElementLibrary->ElementGroups.empty() &&
        !TheStandardElementLibrary->ElementGroups.front()->Elements.empty())
        shape = TheStandardElementLibrary->ElementGroups.front()->Elements.front().get();
    if (!shape)
        return nullptr;
    // The mouse position becomes the centre of the element. With x = 500 and a default width of
    // 200, left is 400.
    const double left = x - s.defaultWidth_ / 2.0;
    const double bottom = y - s.defaultHeight_ / 2.0;
    if (isOutsidePlacementBound(left, bottom))
        return nullptr;

    auto format = std::make_unique<PageElementFormat>();
    // The brush is cloned because each format owns its background; a later change of the selected
    // brush leaves this element alone.
    if (s.selectedBrush_)
        format->Background = s.selectedBrush_->Clone();
    format->IsBold = s.isBold_;
    format->IsItalic = s.isItalic_;
    format->IsUnderline = s.isUnderline_;
    format->IsStrikethrough = s.isStrikethrough_;
    format->TheAlignment = s.pageElementAlignment_;
    page->PageElements.push_back(std::make_unique<PageElement>(shape, left, bottom, s.defaultWidth_,
                                                               s.defaultHeight_, std::move(format), "Text", page,
                                                               true));
    // Taken after the move into the list. The element itself lives on the heap, so this pointer
    // stays valid when the list is reordered.
    PageElement* element = page->PageElements.back().get();
    s.book_->AssignPageElementId(element);
    // The book's total is kept by hand, and refuseMoreElements relies on it, so whatever puts an
    // element in a page must also raise it.
    s.book_->AddToAllPageElementsCount(1);
    element->ComputeArea();
    return element;
}

// The limit is checked before anything changes, so a refusal leaves both page and selection as
// they were. Notices come last, when the element is selected, sorted and open for editing.
void InteractionEngine::addAndSelect(Element* shape, double x, double y)
{
    Page* page = state().page_;
    if (!page || refuseMoreElements())
        return;
    PageElement* element = addNewElement(shape, x, y);
    if (!element)
        return;
    for (auto& other : page->PageElements)
        if (other.get() != element)
            other->SetIsSelected(false);
    element->SetIsSelected(true);
    notifySelectionChangedIfChanged();
    page->SortPageElements();
    EditText();
    // No branch was made, so the current count is passed as the earlier one and the branch notice
    // cannot fire.
    noticeCounts(state().book_->GetAllBranchesCount(), true);
}

void InteractionEngine::onLeftMouseUpDraggingElement(double x, double y, InputState)
{
    // Without a hook, or when the hook yields null, addNewElement falls back to the chosen shape.
    addAndSelect(InterfaceHooks::GetDragAndDropElement ? InterfaceHooks::GetDragAndDropElement() : nullptr, x, y);
}

void InteractionEngine::onLeftMouseUpAdd(double x, double y, InputState)
{
    addAndSelect(nullptr, x, y);
}

void InteractionEngine::selectOnlyHovered(HoverStatus& hoverStatus)
{
    Page* page = state().page_;
    // The loop runs over a copy, because SetIsSelected may change the page's own list of selected
    // elements.
    for (PageElement* element : std::vector<PageElement*>(page->GetSelectedPageElements()))
        element->SetIsSelected(false);
    if (PageElement* hovered = hoverStatus.HoveredElement)
    {
        hovered->SetIsSelected(true);
        if (hovered->GetSelectCount() <= 1)
            EditText();
    }
}

void InteractionEngine::onLeftMouseUpFreeAddAndConnect(double x, double y, InputState inputState,
                                                       HoverStatus& hoverStatus)
{
    InteractionEngineState& s = state();
    Page* page = s.page_;
    // Only a release on empty canvas with Shift held adds an element; in the other cases the tool
    // works as a plain selection.
    if (hoverStatus.HoveredElement || !inputState.IsShiftKeyPressed)
    {
        selectOnlyHovered(hoverStatus);
        return;
    }
    // Copied before the element is added, so the sources are those selected at the release. Each
    // source needs one branch: three selected elements mean n = 3, and none means an unconnected
    // element.
    const std::vector<PageElement*> selected = page->GetSelectedPageElements();
    const int n = static_cast<int>(selected.size());
    if (refuseMoreElements() || refuseMoreBranches(n))
        return;
    PageElement* element = addNewElement(nullptr, x, y);
    if (!element)
        return;
    page->SortPageElements();
    // Read before the count is raised, so that noticeCounts can see the mark being crossed.
    const int before = s.book_->GetAllBranchesCount();
    s.book_->AddToAllBranchesCount(n);
    if (n > 0)
        element->AddConnectionFrom(selected, s.showArrow_);
    noticeCounts(before, true);
}

void InteractionEngine::onLeftMouseUpHierarchicalAddAndConnect(double x, double y, InputState inputState,
                                                               HoverStatus& hoverStatus)
{
    InteractionEngineState& s = state();
    Page* page = s.page_;
    if (hoverStatus.HoveredElement || !inputState.IsShiftKeyPressed)
    {
        selectOnlyHovered(hoverStatus);
        return;
    }
    if (refuseMoreElements())
        return;
    const std::vector<PageElement*> selected = page->GetSelectedPageElements();
    PageElement* into = selected.size() == 1 ? selected.front() : nullptr;
    // The new element feeds into the single selected one, as its first source or as a further
    // branch of its only incoming connection. With two or more incoming connections, or a
    // selection of any other size, the element is added unconnected.
    const bool makesBranch = into && into->GetInConnections().size() < 2;
    // Asked before the element exists, so that a refusal does not leave an unconnected element
    // behind.
    if (makesBranch && refuseMoreBranches(1))
        return;
    PageElement* element = addNewElement(nullptr, x, y);
    if (!element)
        return;
    page->SortPageElements();

    const int before = s.book_->GetAllBranchesCount();
    bool branchMade = false;
    if (into && into->GetInConnections().empty())
    {
        s.book_->AddToAllBranchesCount(1);
        into->AddConnectionFrom({element}, s.showArrow_);
        branchMade = true;
    }
    else if (into && into->GetInConnections().size() == 1)
    {
        HyperConnection* connection = into->GetInConnections().front();
        s.book_->AddToAllBranchesCount(1);
        // The branching point and the new branch's source point are set to zero before
        // RecalculatePoints runs, so that earlier positions are not carried into the new layout.
        connection->SetBranchingPoint({0.0, 0.0});
        if (HyperConnectionBranch* branch = connection->AddBranch(element))
            branch->SetSourceConnectionPoint({0.0, 0.0});
        connection->RecalculatePoints();
        branchMade = true;
    }
    // When no branch was made, the current count stands in for the earlier one, which rules out
    // the branch notice.
    noticeCounts(branchMade ? before : s.book_->GetAllBranchesCount(), true);
}
