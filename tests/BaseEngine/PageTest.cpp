/*
 * Checks how a Page keeps its elements, the references between them and its Book's counts in step
 * while elements are placed, sorted, selected, connected, deleted and cleared. The geometry tests
 * put elements straight into PageElements through place(), mostly on a page without a book, and
 * then let SortPageElements order the vector and work out the nesting. The other tests build their
 * pages and elements through a Book, since several of them look at its dirty mark, counts and free
 * ids. Elements are compared by address, and the page owns them, so a pointer may be used until
 * its element is deleted.
 */
#include "BaseEngine/Page.h"
#include "BaseEngine/Book.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/ModelTestShapes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace modeltest;

namespace
{
PageElement* place(Page& page, Element& shape, double x, double y, double width, double height)
{
    auto element = std::make_unique<PageElement>(&shape, x, y, width, height, SolidFormat(), "", &page, false);
    element->SetSize(width, height);
    element->ComputeArea();
    // Taken before the move, which leaves element null. The object itself stays where it is on the
    // heap, so the pointer still holds when the vector grows or is reordered.
    PageElement* added = element.get();
    page.PageElements.push_back(std::move(element));
    return added;
}

std::vector<PageElement*> order(const Page& page)
{
    std::vector<PageElement*> result;
    for (const auto& element : page.PageElements)
        result.push_back(element.get());
    return result;
}
}

TEST(PageTest, ContentCorners)
{
    Book book;
    Page page(&book);
    // Without elements the page still reports an extent, from (0, 0) to (10, 10).
    EXPECT_EQ(page.FindLeftTop(), std::make_pair(0.0, 0.0));
    EXPECT_EQ(page.FindRightBottom(), std::make_pair(10.0, 10.0));
    place(page, Square(), 10, -20, 40, 40);
    place(page, Square(), -5, 30, 50, 60);
    // y grows upwards, so the top is the largest y + height: 30 + 60 = 90. The right edge is 10 +
    // 40 = 50, as the other element ends at -5 + 50 = 45.
    EXPECT_EQ(page.FindLeftTop(), std::make_pair(-5.0, 90.0));
    EXPECT_EQ(page.FindRightBottom(), std::make_pair(50.0, -20.0));
}

// The 80 square comes first and the 30 square last. Among the three 40 squares x = 50 goes before
// x = 100, whatever its y of 500, and the two at x = 100 are told apart by y, 10 before 80.
TEST(PageTest, LargerElementsAreDrawnFirstThenLeftThenLower)
{
    Page page(nullptr);
    PageElement* small = place(page, Square(), 0, 0, 30, 30);
    PageElement* upper = place(page, Square(), 100, 80, 40, 40);
    PageElement* lower = place(page, Square(), 100, 10, 40, 40);
    PageElement* left = place(page, Square(), 50, 500, 40, 40);
    PageElement* big = place(page, Square(), 300, 300, 80, 80);
    page.SortPageElements();
    EXPECT_EQ(order(page), (std::vector<PageElement*>{big, left, lower, upper, small}));
}

TEST(PageTest, AnElementNestsInTheSmallestFolderCoveringMoreThanHalf)
{
    Page page(nullptr);
    PageElement* outer = place(page, Folder(), 0, 0, 800, 400);
    PageElement* inner = place(page, Folder(), 100, 100, 400, 200);
    PageElement* inBoth = place(page, Square(), 150, 150, 40, 40);
    PageElement* inOuterOnly = place(page, Square(), 600, 50, 40, 40);
    PageElement* cover = place(page, Square(), 1000, 0, 200, 200);
    PageElement* underSquare = place(page, Square(), 1050, 50, 40, 40);
    PageElement* halfIn = place(page, Square(), 780, 350, 40, 40);      // 20 of 40 inside: exactly half
    PageElement* moreThanHalf = place(page, Square(), 779, 300, 40, 40); // 21 of 40 inside
    // Sorting also sets NestedParent and NestedChildren. inBoth lies wholly in both folders and
    // goes to the smaller, 400 x 200 against 800 x 400.
    page.SortPageElements();

    struct Case
    {
        const char* name;
        PageElement* element;
        PageElement* parent;
    };
    const Case cases[] = {
        {"in two nested folders", inBoth, inner},
        {"in the outer folder", inOuterOnly, outer},
        {"under a square", underSquare, nullptr},
        {"exactly half covered", halfIn, nullptr},
        {"more than half covered", moreThanHalf, outer},
        {"the inner folder", inner, outer},
        {"the outer folder", outer, nullptr},
        {"the square", cover, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.element->NestedParent, c.parent) << c.name;
    // The children are compared in order, and they follow the sorted page: the larger inner folder
    // first, then the squares at x = 600 and x = 779.
    EXPECT_EQ(outer->NestedChildren, (std::vector<PageElement*>{inner, inOuterOnly, moreThanHalf}));
    EXPECT_EQ(inner->NestedChildren, (std::vector<PageElement*>{inBoth}));
    EXPECT_TRUE(cover->NestedChildren.empty());
}

// Comparisons with NaN are false, so a plain less-than on x would not give the consistent order
// that std::sort requires. The elements have equal sizes, which leaves x to decide. Where they end
// up is left open; the test asks that the sort returns with 40 elements.
TEST(PageTest, SortingToleratesElementsWithoutNumbers)
{
    Page page(nullptr);
    for (int i = 0; i < 40; ++i)
        place(page, Square(), i % 3 == 0 ? std::nan("") : 10.0 * (i % 5), 0, 40, 40);
    page.SortPageElements();
    EXPECT_EQ(page.PageElements.size(), 40u);
}

TEST(PageTest, TheSelectionCacheReportsAChangeOnce)
{
    Book book;
    Page* page = AddPage(book);
    PageElement* a = AddElement(*page, Square(), 0, 0);
    PageElement* b = AddElement(*page, Square(), 100, 0);
    EXPECT_FALSE(page->IsSelectedPageElementsChanged());
    b->SetIsSelected(true);
    a->SetIsSelected(true);
    // Two selections make one reported change, and asking clears the report, so the next call
    // answers false.
    EXPECT_TRUE(page->IsSelectedPageElementsChanged());
    EXPECT_FALSE(page->IsSelectedPageElementsChanged());
    // b was selected first, yet a leads: the list does not follow the order of selection.
    EXPECT_EQ(page->GetSelectedPageElements(), (std::vector<PageElement*>{a, b}));
    a->SetIsSelected(false);
    EXPECT_EQ(page->GetSelectedPageElements(), (std::vector<PageElement*>{b}));
}

TEST(PageTest, SelectingAnElementClearsTheSelectedBranch)
{
    Book book;
    Page* page = AddPage(book);
    PageElement* a = AddElement(*page, Square(), 0, 0);
    PageElement* b = AddElement(*page, Square(), 200, 0);
    HyperConnection* connection = b->AddConnectionFrom({a}, true);
    page->SetSelectedBranch(connection->Branches.front().get());
    // A selected branch and a selected element exclude each other here: selecting a, the source of
    // the branch, resets the page's selected branch to null.
    a->SetIsSelected(true);
    EXPECT_EQ(page->GetSelectedBranch(), nullptr);
}

TEST(PageTest, BlackBordersMarkTheBookEvenWhenUnchanged)
{
    Book book;
    Page* page = AddPage(book);
    PageElement* a = AddElement(*page, Square(), 0, 0);
    PageElement* b = AddElement(*page, Square(), 200, 0);
    b->AddConnectionFrom({a}, true);
    // The second true repeats the value already set, and the book must be marked even then.
    for (bool value : {false, true, true})
    {
        // The mark is cleared in each round; otherwise the one left by the round before would
        // satisfy the check.
        book.SetIsDirty(false, true);
        page->SetIsBlackBordersAndConnections(value);
        EXPECT_EQ(page->GetIsBlackBordersAndConnections(), value);
        EXPECT_TRUE(book.GetIsDirty());
    }
}

TEST(PageTest, BackgroundColoursAreOwnedAndOptional)
{
    Book book;
    Page* page = AddPage(book);
    book.SetIsDirty(false, true);
    page->SetEditorAnd2dBackgroundColor(std::make_unique<TalvermindColor>(0.5, 0.5, 0.5, 255));
    // Setting the editor and 2D colour leaves the book unmarked, while setting the 3D colour below
    // marks it.
    EXPECT_FALSE(book.GetIsDirty());
    page->SetThreedBackgroundColor(std::make_unique<TalvermindColor>(0.1, 0.5, 0.5, 255));
    EXPECT_TRUE(book.GetIsDirty());
    ASSERT_NE(page->GetEditorAnd2dBackgroundColor(), nullptr);
    EXPECT_DOUBLE_EQ(page->GetThreedBackgroundColor()->Hue, 0.1);
    page->SetEditorAnd2dBackgroundColor(nullptr);
    EXPECT_EQ(page->GetEditorAnd2dBackgroundColor(), nullptr);
}

TEST(PageTest, DeletingTheOnlySourceRemovesTheConnection)
{
    Book book;
    Page* page = AddPage(book);
    PageElement* source = AddElement(*page, Square(), 0, 0);
    PageElement* target = AddElement(*page, Square(), 200, 0);
    target->AddConnectionFrom({source}, true);
    // The branch is added to the book's count by hand, so that the deletion, which takes one off,
    // brings it to 0.
    book.AddToAllBranchesCount(1);
    page->SetHoveredBranch(source->GetOutBranches().front());

    ASSERT_TRUE(page->DeletePageElement(source));
    EXPECT_TRUE(target->GetInConnections().empty());
    EXPECT_EQ(page->GetHoveredBranch(), nullptr);
    EXPECT_EQ(book.GetAllBranchesCount(), 0);
    EXPECT_EQ(book.GetAllPageElementsCount(), 1);
    // The id of the deleted element, 1, goes to the back of the list of free ids.
    EXPECT_EQ(book.GetFreePageElementIds().back(), 1);
    EXPECT_EQ(order(*page), (std::vector<PageElement*>{target}));
}

TEST(PageTest, DeletingOneOfTwoSourcesLeavesAOneBranchConnection)
{
    Book book;
    Page* page = AddPage(book);
    PageElement* first = AddElement(*page, Square(), 0, 0);
    PageElement* second = AddElement(*page, Square(), 0, 200);
    PageElement* target = AddElement(*page, Square(), 300, 100);
    target->AddConnectionFrom({first, second}, true);
    book.AddToAllBranchesCount(2);

    // The connection outlives the loss of one source: its branch from second goes, the one from
    // first stays, and the count falls from 2 to 1.
    ASSERT_TRUE(page->DeletePageElement(second));
    ASSERT_EQ(target->GetInConnections().size(), 1u);
    const HyperConnection* connection = target->GetInConnections().front();
    ASSERT_EQ(connection->Branches.size(), 1u);
    EXPECT_EQ(connection->Branches.front()->Source, first);
    EXPECT_EQ(book.GetAllBranchesCount(), 1);
}

TEST(PageTest, DeletingATargetFreesItsConnectionsAndLeavesNoReference)
{
    Book book;
    Page* page = AddPage(book);
    PageElement* source = AddElement(*page, Square(), 0, 0);
    // The folder spans x from -100 to 700 and y from -100 to 300, so sorting nests both source and
    // target in it.
    PageElement* folder = AddElement(*page, Folder(), -100, -100, 800, 400);
    PageElement* target = AddElement(*page, Square(), 200, 0);
    target->AddConnectionFrom({source}, true);
    book.AddToAllBranchesCount(1);
    page->SortPageElements();
    ASSERT_EQ(target->NestedParent, folder);
    source->SetJumpElement(target);
    target->SetIsSelected(true);
    // Called for its effect: it fills the selection cache with target, so that the deletion has a
    // cached pointer to drop.
    page->GetSelectedPageElements();
    Data* data = book.AddData(std::make_unique<Data>(&book));
    data->PageElements = {target, source};
    page->SetSelectedBranch(source->GetOutBranches().front());

    ASSERT_TRUE(page->DeletePageElement(target));
    EXPECT_TRUE(source->GetOutBranches().empty());
    EXPECT_EQ(source->GetJumpElement(), nullptr);
    EXPECT_EQ(folder->NestedChildren, (std::vector<PageElement*>{source}));
    EXPECT_EQ(data->PageElements, (std::vector<PageElement*>{source}));
    EXPECT_TRUE(page->GetSelectedPageElements().empty());
    EXPECT_EQ(page->GetSelectedBranch(), nullptr);
    EXPECT_EQ(book.GetAllBranchesCount(), 0);
    EXPECT_TRUE(book.GetIsDirty());
}

TEST(PageTest, AnElementThatAMovementShowsIsNotDeleted)
{
    Book book;
    Page* page = AddPage(book);
    PageElement* element = AddElement(*page, Square(), 0, 0);
    book.AddNavigation(std::make_unique<Navigation>(&book))->SetPageElements({element});
    // A second page of the same book that does not hold the element; it must refuse the deletion
    // too.
    Page other(&book);
    EXPECT_FALSE(page->DeletePageElement(element));
    EXPECT_FALSE(other.DeletePageElement(element));
    EXPECT_EQ(page->PageElements.size(), 1u);
}

TEST(PageTest, ClearingLetsGoOfThePreviewConnection)
{
    Book book;
    Page* page = AddPage(book);
    PageElement* a = AddElement(*page, Square(), 0, 0);
    PageElement* b = AddElement(*page, Square(), 200, 0);
    b->AddConnectionFrom({a}, true);
    // The editor's preview connection, owned by the editor, from a to b.
    HyperConnection preview(nullptr);
    preview.IsPreview = true;
    preview.ConnectSourceToTarget(a, b);
    // The preview registers with b like the page's own connection, although the page does not own
    // it.
    ASSERT_EQ(b->GetInConnections().size(), 2u);

    page->ClearMemory();
    EXPECT_TRUE(page->PageElements.empty());
    // The preview is a local that outlives the elements, so clearing must not delete it. It keeps
    // its one branch, with both ends set to null instead of pointing at freed elements.
    EXPECT_EQ(preview.Target, nullptr);
    ASSERT_EQ(preview.Branches.size(), 1u);
    EXPECT_EQ(preview.Branches.front()->Source, nullptr);
    EXPECT_EQ(book.GetFreePageElementIds().size(), 1000u);
}
