/*
 * Keeps the document's pages, movements and data sources in owning vectors and treats the raw
 * pointers it hands out as identities, found again by address. Each edit checks its argument,
 * changes a list and then calls SetIsDirty(true, true), which also drops the undo step. Removal
 * takes the object out of its list while keeping it alive, cuts the references other objects hold
 * to it, and frees it last. Element ids circulate through a queue, taken at the front and returned
 * at the back, with idsInPool_ counting what the queue holds.
 */
#include "BaseEngine/Book.h"

#include <algorithm>
#include <unordered_set>

std::function<void()> Book::OnIsDirtyChanged;
std::function<void(Page*)> Book::OnRemovingPage;

namespace
{
template <typename T>
typename std::vector<std::unique_ptr<T>>::iterator findOwned(std::vector<std::unique_ptr<T>>& items, const T* item)
{
    // Compares addresses, not contents, and gives end() when the item is absent. A null item would
    // match an emptied slot, so callers test for null first.
    return std::find_if(items.begin(), items.end(), [item](const std::unique_ptr<T>& owned) { return owned.get() == item; });
}

// Swaps the item with its left (step -1) or right (step +1) neighbour.
template <typename T>
bool moveOwned(std::vector<std::unique_ptr<T>>& items, const T* item, int step)
{
    if (!item)
        return false;
    auto it = findOwned(items, item);
    if (it == items.end())
        return false;
    const auto index = static_cast<long>(it - items.begin());
    // Signed arithmetic lets the step leave the range without wrapping: index 0 with step -1 gives
    // -1, and index 2 of three items with step +1 gives 3. Both are refused below.
    const long other = index + step;
    if (other < 0 || other >= static_cast<long>(items.size()))
        return false;
    // Only the owning pointers trade places; the objects stay where they are in memory, so raw
    // pointers held elsewhere remain valid.
    std::swap(items[static_cast<std::size_t>(index)], items[static_cast<std::size_t>(other)]);
    return true;
}
}

// The counter vector has one slot more than the largest id, 1001 in all, so an id can be used
// directly as the index. Slot 0 stays unused.
Book::Book() : idsInPool_(MaximumPageElementId + 1, 0)
{
    for (int id = 1; id <= MaximumPageElementId; ++id)
    {
        pageElementIds_.push_back(id);
        idsInPool_[static_cast<std::size_t>(id)] = 1;
    }
}

Book::~Book()
{
    // Members are destroyed in reverse order of declaration, so the id pool would be gone before
    // the pages that return their ids to it. Clearing here does that work while every member is
    // still alive.
    ClearMemory();
}

void Book::SetFileName(const std::string& fileName)
{
    // Setting the same name again must neither mark the book nor cost the user the undo step.
    if (fileName == fileName_)
        return;
    fileName_ = fileName;
    SetIsDirty(true, true);
}

Page* Book::AddPage(std::unique_ptr<Page> page)
{
    if (!page)
        return nullptr;
    Page* added = page.get();
    // Removing a page does not lower this number, so numbers are not reused: after pages 1, 2 and
    // 3, removing page 3 and adding another gives 4.
    maximumPageNumber_ += 1;
    added->SetNumber(maximumPageNumber_);
    pages_.push_back(std::move(page));
    SetIsDirty(true, true);
    return added;
}

bool Book::IsPageUsedByNavigation(const Page* page) const
{
    if (!page)
        return false;
    // Collecting the page's element addresses first means each element shown by a movement needs
    // one lookup rather than a search through the page.
    std::unordered_set<const PageElement*> onPage;
    for (const auto& element : page->PageElements)
        onPage.insert(element.get());
    for (const auto& navigation : navigations_)
        for (const PageElement* element : navigation->GetPageElements())
            if (onPage.count(element))
                return true;
    return false;
}

bool Book::RemovePage(Page* page)
{
    if (!page)
        return false;
    auto it = findOwned(pages_, page);
    // Both refusals come before the hook and before any change, so a false result leaves the book
    // as it was.
    if (it == pages_.end() || IsPageUsedByNavigation(page))
        return false;
    // The hook runs while the page is still listed and whole, so a listener can still examine it.
    if (OnRemovingPage)
        OnRemovingPage(page);
    // Erasing the slot directly would free the page at once. Holding it here keeps its elements
    // readable for the counting and unlinking below.
    std::unique_ptr<Page> removed = std::move(*it);
    pages_.erase(it);

    std::unordered_set<const PageElement*> onPage;
    // Sums the branches of the incoming connections, leaving out previews: two real connections
    // with 2 and 3 branches plus a preview lower the total by 5.
    int branches = 0;
    for (const auto& element : removed->PageElements)
    {
        onPage.insert(element.get());
        for (const HyperConnection* connection : element->GetInConnections())
            if (connection && !connection->IsPreview)
                branches += static_cast<int>(connection->Branches.size());
    }
    allPageElementsCount_ -= static_cast<int>(removed->PageElements.size());
    allBranchesCount_ -= branches;

    for (const auto& data : data_)
        data->PageElements.erase(std::remove_if(data->PageElements.begin(), data->PageElements.end(),
                                                [&onPage](const PageElement* e) { return onPage.count(e) > 0; }),
                                 data->PageElements.end());
    // Jump targets and work fields name elements of the same page only; an
    // element elsewhere that still names one would be left pointing at freed
    // memory, so such references are dropped too.
    for (const auto& other : pages_)
        for (const auto& element : other->PageElements)
        {
            // The braces copy the four pointers before the loop starts, so ForgetPageElement may
            // clear those fields while the loop runs.
            for (PageElement* named : {element->GetJumpElement(), element->NestedParent, element->BfsParent, element->DfsParent})
                if (named && onPage.count(named))
                    element->ForgetPageElement(named);
        }

    removed->ClearMemory();
    removed.reset();
    SetIsDirty(true, true);
    return true;
}

bool Book::MovePageLeft(Page* page)
{
    if (!moveOwned(pages_, page, -1))
        return false;
    SetIsDirty(true, true);
    return true;
}

bool Book::MovePageRight(Page* page)
{
    if (!moveOwned(pages_, page, +1))
        return false;
    SetIsDirty(true, true);
    return true;
}

Navigation* Book::AddNavigation(std::unique_ptr<Navigation> navigation)
{
    if (!navigation)
        return nullptr;
    Navigation* added = navigation.get();
    maximumNavigationNumber_ += 1;
    // Movements, pages and data sources are numbered from separate counters, so the same number
    // can occur once in each list.
    added->SetNumber(maximumNavigationNumber_);
    navigations_.push_back(std::move(navigation));
    SetIsDirty(true, true);
    return added;
}

bool Book::RemoveNavigation(Navigation* navigation)
{
    if (!navigation)
        return false;
    auto it = findOwned(navigations_, navigation);
    if (it == navigations_.end())
        return false;
    // Ownership leaves the list before the erase, so ClearMemory runs on a movement that is alive
    // but no longer reachable through the book.
    std::unique_ptr<Navigation> removed = std::move(*it);
    navigations_.erase(it);
    removed->ClearMemory();
    removed.reset();
    SetIsDirty(true, true);
    return true;
}

bool Book::MoveNavigationLeft(Navigation* navigation)
{
    if (!moveOwned(navigations_, navigation, -1))
        return false;
    SetIsDirty(true, true);
    return true;
}

bool Book::MoveNavigationRight(Navigation* navigation)
{
    if (!moveOwned(navigations_, navigation, +1))
        return false;
    SetIsDirty(true, true);
    return true;
}

Data* Book::AddData(std::unique_ptr<Data> data)
{
    if (!data)
        return nullptr;
    Data* added = data.get();
    maximumDataNumber_ += 1;
    added->SetNumber(maximumDataNumber_);
    data_.push_back(std::move(data));
    SetIsDirty(true, true);
    return added;
}

bool Book::RemoveData(Data* data)
{
    if (!data)
        return false;
    // The loop walks a copy, which stays valid even if SetData edits the source's own list.
    const std::vector<PageElement*> elements = data->PageElements;
    for (PageElement* element : elements)
    {
        element->SetData(nullptr);
        for (const auto& navigation : navigations_)
        {
            const auto& shown = navigation->GetPageElements();
            // The row is reset only where this element is all the movement shows. A movement
            // showing two elements keeps its row.
            if (shown.size() == 1 && shown.front() == element)
                navigation->SetDataRowIndex(-1);
        }
    }
    data->PageElements.clear();

    // The detaching above has already happened when this lookup fails, so a source that is not the
    // book's ends up without elements, yet false is returned and nothing is marked dirty.
    auto it = findOwned(data_, data);
    if (it == data_.end())
        return false;
    std::unique_ptr<Data> removed = std::move(*it);
    data_.erase(it);
    removed->ClearMemory();
    removed.reset();
    SetIsDirty(true, true);
    return true;
}

void Book::AddToAllPageElementsCount(int addCount)
{
    allPageElementsCount_ += addCount;
}

void Book::AddToAllBranchesCount(int addCount)
{
    allBranchesCount_ += addCount;
    if (addCount > 0)
        SetIsDirty(true, true);
}

int Book::AssignPageElementId(PageElement* pageElement)
{
    if (!pageElement || pageElementIds_.empty())
        return 0;
    const int id = pageElementIds_.front();
    pageElementIds_.pop_front();
    // SetFreePageElementIds takes over a queue without filtering it, so an id from the front may
    // lie outside the counter vector and has to be tested before it is used as an index.
    if (id >= 1 && id <= MaximumPageElementId)
        --idsInPool_[static_cast<std::size_t>(id)];
    pageElement->SetElementId(id);
    SetIsDirty(true, true);
    return id;
}

void Book::ReturnPageElementId(int id)
{
    if (id < 1 || id > MaximumPageElementId)
        return;
    // An id returned twice would later be handed to two elements.
    if (idsInPool_[static_cast<std::size_t>(id)] > 0)
        return;
    // Queueing at the back delays reuse: if 5 to 1000 are free and 2 comes back, 2 is handed out
    // after 1000.
    pageElementIds_.push_back(id);
    ++idsInPool_[static_cast<std::size_t>(id)];
}

void Book::SetFreePageElementIds(std::deque<int> ids)
{
    pageElementIds_ = std::move(ids);
    // The counters are rebuilt from zero to match the new queue. Ids outside the range stay queued
    // but are not counted.
    std::fill(idsInPool_.begin(), idsInPool_.end(), 0);
    for (int id : pageElementIds_)
        if (id >= 1 && id <= MaximumPageElementId)
            ++idsInPool_[static_cast<std::size_t>(id)];
}

void Book::SetIsDirty(bool isDirty, bool setUndoActionNull)
{
    if (isDirty != isDirty_)
    {
        // The new value is stored before the hook runs, so a listener that asks GetIsDirty sees
        // the current state. The hook stays silent when the flag already had that value.
        isDirty_ = isDirty;
        if (OnIsDirtyChanged)
            OnIsDirtyChanged();
    }
    isDirty_ = isDirty;
    // This does not depend on the flag changing: a second edit of an already dirty book still
    // drops the undo step.
    if (setUndoActionNull)
        undoAction_.SetNull();
}

void Book::Undo(Page* currentPage)
{
    if (!currentPage || undoAction_.IsNull)
        return;
    PageElement* element = undoAction_.ThePageElement;
    // The recorded element is looked up by address on the page before anything is read from it. On
    // a miss the step is left in place.
    if (!element || currentPage->FindPageElementIndex(element) < 0)
        return;
    if (undoAction_.IsMove)
    {
        // The move took along what the element held, which the move itself
        // can change (a folder dropped over an element holds it afterwards):
        // exactly the elements that moved since the step was recorded go back.
        element->MoveTo(undoAction_.MoveFromX, undoAction_.MoveFromY);
        std::unordered_set<const PageElement*> onPage;
        for (const auto& other : currentPage->PageElements)
            onPage.insert(other.get());
        // The page test comes first so that a recorded pointer is followed only if its element is
        // still on the page. An element already back at its place is skipped: recorded at (40,
        // 25), it is moved if it now stands at (70, 25) and left alone if moving the main element
        // has already returned it.
        for (const UndoAction::Place& place : undoAction_.OtherPlaces)
            if (onPage.count(place.Element) && (place.Element->GetX() != place.X || place.Element->GetY() != place.Y))
                place.Element->MoveTo(place.X, place.Y);
        element->RecalculatePoints(true);
        // Sorting waits until all positions are restored, since the order should reflect the final
        // layout.
        currentPage->SortPageElements();
        undoAction_.SetNull();
    }
    else if (undoAction_.IsColor)
    {
        if (element->GetFormat() && undoAction_.ChangeColorFrom)
        {
            // The format receives a clone, so it does not depend on the record that SetNull resets
            // below.
            element->GetFormat()->Background = undoAction_.ChangeColorFrom->Clone();
            element->SetText(element->GetText());
        }
        undoAction_.SetNull();
    }
}

void Book::ForgetPageElement(const PageElement* pageElement)
{
    if (!pageElement)
        return;
    // Removes every occurrence, should a source list the element more than once. The element's own
    // page and the other elements' links to it are not touched here.
    for (const auto& data : data_)
        data->PageElements.erase(std::remove(data->PageElements.begin(), data->PageElements.end(), pageElement),
                                 data->PageElements.end());
    for (const auto& navigation : navigations_)
        navigation->ForgetPageElement(pageElement);
    undoAction_.ForgetPageElement(pageElement);
}

void Book::ClearMemory()
{
    // The sources and movements are set aside and the undo step dropped
    // first: the pages then find no list that could name the elements they
    // free.
    std::vector<std::unique_ptr<Data>> data = std::move(data_);
    data_.clear();
    std::vector<std::unique_ptr<Navigation>> navigations = std::move(navigations_);
    navigations_.clear();
    undoAction_.ClearMemory();
    // The pages return their ids.
    for (auto& page : pages_)
        page->ClearMemory();
    // The pages are destroyed only after all of them have been cleared, so a page being cleared
    // can still find the others alive.
    pages_.clear();
    for (auto& source : data)
        source->ClearMemory();
    data.clear();
    for (auto& navigation : navigations)
        navigation->ClearMemory();
    navigations.clear();
    // The name is cleared directly because SetFileName would mark the book dirty and call the
    // hook. The running numbers and the unsaved flag keep their values.
    fileName_.clear();
    allPageElementsCount_ = 0;
    allBranchesCount_ = 0;
    pictureCache_.Clear();
}
