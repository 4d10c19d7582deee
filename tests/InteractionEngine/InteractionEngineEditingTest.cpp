// Editing operations: the fill rule, fills with undo, text style, the three
// clipboards, data sources, delete (refused and done) and its clean-up.
#include "EngineTestSupport.h"

#include "BaseEngine/Data.h"
#include "BaseEngine/DragConnector.h"
#include "BaseEngine/Navigation.h"
#include "BaseEngine/TalvermindBrush.h"
#include "BaseEngine/TalvermindColor.h"
#include "ElementEngine/Element.h"
#include "ElementEngine/ElementGroup.h"

using enginetest::EngineTest;

// The rows fix how the second colour follows from the first: the hue stays, the saturation drops
// by 0.4 but not below 0, and the brightness rises by 0.2 but not above 1, so 0.3/0.45/0.5 gives
// 0.3/0.05/0.7. The strongly saturated first row differs: 0.72 drops to 0.32 while the brightness
// stays 0.48.
TEST(InteractionEngineFillRule, SecondColourTable)
{
    struct Case
    {
        double H, S, B;
        double ExpectedS, ExpectedB;
    };
    const Case cases[] = {
        {0.6, 0.72, 0.48, 0.32, 0.48},
        {0.0, 0.0, 0.96, 0.0, 1.0},
        {0.0, 0.0, 0.0, 0.0, 0.2},
        {0.17, 0.24, 0.72, 0.0, 0.92},
        {0.3, 0.45, 0.5, 0.05, 0.7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.H << " " << c.S << " " << c.B);
        const auto derived = InteractionEngine::DeriveSecondColor(TalvermindColor(c.H, c.S, c.B, 255));
        EXPECT_NEAR(derived->Hue, c.H, 1e-9);
        EXPECT_NEAR(derived->Saturation, c.ExpectedS, 1e-9);
        EXPECT_NEAR(derived->Brightness, c.ExpectedB, 1e-9);
    }
}

// A fill change of a single selected element can be undone; one that covers two selected elements
// leaves nothing for Undo to take back, so both keep the new hue 0.6 after it.
TEST_F(EngineTest, AColourChangeOfOneElementIsUndoneOfTwoIsNotRecorded)
{
    PageElement* a = AddCounted(100, 100);
    PageElement* b = AddCounted(500, 100);
    const double before = a->GetFormat()->Background->FirstColor->Hue;
    a->SetIsSelected(true);
    TalvermindColor red(0.0, 0.72, 0.48, 255);
    InteractionEngine::SetSelectedColor(&red);
    EXPECT_NEAR(a->GetFormat()->Background->FirstColor->Hue, 0.0, 1e-9);
    EXPECT_NEAR(a->GetFormat()->Background->SecondColor->Saturation, 0.32, 1e-9);
    InteractionEngine::Undo();
    EXPECT_NEAR(a->GetFormat()->Background->FirstColor->Hue, before, 1e-9);

    b->SetIsSelected(true);
    a->SetIsSelected(true);
    TalvermindColor blue(0.6, 0.72, 0.48, 255);
    InteractionEngine::SetSelectedColor(&blue);
    InteractionEngine::Undo();
    EXPECT_NEAR(a->GetFormat()->Background->FirstColor->Hue, 0.6, 1e-9);
    EXPECT_NEAR(b->GetFormat()->Background->FirstColor->Hue, 0.6, 1e-9);
}

// With no element to change, the bold setting goes to what is added next: the click with the ADD
// tool creates an element that is already bold. The book counts as changed as soon as the setting
// is made, before there is an element.
TEST_F(EngineTest, BoldWithNothingSelectedMarksTheBookDirty)
{
    ASSERT_FALSE(InteractionEngine::GetBook()->GetIsDirty());
    InteractionEngine::SetIsBold(true);
    EXPECT_TRUE(InteractionEngine::GetBook()->GetIsDirty());
    InteractionEngine::SetInteractionTool(InteractionTool::ADD);
    Click(300, 300);
    EXPECT_TRUE(CurrentPage()->PageElements.front()->GetFormat()->IsBold);
}

TEST_F(EngineTest, OneElementChecksOfTheCopyCommands)
{
    using Command = void (*)();
    for (Command command : {&InteractionEngine::Copy, &InteractionEngine::CopySize, &InteractionEngine::CopyFormat})
    {
        // Each command starts with a new engine state and an empty message list; otherwise
        // elements left selected by the command before would turn the first call's "No element
        // selected" into something else.
        InteractionEngine::Initialize(ViewWidth, ViewHeight);
        Boxes.clear();
        PageElement* a = AddCounted(100, 100);
        PageElement* b = AddCounted(500, 100);
        command();
        a->SetIsSelected(true);
        b->SetIsSelected(true);
        command();
        EXPECT_EQ(Captions(), (std::vector<std::string>{"No element selected", "Multiple elements"}));
    }
}

// The y axis points up, so each paste goes 100 right and 100 down: from (100, 500) to (200, 400),
// (300, 300) and (400, 200). The step grows from paste to paste, so the copies do not land on the
// same spot.
TEST_F(EngineTest, PastesStepAwayAndIntoAnotherPageAtTheViewsTopLeft)
{
    Boxes.clear();
    InteractionEngine::Paste();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Nothing to pasted"}));

    PageElement* a = AddCounted(100, 500);
    a->SetIsSelected(true);
    InteractionEngine::Copy();
    for (int i = 1; i <= 3; ++i)
    {
        InteractionEngine::Paste();
        PageElement* pasted = Selected().front();
        EXPECT_DOUBLE_EQ(pasted->GetX(), 100 + 100 * i);
        EXPECT_DOUBLE_EQ(pasted->GetY(), 500 - 100 * i);
    }
    EXPECT_EQ(Elements(), 4);
    EXPECT_EQ(Selected().size(), 1u);

    Page* second = InteractionEngine::GetBook()->AddPage(std::make_unique<Page>(InteractionEngine::GetBook()));
    InteractionEngine::SetPage(second);
    InteractionEngine::Paste();
    ASSERT_EQ(second->PageElements.size(), 1u);
    PageElement* pasted = second->PageElements.front().get();
    EXPECT_EQ(pasted->GetPage(), second);
    EXPECT_DOUBLE_EQ(pasted->GetX(), InteractionEngine::GetOriginX() + 100);
    // The top edge is y plus height, and it lies 100 below the top of the view. Origin plus render
    // height is that top only while one view pixel is one page unit.
    EXPECT_DOUBLE_EQ(pasted->GetY() + pasted->GetHeight(),
                     InteractionEngine::GetOriginY() + PrimaryWindow::GetRenderHeight() - 100);
}

// The copied element keeps a pointer to its data source, which belongs to a book. After the change
// of book that pointer leads to nothing the new book holds, so the pasted element has to end up
// with null.
TEST_F(EngineTest, APasteDropsADataSourceTheBookNoLongerHolds)
{
    Element* chart = nullptr;
    for (const auto& shape : StandardElementLibrary::Instance().ElementGroups.front()->Elements)
        if (shape->RequiresData)
            chart = shape.get();
    ASSERT_NE(chart, nullptr);
    Book* book = InteractionEngine::GetBook();
    Data* data = book->AddData(std::make_unique<Data>(book));
    PageElement* a = AddCounted(100, 100);
    a->TheElement = chart;
    a->SetIsSelected(true);
    ASSERT_TRUE(InteractionEngine::ApplyDataToSelectedElements(data));
    EXPECT_FALSE(InteractionEngine::ApplyDataToSelectedElements(data));
    EXPECT_EQ(Captions().back(), "Attention.");
    InteractionEngine::Copy();
    ASSERT_EQ(InteractionEngine::GetCopiedPageElement()->GetData(), data);

    // Another document: the copied source is not in it.
    InteractionEngine::SetBook(MakeBook(1));
    InteractionEngine::Paste();
    ASSERT_EQ(CurrentPage()->PageElements.size(), 1u);
    EXPECT_EQ(CurrentPage()->PageElements.front()->GetData(), nullptr);
}

// A new height would move the top edge if y stayed, so y has to move by the difference: a top at
// 500 (400 + 100) with a pasted height of 180 needs y = 320.
TEST_F(EngineTest, PasteSizeKeepsTheTopEdgeAndSortsOnce)
{
    InteractionEngine::PasteSize(); // nothing copied: nothing happens
    PageElement* big = AddCounted(100, 100, 220, 180);
    PageElement* small = AddCounted(500, 400, 100, 100);
    big->SetIsSelected(true);
    InteractionEngine::CopySize();
    big->SetIsSelected(false);
    small->SetIsSelected(true);
    const double top = small->GetY() + small->GetHeight();
    InteractionEngine::PasteSize();
    EXPECT_DOUBLE_EQ(small->GetWidth(), big->GetWidth());
    EXPECT_DOUBLE_EQ(small->GetHeight(), big->GetHeight());
    EXPECT_DOUBLE_EQ(small->GetY() + small->GetHeight(), top);
    // The area is a stored value that the page's order depends on, so it must be brought up to
    // date with the size.
    EXPECT_DOUBLE_EQ(small->GetArea(), big->GetArea());
}

TEST_F(EngineTest, CopyAndPasteFormat)
{
    PageElement* a = AddCounted(100, 100);
    PageElement* b = AddCounted(500, 100);
    a->GetFormat()->IsItalic = true;
    a->SetIsSelected(true);
    InteractionEngine::CopyFormat();
    a->SetIsSelected(false);
    b->SetIsSelected(true);
    InteractionEngine::PasteFormat();
    EXPECT_TRUE(b->GetFormat()->IsItalic);
    // The paste gives b a format of its own with the same values; a shared object would let a
    // later change to one element show on the other.
    EXPECT_NE(b->GetFormat(), a->GetFormat());
}

// One element shown by a Navigation blocks the whole deletion: with two selected, the free one
// stays too. The message depends on the number selected, not on how many are in use.
TEST_F(EngineTest, DeleteIsRefusedAsAWholeWhenAMovementShowsAnySelectedElement)
{
    struct Case
    {
        int Selected;
        const char* ExpectedStart;
    };
    for (const Case c : {Case{1, "The selected element"}, Case{2, "At least one"}})
    {
        InteractionEngine::Initialize(ViewWidth, ViewHeight);
        Boxes.clear();
        PageElement* shown = AddCounted(100, 100);
        PageElement* free = AddCounted(500, 100);
        Book* book = InteractionEngine::GetBook();
        book->AddNavigation(std::make_unique<Navigation>(book))->SetPageElements({shown});
        shown->SetIsSelected(true);
        if (c.Selected == 2)
            free->SetIsSelected(true);
        InteractionEngine::DeleteSelected();
        EXPECT_EQ(CurrentPage()->PageElements.size(), 2u);
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Caption, "In use. Cannot delete.");
        // rfind with position 0 looks only at the start of the text, so the result 0 means that
        // the text begins with the expected words.
        EXPECT_EQ(Boxes[0].Text.rfind(c.ExpectedStart, 0), 0u);
    }
}

// The counts are followed through: five elements and three branches (a to t, b to t, lone to u).
// Deleting a leaves 4 and 2, deleting lone takes its whole connection and leaves 1 branch, and
// deleting the selected branch leaves 0.
TEST_F(EngineTest, DeleteFreesConnectionsBranchesAndCounts)
{
    Boxes.clear();
    InteractionEngine::DeleteSelected();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Nothing selected"}));

    PageElement* a = AddCounted(100, 100, 100, 100);
    PageElement* b = AddCounted(100, 400, 100, 100);
    PageElement* t = AddCounted(600, 250, 100, 100);
    PageElement* lone = AddCounted(100, 700, 100, 100);
    PageElement* u = AddCounted(600, 700, 100, 100);
    HyperConnection* shared = Connect({a, b}, t);
    Connect({lone}, u);
    ASSERT_EQ(Branches(), 3);

    // One of two sources: a one-branch connection stays.
    a->SetIsSelected(true);
    InteractionEngine::DeleteSelected();
    EXPECT_EQ(Elements(), 4);
    EXPECT_EQ(Branches(), 2);
    ASSERT_EQ(t->GetInConnections().size(), 1u);
    EXPECT_EQ(shared->Branches.size(), 1u);

    // The only source: the connection goes from its target.
    lone->SetIsSelected(true);
    InteractionEngine::DeleteSelected();
    EXPECT_TRUE(u->GetInConnections().empty());
    EXPECT_EQ(Branches(), 1);

    // A selected branch alone.
    CurrentPage()->SetSelectedBranch(shared->Branches.front().get());
    InteractionEngine::DeleteSelected();
    EXPECT_TRUE(t->GetInConnections().empty());
    EXPECT_TRUE(b->GetOutBranches().empty());
    EXPECT_EQ(Branches(), 0);
    EXPECT_EQ(CurrentPage()->GetSelectedBranch(), nullptr);
    EXPECT_EQ(CurrentPage()->GetHoveredBranch(), nullptr);
    EXPECT_GE(SelectionNotices, 3);
}

// A folder keeps a list of its nested children. Deleting a child must take it out of that list,
// because moving the folder afterwards moves the children with it.
TEST_F(EngineTest, DeletingAChildOfAFolderLeavesTheFolderWithoutIt)
{
    Element* folder = nullptr;
    for (const auto& shape : StandardElementLibrary::Instance().ElementGroups.front()->Elements)
        if (shape->IsFolder())
            folder = shape.get();
    ASSERT_NE(folder, nullptr);
    PageElement* box = AddCounted(100, 100, 400, 300);
    box->TheElement = folder;
    box->ComputeArea();
    PageElement* child = AddCounted(150, 120, 80, 60);
    CurrentPage()->SortPageElements();
    ASSERT_EQ(box->NestedChildren.size(), 1u);
    child->SetIsSelected(true);
    InteractionEngine::DeleteSelected();
    EXPECT_TRUE(box->NestedChildren.empty());
    // Moving the folder touches no freed child.
    box->SetIsSelected(true);
    InteractionEngine::MoveSelected(5, 5);
    EXPECT_DOUBLE_EQ(box->GetX(), 105);
}

// The pulled preview starts at the source, and the source is deleted while the button is still
// down. The preview must lose its branch then, so that the release over the target finds nothing
// to connect.
TEST_F(EngineTest, DeletingDuringAPulledConnectionLeavesThePreviewFree)
{
    PageElement* source = AddCounted(100, 300);
    PageElement* target = AddCounted(600, 300);
    source->SetIsSelected(true);
    InteractionEngine::UpdateDragConnectors();
    const auto& connectors = InteractionEngine::GetDragConnectors();
    Press(connectors[0]->GetX() + 16, connectors[0]->GetY() + 16);
    MoveTo(650, 350, Keys(false, false, true));
    ASSERT_TRUE(InteractionEngine::GetIsPreviewConnectionVisible());
    InteractionEngine::DeleteSelected();
    EXPECT_EQ(CurrentPage()->PageElements.size(), 1u);
    EXPECT_TRUE(target->GetInConnections().empty());
    EXPECT_TRUE(InteractionEngine::GetPreviewConnection()->Branches.empty());
    Release(650, 350);
    EXPECT_EQ(Branches(), 0);
}

// The box encloses the child from the start, but only a folder takes nested children. Changing the
// shape through the engine must therefore sort again by itself; the test makes no SortPageElements
// call.
TEST_F(EngineTest, AShapeChangeKeepsTheTopEdgeAndReSortsTheNesting)
{
    Element* folder = nullptr;
    for (const auto& shape : StandardElementLibrary::Instance().ElementGroups.front()->Elements)
        if (shape->IsFolder())
            folder = shape.get();
    ASSERT_NE(folder, nullptr);
    PageElement* box = AddCounted(100, 100, 400, 300);
    PageElement* child = AddCounted(150, 120, 80, 60);
    ASSERT_EQ(child->NestedParent, nullptr);
    box->SetIsSelected(true);
    const double top = box->GetY() + box->GetHeight();
    InteractionEngine::SetSelectedElement(folder);
    EXPECT_EQ(box->TheElement, folder);
    EXPECT_DOUBLE_EQ(box->GetY() + box->GetHeight(), top);
    EXPECT_EQ(InteractionEngine::GetSelectedElement(), folder);
    EXPECT_EQ(child->NestedParent, box);
}
