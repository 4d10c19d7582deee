/*
 * Checks the bookkeeping of a book in memory: the pool of element ids, the numbering and order of
 * pages, movements and data sources, the links that a removal has to cut, the dirty flag and the
 * single undo step. The cases build a small book with shared helpers, run an operation and read
 * the state back. Building already marks the book dirty, so many tests first call
 * SetIsDirty(false, true), which clears the flag and drops the undo step. A step that should
 * survive therefore has to be recorded after that call, and before the change it is meant to
 * reverse.
 */
#include "BaseEngine/Book.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/ModelTestShapes.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

using namespace modeltest;

namespace
{
// Gives the numbers in page order, so one comparison checks both numbering and order.
std::vector<int> numbersOf(const Book& book)
{
    std::vector<int> numbers;
    for (const auto& page : book.GetPages())
        numbers.push_back(page->GetNumber());
    return numbers;
}

// Counts the caption refreshes while alive.
class CaptionCounter
{
public:
    // The hook is one static slot shared by all books, and the lambda keeps this. The destructor
    // has to empty the slot, or a later change in any book would call into a dead object. Two
    // counters alive at once would replace each other.
    CaptionCounter() { Book::OnIsDirtyChanged = [this] { ++Calls; }; }
    ~CaptionCounter() { Book::OnIsDirtyChanged = nullptr; }
    int Calls = 0;
};
}

TEST(BookTest, NewBookIsCleanWithAFullIdPool)
{
    Book book;
    EXPECT_FALSE(book.GetIsDirty());
    EXPECT_TRUE(book.GetUndoAction()->IsNull);
    EXPECT_TRUE(book.GetFileName().empty());
    const auto& ids = book.GetFreePageElementIds();
    ASSERT_EQ(ids.size(), 1000u);
    EXPECT_EQ(ids.front(), 1);
    EXPECT_EQ(ids.back(), 1000);
}

TEST(BookTest, ElementIdsAreHandedOutFirstInFirstOut)
{
    Book book;
    std::vector<std::unique_ptr<PageElement>> elements;
    // Each call makes a new element that lies on no page. The vector keeps them all alive while
    // their ids are in use.
    auto assign = [&]() {
        elements.push_back(std::make_unique<PageElement>(&Square(), 0, 0, 40, 40, nullptr, "", nullptr, false));
        return book.AssignPageElementId(elements.back().get());
    };
    EXPECT_EQ(assign(), 1);
    EXPECT_EQ(assign(), 2);
    EXPECT_EQ(assign(), 3);
    EXPECT_EQ(elements[1]->GetElementId(), 2);

    // Element 2 is deleted: its id goes to the back, behind 4..1000.
    book.ReturnPageElementId(2);
    EXPECT_EQ(assign(), 4);
    // The queue now holds 4 taken, then 5 to 1000, then the returned 2. Draining it in order
    // proves that a returned id is used again only after all the others.
    for (int id = 5; id <= 1000; ++id)
        ASSERT_EQ(assign(), id);
    EXPECT_EQ(assign(), 2);

    // All 1000 ids are in use: the pool is exhausted and gives nothing.
    auto* extra = new PageElement(&Square(), 0, 0, 40, 40, nullptr, "", nullptr, false);
    elements.emplace_back(extra);
    // Zero means that no id was left, and the element itself also stays at 0. It can be offered
    // again later, as the last step does with the same element.
    EXPECT_EQ(book.AssignPageElementId(extra), 0);
    EXPECT_EQ(extra->GetElementId(), 0);

    // One deleted, one added: the new element gets the only free id.
    book.ReturnPageElementId(517);
    EXPECT_EQ(book.AssignPageElementId(extra), 517);
}

TEST(BookTest, ReturnedIdsOutsideThePoolOrAlreadyFreeAreIgnored)
{
    Book book;
    struct Case
    {
        int id;
        std::size_t poolSize;
    };
    // The first three ids lie outside 1 to 1000, and 5 is still free in a new book. Accepting it
    // would put it in the pool twice and hand one id to two elements.
    for (const Case& c : {Case{0, 1000}, Case{-3, 1000}, Case{1001, 1000}, Case{5, 1000}})
    {
        book.ReturnPageElementId(c.id);
        EXPECT_EQ(book.GetFreePageElementIds().size(), c.poolSize) << c.id;
    }
    // The pool keeps the order of return and is not sorted: 8 goes behind 9, the second 9 is
    // refused because it is already there, and 5 goes last.
    book.SetFreePageElementIds({7, 9});
    book.ReturnPageElementId(8);
    book.ReturnPageElementId(9);
    book.ReturnPageElementId(5);
    EXPECT_EQ(book.GetFreePageElementIds(), (std::deque<int>{7, 9, 8, 5}));
}

TEST(BookTest, AssigningAnIdMarksTheBookDirty)
{
    Book book;
    Page* page = AddPage(book);
    // Adding the page has marked the book already. Clearing the flag here makes sure that the mark
    // checked below comes from adding the element.
    book.SetIsDirty(false, true);
    PageElement* element = AddElement(*page, Square(), 0, 0);
    EXPECT_EQ(element->GetElementId(), 1);
    EXPECT_TRUE(book.GetIsDirty());
}

TEST(BookTest, PageNumbersAreNeverHandedOutTwice)
{
    Book book;
    Page* first = AddPage(book, "one");
    AddPage(book, "two");
    EXPECT_EQ(numbersOf(book), (std::vector<int>{1, 2}));
    EXPECT_TRUE(book.RemovePage(first));
    // The new page gets 3 although only one page is left. Numbering by page count would give 2
    // here, which page "two" already has.
    AddPage(book, "three");
    EXPECT_EQ(numbersOf(book), (std::vector<int>{2, 3}));
}

TEST(BookTest, MovingPagesSwapsNeighboursOnly)
{
    Book book;
    Page* a = AddPage(book, "a");
    Page* b = AddPage(book, "b");
    Page* c = AddPage(book, "c");
    // Belongs to the book by its constructor argument only and is not in the page list, so it
    // cannot be moved.
    Page stranger(&book);
    auto names = [&book]() {
        std::string result;
        for (const auto& page : book.GetPages())
            result += page->GetName();
        return result;
    };

    struct Case
    {
        std::function<bool()> move;
        bool moved;
        const char* order;
    };
    // The steps run one after another on the same book, so each order builds on the one before.
    // The first four change nothing, then moving c left turns abc into acb, and moving a right
    // turns that into cab.
    const Case cases[] = {
        {[&] { return book.MovePageLeft(a); }, false, "abc"},
        {[&] { return book.MovePageRight(c); }, false, "abc"},
        {[&] { return book.MovePageLeft(&stranger); }, false, "abc"},
        {[&] { return book.MovePageRight(nullptr); }, false, "abc"},
        {[&] { return book.MovePageLeft(c); }, true, "acb"},
        {[&] { return book.MovePageRight(a); }, true, "cab"},
    };
    for (const Case& step : cases)
    {
        // Cleared before each step, so that the flag afterwards shows whether this step alone
        // changed anything. A refused move must leave the book clean.
        book.SetIsDirty(false, true);
        EXPECT_EQ(step.move(), step.moved);
        EXPECT_EQ(names(), step.order);
        EXPECT_EQ(book.GetIsDirty(), step.moved) << step.order;
    }
    (void)b;
}

TEST(BookTest, MovementsAndDataSourcesAreNumberedInTurn)
{
    Book book;
    Navigation* n1 = book.AddNavigation(std::make_unique<Navigation>(&book));
    Navigation* n2 = book.AddNavigation(std::make_unique<Navigation>(&book));
    Navigation* n3 = book.AddNavigation(std::make_unique<Navigation>(&book));
    EXPECT_EQ(n1->GetNumber(), 1);
    EXPECT_EQ(n2->GetNumber(), 2);
    EXPECT_EQ(n3->GetNumber(), 3);
    // The order becomes n1, n3, n2. That is why n1 cannot go further left and n2, now last, cannot
    // go further right.
    EXPECT_TRUE(book.MoveNavigationLeft(n3));
    EXPECT_FALSE(book.MoveNavigationLeft(n1));
    EXPECT_FALSE(book.MoveNavigationRight(n2));
    EXPECT_EQ(book.GetNavigations()[1].get(), n3);
    EXPECT_TRUE(book.RemoveNavigation(n2));
    EXPECT_FALSE(book.RemoveNavigation(n2));
    // Two movements remain, yet the next number is 4, since numbers of removed ones are not given
    // out again. Data sources below follow the same rule with a count of their own.
    EXPECT_EQ(book.AddNavigation(std::make_unique<Navigation>(&book))->GetNumber(), 4);

    Data* d1 = book.AddData(std::make_unique<Data>(&book));
    EXPECT_EQ(d1->GetNumber(), 1);
    EXPECT_TRUE(book.RemoveData(d1));
    EXPECT_EQ(book.AddData(std::make_unique<Data>(&book))->GetNumber(), 2);
}

TEST(BookTest, RemovingAPageLowersTheCountsAndReturnsItsIds)
{
    Book book;
    Page* kept = AddPage(book, "kept");
    Page* removed = AddPage(book, "removed");
    AddElement(*kept, Square(), 0, 0);
    std::vector<PageElement*> elements;
    // The element on the kept page took id 1, so these ten get ids 2 to 11, which the checks at
    // the end rely on.
    for (int i = 0; i < 10; ++i)
        elements.push_back(AddElement(*removed, Pie(), 100.0 * i, 0));
    // Four branches: two into element 2, one into 4, one into 6.
    elements[2]->AddConnectionFrom({elements[0], elements[1]}, true);
    elements[4]->AddConnectionFrom({elements[3]}, true);
    elements[6]->AddConnectionFrom({elements[5]}, true);
    // The book's total is raised by hand to match the four branches built above. Removing the page
    // has to take off exactly 2 + 1 + 1 to come back to 0.
    book.AddToAllBranchesCount(4);
    Data* data = book.AddData(std::make_unique<Data>(&book));
    data->PageElements = {elements[0], elements[9]};
    elements[0]->SetData(data);
    elements[9]->SetData(data);
    Data* other = book.AddData(std::make_unique<Data>(&book));
    // Element 5 is listed here without being told of this data source. The list must still end up
    // empty, so the removal cannot rely on the element's own pointer to find it.
    other->PageElements = {elements[5]};

    ASSERT_EQ(book.GetAllPageElementsCount(), 11);
    // A copy and not a reference, because the pool itself changes when the page is removed.
    const std::deque<int> freeBefore = book.GetFreePageElementIds();
    ASSERT_TRUE(book.RemovePage(removed));

    EXPECT_EQ(book.GetAllPageElementsCount(), 1);
    EXPECT_EQ(book.GetAllBranchesCount(), 0);
    EXPECT_TRUE(data->PageElements.empty());
    EXPECT_TRUE(other->PageElements.empty());
    const auto& freeAfter = book.GetFreePageElementIds();
    ASSERT_EQ(freeAfter.size(), freeBefore.size() + 10);
    // Ids that were free before stay in front, and the ten returned ones follow in element order.
    // The first new place holds 2 and the tenth holds 11.
    EXPECT_TRUE(std::equal(freeBefore.begin(), freeBefore.end(), freeAfter.begin()));
    for (int id = 2; id <= 11; ++id)
        EXPECT_EQ(freeAfter[freeBefore.size() + static_cast<std::size_t>(id - 2)], id);
    EXPECT_EQ(book.GetPages().size(), 1u);
}

TEST(BookTest, APageThatAMovementShowsIsNotRemoved)
{
    Book book;
    Page* page = AddPage(book);
    PageElement* element = AddElement(*page, Square(), 0, 0);
    Navigation* navigation = book.AddNavigation(std::make_unique<Navigation>(&book));
    navigation->SetPageElements({element});
    book.SetIsDirty(false, true);

    EXPECT_TRUE(book.IsPageUsedByNavigation(page));
    // The movement points at an element of this page, so the removal is refused as a whole: the
    // book stays clean and the element is still there.
    EXPECT_FALSE(book.RemovePage(page));
    EXPECT_FALSE(book.GetIsDirty());
    ASSERT_EQ(book.GetPages().size(), 1u);
    EXPECT_EQ(navigation->GetPageElements().front(), element);

    // Once no movement shows its elements, the same page can be removed.
    book.RemoveNavigation(navigation);
    EXPECT_FALSE(book.IsPageUsedByNavigation(page));
    EXPECT_TRUE(book.RemovePage(page));
    EXPECT_TRUE(book.GetPages().empty());
}

TEST(BookTest, AnAbsentPageChangesNothing)
{
    Book book;
    AddPage(book);
    Page stranger(&book);
    book.SetIsDirty(false, true);
    // Neither a page that is not in the list nor a null pointer counts as a removal, so the result
    // is false and the flag stays clear.
    EXPECT_FALSE(book.RemovePage(&stranger));
    EXPECT_FALSE(book.RemovePage(nullptr));
    EXPECT_FALSE(book.GetIsDirty());
    EXPECT_EQ(book.GetPages().size(), 1u);
}

TEST(BookTest, RemovingADataSourceDetachesItsElementsAndMovements)
{
    Book book;
    Page* page = AddPage(book);
    PageElement* chart = AddElement(*page, Pie(), 0, 0);
    PageElement* chart2 = AddElement(*page, Pie(), 100, 0);
    Data* data = book.AddData(std::make_unique<Data>(&book));
    data->AddRow("A", 1);
    data->PageElements = {chart, chart2};
    chart->SetData(data);
    chart2->SetData(data);
    Navigation* single = book.AddNavigation(std::make_unique<Navigation>(&book));
    single->SetPageElements({chart});
    single->SetDataRowIndex(0);
    // The second movement shows two elements, so its row index is treated differently from the
    // first one's when the data source goes.
    Navigation* pair = book.AddNavigation(std::make_unique<Navigation>(&book));
    pair->SetPageElements({chart, chart2});
    pair->SetDataRowIndex(0);

    EXPECT_TRUE(book.RemoveData(data));
    EXPECT_EQ(chart->GetData(), nullptr);
    EXPECT_EQ(chart2->GetData(), nullptr);
    // Only the movement whose sole element was the chart loses its row and falls back to -1. The
    // one with two elements keeps its 0.
    EXPECT_EQ(single->GetDataRowIndex(), -1);
    EXPECT_EQ(pair->GetDataRowIndex(), 0);
    EXPECT_TRUE(book.GetData().empty());
}

TEST(BookTest, ADataSourceOutsideTheBookIsDetachedButNotFreed)
{
    Book book;
    Page* page = AddPage(book);
    PageElement* chart = AddElement(*page, Pie(), 0, 0);
    // This object lives on the stack, so the book must not delete it. The call returns false
    // because the book does not hold it, but still cuts the links on both sides.
    Data loose(&book);
    loose.PageElements = {chart};
    chart->SetData(&loose);
    EXPECT_FALSE(book.RemoveData(&loose));
    EXPECT_EQ(chart->GetData(), nullptr);
    EXPECT_TRUE(loose.PageElements.empty());
}

TEST(BookTest, TheCaptionIsRefreshedOnlyWhenTheFlagChanges)
{
    Book book;
    CaptionCounter caption;
    Page* page = AddPage(book);
    PageElement* element = AddElement(*page, Square(), 0, 0);
    book.SetIsDirty(false, true);
    // The setup has called the hook as well, so the count starts again from a clean book.
    caption.Calls = 0;

    book.GetUndoAction()->SetMove(element);
    // The first argument is the new flag and the second tells whether to drop the undo step. Here
    // the flag changes once and the step stays. The repeated call changes nothing and must not
    // refresh the caption.
    book.SetIsDirty(true, false);
    EXPECT_EQ(caption.Calls, 1);
    EXPECT_TRUE(book.GetIsDirty());
    EXPECT_FALSE(book.GetUndoAction()->IsNull);
    book.SetIsDirty(true, false);
    EXPECT_EQ(caption.Calls, 1);
    // Going back to clean is a change too, which makes the second call, and with true as the
    // second argument the step is dropped.
    book.SetIsDirty(false, true);
    EXPECT_EQ(caption.Calls, 2);
    EXPECT_TRUE(book.GetUndoAction()->IsNull);
}

TEST(BookTest, FileNameChangesMarkTheBook)
{
    Book book;
    book.SetFileName("/tmp/a.tbx");
    EXPECT_TRUE(book.GetIsDirty());
    book.SetIsDirty(false, true);
    // Setting the name it already has is no change, so the book stays clean. Clearing the name
    // does count as one.
    book.SetFileName("/tmp/a.tbx");
    EXPECT_FALSE(book.GetIsDirty());
    book.SetFileName("");
    EXPECT_TRUE(book.GetIsDirty());
    EXPECT_TRUE(book.GetFileName().empty());
}

// Each operation that changes saved content marks the book with its two flags.
TEST(BookTest, DirtyFlagAndUndoStepPerOperation)
{
    // One small book with a handle on each kind of object. The pointers own nothing: the objects
    // belong to the book beside them.
    struct World
    {
        Book book;
        Page* page = nullptr;
        Page* second = nullptr;
        PageElement* element = nullptr;
        PageElement* other = nullptr;
        PageElement* chart = nullptr;
        Navigation* navigation = nullptr;
        Data* data = nullptr;
    };
    // dirty and undoKept are the expected states after one operation on a clean book with a
    // pending move.
    struct Case
    {
        const char* name;
        std::function<void(World&)> operation;
        bool dirty;
        bool undoKept;
    };
    // A move marks the book but keeps the step that can reverse it, while other edits of content
    // drop it. Text and size compare with the old value and ignore a repeat, but the black borders
    // setter marks the book even for the same value. Selecting an element drops the step without
    // marking the book, and refused operations touch neither. Changing a setter to skip or add a
    // comparison therefore changes a row here.
    const Case cases[] = {
        {"move", [](World& w) { w.element->MoveTo(5, 5); }, true, true},
        {"move to the same place", [](World& w) { w.element->MoveTo(w.element->GetX(), w.element->GetY()); }, true, true},
        {"new text", [](World& w) { w.element->SetText("Other"); }, true, false},
        {"same text", [](World& w) { w.element->SetText(w.element->GetText()); }, false, true},
        {"new size", [](World& w) { w.element->SetSize(60, 60); }, true, false},
        {"same size", [](World& w) { w.element->SetSize(w.element->GetWidth(), w.element->GetHeight()); }, false, true},
        {"chart data", [](World& w) { w.chart->SetData(w.data); }, true, false},
        {"data on a square", [](World& w) { w.element->SetData(w.data); }, false, true},
        {"format", [](World& w) { w.element->SetFormat(SolidFormat(0.1)); }, true, false},
        {"picture", [](World& w) { w.element->SetImage({1, 2, 3}); }, true, false},
        {"stop time", [](World& w) { w.element->SetAnimationStopTime(false, 1, 2); }, true, false},
        {"order hint", [](World& w) { w.element->SetChangeOrderHint(3); }, true, false},
        {"element id", [](World& w) { w.element->SetElementId(77); }, true, false},
        {"jump target", [](World& w) { w.element->SetJumpElement(w.other); }, true, false},
        {"connection", [](World& w) { w.element->AddConnectionFrom({w.other}, true); }, true, false},
        {"selection", [](World& w) { w.other->SetIsSelected(true); }, false, false},
        {"hover", [](World& w) { w.other->SetIsHovered(true); }, false, true},
        {"copy", [](World& w) { w.element->Clone(); }, false, true},
        {"page name", [](World& w) { w.page->SetName("x"); }, true, false},
        {"page number", [](World& w) { w.page->SetNumber(9); }, true, false},
        {"black borders, same value", [](World& w) { w.page->SetIsBlackBordersAndConnections(false); }, true, false},
        {"editor background", [](World& w) { w.page->SetEditorAnd2dBackgroundColor(nullptr); }, false, true},
        {"3D background", [](World& w) { w.page->SetThreedBackgroundColor(nullptr); }, true, false},
        {"selected branch", [](World& w) { w.page->SetSelectedBranch(nullptr); }, false, true},
        {"movement name", [](World& w) { w.navigation->SetName("n"); }, true, false},
        {"movement stop", [](World& w) { w.navigation->SetStopSeconds(4); }, true, false},
        {"movement elements", [](World& w) { w.navigation->SetPageElements({w.other}); }, true, false},
        {"data name", [](World& w) { w.data->SetName("d"); }, true, false},
        {"add row", [](World& w) { w.data->AddRow("r", 1); }, true, false},
        {"remove row", [](World& w) { w.data->RemoveRow(0); }, true, false},
        {"remove missing row", [](World& w) { w.data->RemoveRow(5); }, false, true},
        {"move row down", [](World& w) { w.data->MoveRowDown(0); }, true, false},
        {"move first row up", [](World& w) { w.data->MoveRowUp(0); }, false, true},
        {"add page", [](World& w) { AddPage(w.book); }, true, false},
        {"remove page", [](World& w) { w.book.RemovePage(w.second); }, true, false},
        {"move page", [](World& w) { w.book.MovePageRight(w.page); }, true, false},
        {"move first page left", [](World& w) { w.book.MovePageLeft(w.page); }, false, true},
        {"file name", [](World& w) { w.book.SetFileName("/tmp/x.tbx"); }, true, false},
        {"assign id", [](World& w) { w.book.AssignPageElementId(w.other); }, true, false},
        {"more branches", [](World& w) { w.book.AddToAllBranchesCount(1); }, true, false},
        {"fewer branches", [](World& w) { w.book.AddToAllBranchesCount(-1); }, false, true},
        {"element count", [](World& w) { w.book.AddToAllPageElementsCount(1); }, false, true},
        {"saved", [](World& w) { w.book.SetIsDirty(false, true); }, false, false},
    };
    for (const Case& c : cases)
    {
        // Built anew for each row, so no operation sees what an earlier one left behind.
        World w;
        w.page = AddPage(w.book);
        w.second = AddPage(w.book);
        w.element = AddElement(*w.page, Square(), 0, 0);
        w.other = AddElement(*w.page, Square(), 200, 0);
        w.chart = AddElement(*w.page, Pie(), 400, 0);
        w.navigation = w.book.AddNavigation(std::make_unique<Navigation>(&w.book));
        w.data = w.book.AddData(std::make_unique<Data>(&w.book));
        w.data->AddRow("a", 1);
        w.data->AddRow("b", 2);
        // This has to come before the move is recorded, because the true argument would drop the
        // step again.
        w.book.SetIsDirty(false, true);
        w.book.GetUndoAction()->SetMove(w.element);

        c.operation(w);
        EXPECT_EQ(w.book.GetIsDirty(), c.dirty) << c.name;
        EXPECT_EQ(!w.book.GetUndoAction()->IsNull, c.undoKept) << c.name;
    }
}

TEST(BookTest, UndoReversesAMoveOnItsOwnPageOnly)
{
    Book book;
    Page* page = AddPage(book);
    Page* other = AddPage(book);
    PageElement* element = AddElement(*page, Square(), 10, 20);
    // The step remembers where the element is now, at 10, 20, so it must be recorded before the
    // element moves.
    book.GetUndoAction()->SetMove(element);
    element->MoveTo(110, 220);

    // After switching to another page nothing happens and the step stays.
    book.Undo(other);
    EXPECT_EQ(element->GetX(), 110);
    EXPECT_FALSE(book.GetUndoAction()->IsNull);
    // Having no page at all is treated like being on the wrong page: the step is kept for later.
    book.Undo(nullptr);
    EXPECT_FALSE(book.GetUndoAction()->IsNull);

    // On the right page the element goes back and the step is used up. The book stays dirty, since
    // putting a position back is a change as well.
    book.Undo(page);
    EXPECT_EQ(element->GetX(), 10);
    EXPECT_EQ(element->GetY(), 20);
    EXPECT_TRUE(book.GetUndoAction()->IsNull);
    EXPECT_TRUE(book.GetIsDirty());

    // A second Ctrl+Z has nothing left to undo.
    element->MoveTo(50, 50);
    book.Undo(page);
    EXPECT_EQ(element->GetX(), 50);
}

TEST(BookTest, UndoOfAFolderMovePutsBackExactlyWhatMoved)
{
    // A note lies in folder P; folder T, holding A, is dropped over the note,
    // which T then holds. Undo brings T and A back and leaves the note in P,
    // also when the drop was followed by an arrow-key nudge of T (which moved
    // the note along as T's child by then).
    for (const bool nudged : {false, true})
    {
        // Adds the variant's name to any failure message, since both passes run through the same
        // checks.
        SCOPED_TRACE(nudged ? "dropped, then nudged" : "dropped");
        Book book;
        Page* page = AddPage(book);
        PageElement* project = AddElement(*page, Folder(), 0, 0, 600, 400);
        PageElement* note = AddElement(*page, Square(), 20, 20, 100, 60);
        PageElement* team = AddElement(*page, Folder(), 1000, 0, 300, 200);
        PageElement* member = AddElement(*page, Square(), 1200, 100, 60, 60);
        // Sorting also works out which folder holds which element, so it has to run before the
        // parents can be checked.
        page->SortPageElements();
        ASSERT_EQ(note->NestedParent, project);
        ASSERT_EQ(member->NestedParent, team);

        book.GetUndoAction()->SetMove(team);
        // T now covers 0 to 300 across and 0 to 200 down. The note, from 20 to 120 and from 20 to
        // 80, lies inside it and so changes its parent from P to T.
        team->MoveToNested(-1000, 0);
        page->SortPageElements();
        ASSERT_EQ(note->NestedParent, team);
        if (nudged)
        {
            // The note is T's child by now and goes along from 20 to 25, while the recorded step
            // still starts at T's first place.
            team->MoveToNested(5, 0);
            page->SortPageElements();
            ASSERT_EQ(note->GetX(), 25);
        }

        // Shifting all of T's present children back by the whole distance would carry the note to
        // about 1020. It has to return to 20, and the parents must be right again without the test
        // sorting the page.
        book.Undo(page);
        EXPECT_EQ(team->GetX(), 1000);
        EXPECT_EQ(team->GetY(), 0);
        EXPECT_EQ(member->GetX(), 1200);
        EXPECT_EQ(member->GetY(), 100);
        EXPECT_EQ(note->GetX(), 20);
        EXPECT_EQ(note->GetY(), 20);
        EXPECT_EQ(project->GetX(), 0);
        EXPECT_EQ(note->NestedParent, project);
        EXPECT_EQ(member->NestedParent, team);
        EXPECT_TRUE(book.GetUndoAction()->IsNull);
    }
}

TEST(BookTest, SelectingAnotherElementDropsThePendingMove)
{
    Book book;
    Page* page = AddPage(book);
    PageElement* element = AddElement(*page, Square(), 10, 20);
    PageElement* other = AddElement(*page, Square(), 200, 20);
    book.GetUndoAction()->SetMove(element);
    element->MoveTo(110, 220);
    // Selecting an element that is not part of the move discards the step, so the undo below does
    // nothing and the element stays at 110.
    other->SetIsSelected(true);
    book.Undo(page);
    EXPECT_EQ(element->GetX(), 110);
}

TEST(BookTest, UndoRestoresTheFillWithoutMarkingTheBook)
{
    Book book;
    Page* page = AddPage(book);
    PageElement* element = AddElement(*page, Square(), 0, 0);
    // The old fill is remembered here, so this has to come before the brush is replaced.
    book.GetUndoAction()->SetChangeColor(element);
    // The brush is replaced directly because SetFormat would drop the step that has just been
    // recorded.
    element->GetFormat()->Background = std::make_unique<TalvermindBrush>(
        GradientStyle::LINEAR_UP, std::make_unique<TalvermindColor>(0.1, 1.0, 1.0, 255), nullptr);
    book.SetIsDirty(true, false);
    book.SetIsDirty(false, false); // pretend the change was saved, keeping the step

    book.Undo(page);
    const TalvermindBrush* brush = element->GetFormat()->Background.get();
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->TheGradientStyle, GradientStyle::SOLID);
    // The hue is back from 0.1 to the 0.6 the element started with. Unlike undoing a move, this
    // leaves a clean book clean.
    EXPECT_DOUBLE_EQ(brush->FirstColor->Hue, 0.6);
    EXPECT_FALSE(book.GetIsDirty());
    EXPECT_TRUE(book.GetUndoAction()->IsNull);
    // The step must not hold on to the remembered fill once it has been used.
    EXPECT_EQ(book.GetUndoAction()->ChangeColorFrom, nullptr);
}

TEST(BookTest, TheUndoStepGoesWithItsElement)
{
    Book book;
    Page* page = AddPage(book);
    Page* second = AddPage(book);
    PageElement* element = AddElement(*page, Square(), 0, 0);
    PageElement* onSecond = AddElement(*second, Square(), 0, 0);

    book.GetUndoAction()->SetMove(element);
    // Deleting the element frees it, so the step that points at it has to be cleared in the same
    // operation, or a later undo would reach into freed memory.
    ASSERT_TRUE(page->DeletePageElement(element));
    EXPECT_TRUE(book.GetUndoAction()->IsNull);
    EXPECT_EQ(book.GetUndoAction()->ThePageElement, nullptr);

    book.GetUndoAction()->SetMove(onSecond);
    // Removing the page frees the element: no step may keep pointing at it.
    book.RemovePage(second);
    EXPECT_EQ(book.GetUndoAction()->ThePageElement, nullptr);
}

TEST(BookTest, ClearMemoryEmptiesTheBookAndRefillsThePool)
{
    Book book;
    Page* page = AddPage(book);
    for (int i = 0; i < 5; ++i)
        AddElement(*page, Square(), 50.0 * i, 0);
    // The data source and the movement both point at elements of the page. RemovePage would refuse
    // a page that a movement shows, but clearing the whole book has to get past such links.
    book.AddData(std::make_unique<Data>(&book))->PageElements = {page->PageElements[0].get()};
    book.AddNavigation(std::make_unique<Navigation>(&book))->SetPageElements({page->PageElements[1].get()});
    book.SetFileName("/tmp/file.tbx");
    book.ClearMemory();
    EXPECT_TRUE(book.GetPages().empty());
    EXPECT_TRUE(book.GetNavigations().empty());
    EXPECT_TRUE(book.GetData().empty());
    EXPECT_TRUE(book.GetFileName().empty());
    // Five ids were in use. The full size shows that the pool is whole again without the elements
    // being deleted one by one.
    EXPECT_EQ(book.GetFreePageElementIds().size(), 1000u);
    EXPECT_EQ(book.GetAllPageElementsCount(), 0);
}
