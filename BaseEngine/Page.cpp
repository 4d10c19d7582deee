/*
 * Keeps the elements of a page sorted for drawing, derives the folder nesting from that order, and
 * takes elements and branches apart again. Deleting follows a fixed order: first the connections
 * at an element, then the pointers to it elsewhere, then the element itself, so that nothing is
 * reached after it is freed. Changes are announced in three separate ways: a new selection
 * version, a new geometry version and the dirty mark of the book. The selection cache is filled
 * lazily from the elements' own selected state.
 */
#include "BaseEngine/Page.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/GeometryToolbox.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/PageImageExporter.h"
#include "ElementEngine/Element.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// NaN sorts as the smallest value, so the drawing order stays a strict weak
// order whatever an element's numbers are.
double sortKey(double value)
{
    return std::isnan(value) ? -std::numeric_limits<double>::infinity() : value;
}

// Larger areas come first, so a small element is painted over a large one. SortPageElements also
// builds on this: a folder that can hold more than half of an element stands before it unless it
// is the smaller of the two. Equal areas fall back to x, then to y.
bool drawnBefore(const std::unique_ptr<PageElement>& a, const std::unique_ptr<PageElement>& b)
{
    const double areaA = sortKey(a->GetArea());
    const double areaB = sortKey(b->GetArea());
    if (areaA != areaB)
        return areaA > areaB;
    const double xA = sortKey(a->GetX());
    const double xB = sortKey(b->GetX());
    if (xA != xB)
        return xA < xB;
    return sortKey(a->GetY()) < sortKey(b->GetY());
}

// True only when both boxes are known and share no point.
bool boxesApart(const PolygonBox& a, const PolygonBox& b)
{
    // The comparisons are strict, so boxes that only touch, such as MaxX 10 against MinX 10, do
    // not count as apart and go on to the exact test.
    return a.Valid && b.Valid && (a.MaxX < b.MinX || b.MaxX < a.MinX || a.MaxY < b.MinY || b.MaxY < a.MinY);
}

template <typename T>
void eraseAll(std::vector<T*>& items, const T* item)
{
    items.erase(std::remove(items.begin(), items.end(), item), items.end());
}

// Lets go of the editor's preview connection or branch without freeing it:
// it belongs to the editor, which finds it floating (no target, no source).
void releasePreviewConnections(PageElement& element)
{
    // Null entries are swept out together with the previews, so callers can use the remaining
    // connections and branches without testing them again.
    auto& in = element.GetInConnections();
    for (HyperConnection* connection : in)
        if (connection && connection->IsPreview && connection->Target == &element)
            connection->Target = nullptr;
    in.erase(std::remove_if(in.begin(), in.end(),
                            [](const HyperConnection* c) { return !c || c->IsPreview; }),
             in.end());
    auto& out = element.GetOutBranches();
    for (HyperConnectionBranch* branch : out)
        if (branch && branch->Connection && branch->Connection->IsPreview && branch->Source == &element)
            branch->Source = nullptr;
    out.erase(std::remove_if(out.begin(), out.end(),
                             [](const HyperConnectionBranch* b) { return !b || !b->Connection || b->Connection->IsPreview; }),
              out.end());
}
}

Page::Page(Book* book) : book_(book)
{
}

Page::~Page()
{
    // ClearMemory empties the element list, so an earlier explicit call leaves nothing here to be
    // freed a second time.
    ClearMemory();
}

void Page::markDirty()
{
    if (book_)
        book_->SetIsDirty(true, true);
}

void Page::SetSelectedPageElementsChanged()
{
    // The cache is only marked here. However many elements change in a row, it is rebuilt once, at
    // the next GetSelectedPageElements.
    selectedPageElementsChanged_ = true;
    selectionVersion_ = ++lastSelectionVersion_;
}

void Page::SetSelectedBranch(HyperConnectionBranch* branch)
{
    // Choosing the same branch again keeps the version, so whoever compares versions does not
    // refresh for nothing.
    if (branch == selectedBranch_)
        return;
    selectedBranch_ = branch;
    selectionVersion_ = ++lastSelectionVersion_;
}

const std::vector<PageElement*>& Page::GetSelectedPageElements()
{
    if (selectedPageElementsChanged_)
    {
        selectedPageElements_.clear();
        for (const auto& element : PageElements)
            if (element->IsSelected())
                selectedPageElements_.push_back(element.get());
        selectedPageElementsChanged_ = false;
    }
    return selectedPageElements_;
}

bool Page::IsSelectedPageElementsChanged()
{
    if (!selectedPageElementsChanged_)
        return false;
    // The rebuild also clears the mark, so a second call right after this one returns false.
    GetSelectedPageElements();
    return true;
}

void Page::SetName(const std::string& name)
{
    name_ = name;
    markDirty();
}

void Page::SetNumber(int number)
{
    number_ = number;
    markDirty();
}

void Page::ReleaseTextures()
{
    // Labels are reached through the incoming connections of each target. Going through the
    // sources as well would visit the same branches again.
    for (const auto& element : PageElements)
    {
        element->ReleaseTexture();
        for (HyperConnection* connection : element->GetInConnections())
            if (connection)
                for (const auto& branch : connection->Branches)
                    branch->ReleaseLabelTexture();
    }
}

std::pair<double, double> Page::FindLeftTop() const
{
    if (PageElements.empty())
        return {0.0, 0.0};
    double left = PageElements.front()->GetX();
    // The y axis points upwards and y is the lower edge: an element at y 5 with height 20 has its
    // top at 25.
    double top = PageElements.front()->GetY() + PageElements.front()->GetHeight();
    for (const auto& element : PageElements)
    {
        left = std::min(left, element->GetX());
        top = std::max(top, element->GetY() + element->GetHeight());
    }
    return {left, top};
}

std::pair<double, double> Page::FindRightBottom() const
{
    if (PageElements.empty())
        return {10.0, 10.0};
    double right = PageElements.front()->GetX() + PageElements.front()->GetWidth();
    double bottom = PageElements.front()->GetY();
    for (const auto& element : PageElements)
    {
        right = std::max(right, element->GetX() + element->GetWidth());
        bottom = std::min(bottom, element->GetY());
    }
    return {right, bottom};
}

bool Page::ExportToImage(const std::string& fileName, bool isTransparent)
{
    // Outcomes other than EXPORTED all come back as false, so the caller cannot tell them apart.
    return PageImageExporter::ExportWithHiddenRenderWindow(*this, fileName, isTransparent) ==
           PageImageExporter::Outcome::EXPORTED;
}

void Page::SortPageElements()
{
    // The sort is stable, so elements with equal area, x and y keep their present order instead of
    // swapping places from one call to the next.
    std::stable_sort(PageElements.begin(), PageElements.end(), drawnBefore);
    ClearRenderedGeometry();

    // Indexes of the folders in drawing order. They ascend, which lets the nesting loop below stop
    // at the first folder that does not come before the element.
    std::vector<std::size_t> folders;
    for (std::size_t i = 0; i < PageElements.size(); ++i)
        if (PageElements[i]->TheElement && PageElements[i]->TheElement->IsFolder())
            folders.push_back(i);

    // Outlines at their page positions, built once for all pairs (none are
    // needed on a page without folders).
    std::vector<Polygon> outlines;
    outlines.reserve(PageElements.size());
    // An element without a shape still gets an entry, an empty polygon, so that outlines[i] and
    // boxes[i] belong to PageElements[i].
    for (const auto& element : PageElements)
        if (!folders.empty())
            outlines.push_back(element->TheElement
                               ? element->TheElement->GetBoundaryPolygon(element->GetX(), element->GetY(),
                                                                         element->GetWidth(), element->GetHeight())
                               : Polygon{});
    std::vector<PolygonBox> boxes;
    boxes.reserve(outlines.size());
    for (const Polygon& outline : outlines)
        boxes.push_back(GeometryToolbox::BoxOf(outline));

    // An element lies in the last (smallest) folder before it that covers more
    // than half of its area.
    for (std::size_t i = 0; i < PageElements.size(); ++i)
    {
        PageElement* element = PageElements[i].get();
        element->NestedParent = nullptr;
        for (std::size_t j : folders)
        {
            if (j >= i)
                break;
            PageElement* folder = PageElements[j].get();
            // Outlines whose boxes are apart share no area.
            const double covered = boxesApart(boxes[j], boxes[i])
                                       ? 0.0
                                       : GeometryToolbox::PolygonPolygonIntersectionArea(outlines[j], outlines[i]);
            // There is no break after a hit, so a later and smaller folder replaces an earlier
            // one. An element of area 100 that is covered fully by a large folder and by 60 by a
            // smaller one ends up in the smaller, as 60 > 50. Exactly half is not enough.
            if (covered > 0.5 * element->GetArea())
                element->NestedParent = folder;
        }
    }
    // The children lists mirror NestedParent and are built anew from it, which also puts the
    // children in drawing order.
    for (const auto& element : PageElements)
        element->NestedChildren.clear();
    for (const auto& element : PageElements)
        if (element->NestedParent)
            element->NestedParent->NestedChildren.push_back(element.get());
}

void Page::SetIsBlackBordersAndConnections(bool isBlackBordersAndConnections)
{
    if (isBlackBordersAndConnections != isBlackBordersAndConnections_)
    {
        // Stored before the loop, so that the labels redrawn there already find the new value.
        isBlackBordersAndConnections_ = isBlackBordersAndConnections;
        // The label bitmaps take their text colour from the flag.
        for (const auto& element : PageElements)
            for (HyperConnection* connection : element->GetInConnections())
                if (connection)
                    for (const auto& branch : connection->Branches)
                        branch->SetLabelText(branch->GetLabelText(), true);
    }
    isBlackBordersAndConnections_ = isBlackBordersAndConnections;
    ClearRenderedGeometry();
    markDirty();
}

void Page::SetEditorAnd2dBackgroundColor(std::unique_ptr<TalvermindColor> color)
{
    editorAnd2dBackgroundColor_ = std::move(color);
    ClearRenderedGeometry();
}

void Page::SetThreedBackgroundColor(std::unique_ptr<TalvermindColor> color)
{
    threedBackgroundColor_ = std::move(color);
    markDirty();
}

int Page::FindPageElementIndex(const PageElement* pageElement) const
{
    // Compares addresses only and never looks into pageElement, so a null pointer or an element of
    // another page simply gives -1.
    for (std::size_t i = 0; i < PageElements.size(); ++i)
        if (PageElements[i].get() == pageElement)
            return static_cast<int>(i);
    return -1;
}

// Runs after the element has left PageElements, so the loop reaches just the elements that stay.
// The pointer serves for comparison here.
void Page::forgetPageElement(const PageElement* pageElement)
{
    eraseAll(selectedPageElements_, pageElement);
    for (const auto& element : PageElements)
        element->ForgetPageElement(pageElement);
    if (book_)
        book_->ForgetPageElement(pageElement);
}

bool Page::DeletePageElement(PageElement* pageElement)
{
    // Both reasons to refuse are tested ahead of the first change; past this point the deletion
    // runs to its end.
    const int index = FindPageElementIndex(pageElement);
    if (index < 0)
        return false;
    if (book_)
        for (const auto& navigation : book_->GetNavigations())
        {
            const auto& shown = navigation->GetPageElements();
            if (std::find(shown.begin(), shown.end(), pageElement) != shown.end())
                return false;
        }

    releasePreviewConnections(*pageElement);
    int freedBranches = 0;

    // Connections ending here go with their branches; their sources are re-routed.
    const std::vector<HyperConnection*> incoming = pageElement->GetInConnections();
    // The loop below runs on the copy, so the member list can be emptied first and does not keep
    // pointers to connections already freed.
    pageElement->GetInConnections().clear();
    for (HyperConnection* connection : incoming)
    {
        // The sources are noted before the connection and its branches are freed. Each is listed
        // once, however many branches it has here, and the element being deleted is left out.
        std::vector<PageElement*> sources;
        for (const auto& branch : connection->Branches)
            if (branch->Source && branch->Source != pageElement &&
                std::find(sources.begin(), sources.end(), branch->Source) == sources.end())
                sources.push_back(branch->Source);
        // Collects the amount for the book: incoming connections with 3 and 1 branches and one
        // outgoing branch make 5, and the book is then told -5.
        freedBranches += static_cast<int>(connection->Branches.size());
        delete connection;
        for (PageElement* source : sources)
            source->RecalculatePoints(true);
    }

    // Branches starting here: a connection left without branches goes too.
    const std::vector<HyperConnectionBranch*> outgoing = pageElement->GetOutBranches();
    for (HyperConnectionBranch* branch : outgoing)
    {
        HyperConnection* connection = branch->Connection;
        if (!connection)
            continue;
        // Read now, because the connection may be freed a few lines further down while its target
        // still has to be routed again.
        PageElement* target = connection->Target;
        ++freedBranches;
        // With its last branch the connection goes as well. The target has to drop its pointer
        // before the delete, or its incoming list would point to freed memory.
        if (connection->Branches.size() <= 1)
        {
            if (target)
                eraseAll(target->GetInConnections(), connection);
            delete connection;
        }
        else
        {
            // Other sources still feed this connection, so it stays and loses just the one branch.
            connection->RemoveBranch(branch);
        }
        if (target && target != pageElement)
            target->RecalculatePoints(true);
    }
    pageElement->GetOutBranches().clear();

    // Ownership moves to a local pointer: the element is gone from the page, but its address and
    // its id are still needed by the calls below.
    std::unique_ptr<PageElement> removed = std::move(PageElements[static_cast<std::size_t>(index)]);
    PageElements.erase(PageElements.begin() + index);
    forgetPageElement(removed.get());
    SetSelectedPageElementsChanged();
    if (book_)
    {
        book_->AddToAllBranchesCount(-freedBranches);
        book_->AddToAllPageElementsCount(-1);
        book_->ReturnPageElementId(removed->GetElementId());
    }
    removed->ClearMemory();
    removed.reset();
    ClearRenderedGeometry();
    markDirty();
    return true;
}

bool Page::DeleteBranch(HyperConnectionBranch* branch)
{
    if (!branch || !branch->Connection || branch->Connection->IsPreview)
        return false;
    HyperConnection* connection = branch->Connection;
    PageElement* target = connection->Target;
    // A connection belongs to the page of its target, so a branch whose target is missing or
    // stands elsewhere is refused.
    if (!target || FindPageElementIndex(target) < 0)
        return false;
    // Read before the branch is freed, as the source is routed again at the end.
    PageElement* source = branch->Source;
    // Both marks are dropped while the pointer is still valid to compare; left in place they would
    // point to a freed branch.
    if (selectedBranch_ == branch)
        selectedBranch_ = nullptr;
    if (hoveredBranch_ == branch)
        hoveredBranch_ = nullptr;
    if (connection->Branches.size() <= 1)
    {
        // The connection goes with its last branch.
        eraseAll(target->GetInConnections(), connection);
        std::unique_ptr<HyperConnection> freed(connection);
        freed.reset();
        target->RecalculatePoints(true);
    }
    else
    {
        connection->RemoveBranch(branch);
        connection->RecalculatePoints();
    }
    // With one end fewer, GetConnectionPointPercent spaces the remaining ends on that side of the
    // source differently, so they have to be routed again.
    if (source && source != target)
        source->RecalculatePoints(true);
    if (book_)
        book_->AddToAllBranchesCount(-1);
    markDirty();
    return true;
}

void Page::ClearMemory()
{
    ClearRenderedGeometry();
    selectedPageElements_.clear();
    selectedPageElementsChanged_ = false;
    // The elements move into a local list, so the page already counts as empty while they are
    // being freed.
    std::vector<std::unique_ptr<PageElement>> elements = std::move(PageElements);
    PageElements.clear();

    // Connections first, while every element they touch still exists.
    for (const auto& element : elements)
        releasePreviewConnections(*element);
    for (const auto& element : elements)
    {
        // Each connection is deleted by the element it ends at. The outgoing lists are not walked
        // for this, since the same connections would turn up there again.
        const std::vector<HyperConnection*> incoming = element->GetInConnections();
        element->GetInConnections().clear();
        for (HyperConnection* connection : incoming)
            delete connection;
    }
    selectedBranch_ = nullptr;
    hoveredBranch_ = nullptr;

    for (auto& element : elements)
    {
        // The book gets the id back and drops its pointers while the element still exists; after
        // the reset neither could be read from it.
        if (book_)
        {
            book_->ReturnPageElementId(element->GetElementId());
            book_->ForgetPageElement(element.get());
        }
        element->ClearMemory();
        element.reset();
    }
    editorAnd2dBackgroundColor_.reset();
    threedBackgroundColor_.reset();
}
