// Adding elements with the tools and the palette drop, with the element and
// branch limits and their notices.
#include "EngineTestSupport.h"

#include "BaseEngine/TalvermindBrush.h"
#include "BaseEngine/TalvermindColor.h"
#include "ElementEngine/Element.h"

using enginetest::EngineTest;

// Click goes through the engine's real mouse entry points: a move, a press and a release at the
// same page point. The new element's corner lies half the default size before the click on both
// axes, so a default width of 100 would give an x of 350.
TEST_F(EngineTest, TheAddToolPutsANewSelectedElementCentredOnTheClick)
{
    InteractionEngine::SetInteractionTool(InteractionTool::ADD);
    Click(400, 300);
    ASSERT_EQ(CurrentPage()->PageElements.size(), 1u);
    PageElement* added = CurrentPage()->PageElements.front().get();
    const double w = InteractionEngine::GetDefaultWidth();
    const double h = InteractionEngine::GetDefaultHeight();
    EXPECT_DOUBLE_EQ(added->GetX(), 400 - w / 2);
    EXPECT_DOUBLE_EQ(added->GetY(), 300 - h / 2);
    EXPECT_EQ(added->GetText(), "Text");
    EXPECT_TRUE(added->IsSelected());
    EXPECT_GE(added->GetElementId(), 0);
    EXPECT_EQ(Elements(), 1);
    // Both counters are raised by the hooks that SetUp installs. One click must open text editing
    // once and report the selection once, not again on the release.
    EXPECT_EQ(TextEdits, 1);
    EXPECT_EQ(SelectionNotices, 1);
    EXPECT_TRUE(InteractionEngine::GetBook()->GetIsDirty());
}

// The expected fill runs downwards from a muted first colour to a nearly white second one without
// saturation. The hue is left unchecked.
TEST_F(EngineTest, NewElementsHaveTheStartFillWithoutAColoursPanel)
{
    InteractionEngine::SetInteractionTool(InteractionTool::ADD);
    Click(400, 300);
    ASSERT_EQ(CurrentPage()->PageElements.size(), 1u);
    const TalvermindBrush* fill = CurrentPage()->PageElements.front()->GetFormat()->Background.get();
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->TheGradientStyle, GradientStyle::LINEAR_DOWN);
    EXPECT_NEAR(fill->FirstColor->Saturation, 0.24, 1e-9);
    EXPECT_NEAR(fill->FirstColor->Brightness, 0.72, 1e-9);
    EXPECT_NEAR(fill->SecondColor->Saturation, 0.0, 1e-9);
    EXPECT_NEAR(fill->SecondColor->Brightness, 0.92, 1e-9);
}

TEST_F(EngineTest, ThePaletteDropAddsTheDraggedShape)
{
    // The search does not stop at a match, so it ends with the last shape that is no folder, needs
    // no data and is not the first of its group. The assertion below guards against a library
    // without such a shape.
    Element* star = nullptr;
    for (const auto& group : StandardElementLibrary::Instance().ElementGroups)
        for (const auto& shape : group->Elements)
            if (!shape->IsFolder() && !shape->RequiresData && shape.get() != group->Elements.front().get())
                star = shape.get();
    ASSERT_NE(star, nullptr);
    int hidden = 0;
    InterfaceHooks::GetDragAndDropElement = [star] { return star; };
    // The counter is captured by reference, so the hook writes to this test's local variable.
    // TearDown clears the hooks before the next test.
    InterfaceHooks::HideDragAndDropElementButton = [&hidden] { ++hidden; };
    InteractionEngine::SetIsDraggingElementButton(true);
    // There is no press before this release: the drag begins on a palette button, so the canvas
    // sees only the mouse going up. The flag set above is what tells it from the end of an
    // ordinary click.
    Release(200, 200);
    InteractionEngine::SetIsDraggingElementButton(false);
    ASSERT_EQ(CurrentPage()->PageElements.size(), 1u);
    EXPECT_EQ(CurrentPage()->PageElements.front()->TheElement, star);
    EXPECT_EQ(hidden, 1);
}

// The add tool and Paste keep the same limit; only the add tool tells of the 800th element.
TEST_F(EngineTest, ElementLimitAndNoticeCounts)
{
    struct Case
    {
        int Before;
        int ExpectedAfter;
        std::vector<std::string> ExpectedCaptions;
        std::vector<std::string> PasteCaptions;
    };
    // The notice depends on the exact count: going from 799 to 800 shows it, going from 800 to 801
    // does not. The 1000th element is still made, and the next one is refused with a box and an
    // unchanged count.
    const Case cases[] = {
        {798, 799, {}, {}},
        {799, 800, {"Attention"}, {}},
        {800, 801, {}, {}},
        {999, 1000, {}, {}},
        {1000, 1000, {"No 1001"}, {"No 1001"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Before);
        // Each half of a round starts with a new book, because the expected counts are absolute.
        // Boxes belongs to the fixture and outlives Initialize, so it is cleared separately.
        InteractionEngine::Initialize(ViewWidth, ViewHeight);
        Boxes.clear();
        // Raises the book's counter without making elements, which is enough because the limit is
        // tested against that counter and not against the page's list.
        InteractionEngine::GetBook()->AddToAllPageElementsCount(c.Before);
        InteractionEngine::SetInteractionTool(InteractionTool::ADD);
        Click(300, 300);
        EXPECT_EQ(Elements(), c.ExpectedAfter);
        EXPECT_EQ(Captions(), c.ExpectedCaptions);

        // Pasting a copied element instead.
        InteractionEngine::Initialize(ViewWidth, ViewHeight);
        PageElement* copied = AddCounted(100, 500);
        copied->SetIsSelected(true);
        InteractionEngine::Copy();
        // The copied element is already counted, hence the minus one. For 799 this gives 1 + 798 =
        // 799, and the paste makes it 800.
        InteractionEngine::GetBook()->AddToAllPageElementsCount(c.Before - 1);
        Boxes.clear();
        InteractionEngine::Paste();
        EXPECT_EQ(Elements(), c.ExpectedAfter);
        EXPECT_EQ(Captions(), c.PasteCaptions);
    }
}

// The refusal is silent: no element, no count and no message box. The origin moves along with the
// click, so the point lies far out on the page but still close to the view's edge.
TEST_F(EngineTest, AnElementBeyondThePlacementBoundIsNotMade)
{
    InteractionEngine::SetInteractionTool(InteractionTool::ADD);
    InteractionEngine::ChangeOrigin(PrimaryWindow::PointToPixel(995000000.0), 0);
    Click(InteractionEngine::GetOriginX() + 100, 300);
    EXPECT_TRUE(CurrentPage()->PageElements.empty());
    EXPECT_EQ(Elements(), 0);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(EngineTest, FreeAddAndConnectTable)
{
    struct Case
    {
        const char* Name;
        int SelectedCount;
        int BranchesBefore;
        int ElementsBefore;
        int ExpectedNewElements;
        int ExpectedBranches;
        std::vector<std::string> ExpectedCaptions;
    };
    // The check looks at the count after the click. 4998 + 3 is 5001, so nothing is added, not
    // even the element, while 3997 + 3 lands on 4000 and shows the notice. The last row breaks
    // both limits and expects only the element box, which fixes the order of the two checks.
    const Case cases[] = {
        {"three sources", 3, 0, 0, 1, 3, {}},
        {"nothing selected adds an unconnected element", 0, 3999, 0, 1, 3999, {}},
        {"three over the branch limit", 3, 4998, 0, 0, 4998, {"More than 5000"}},
        {"three passing 4000", 3, 3997, 0, 1, 4000, {"Attention"}},
        {"element limit before the branch check", 3, 4998, 1000, 0, 4998, {"No 1001"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        InteractionEngine::Initialize(ViewWidth, ViewHeight);
        Boxes.clear();
        std::vector<PageElement*> sources;
        for (int i = 0; i < 3; ++i)
            sources.push_back(AddCounted(100, 100 + 200 * i));
        for (int i = 0; i < c.SelectedCount; ++i)
            sources[static_cast<std::size_t>(i)]->SetIsSelected(true);
        InteractionEngine::GetBook()->AddToAllBranchesCount(c.BranchesBefore);
        InteractionEngine::GetBook()->AddToAllPageElementsCount(c.ElementsBefore);
        PrimaryWindow::SetNoSHiftHint(true);
        InteractionEngine::SetInteractionTool(InteractionTool::FREE_ADD_AND_CONNECT);
        // Selected once more after the tool change, so the sources are selected at the click
        // whether or not choosing a tool drops the selection.
        for (int i = 0; i < c.SelectedCount; ++i)
            sources[static_cast<std::size_t>(i)]->SetIsSelected(true);
        // The counter belongs to the fixture and is not reset by Initialize, so edits noted
        // earlier must not reach the check below.
        TextEdits = 0;
        // Shift is held here. Without it the same tool only selects, as the next test shows.
        Click(700, 300, Keys(false, true));
        EXPECT_EQ(CurrentPage()->PageElements.size(), 3u + static_cast<std::size_t>(c.ExpectedNewElements));
        EXPECT_EQ(Branches(), c.ExpectedBranches);
        EXPECT_EQ(Captions(), c.ExpectedCaptions);
        // The selection stays, the new element is not selected, no text editing.
        EXPECT_EQ(Selected().size(), static_cast<std::size_t>(c.SelectedCount));
        EXPECT_EQ(TextEdits, 0);
    }
}

TEST_F(EngineTest, AddAndConnectToolsSelectOnAClickWithoutShift)
{
    PrimaryWindow::SetNoSHiftHint(true);
    PageElement* a = AddCounted(100, 100);
    PageElement* b = AddCounted(500, 100);
    for (InteractionTool tool : {InteractionTool::FREE_ADD_AND_CONNECT, InteractionTool::HIERARCHICAL_ADD_AND_CONNECT})
    {
        InteractionEngine::SetInteractionTool(tool);
        a->SetIsSelected(true);
        // Only Ctrl is held, and b replaces a instead of joining it, so Ctrl does not extend the
        // selection with these tools. The later click at (900, 700) hits no element and empties
        // the selection.
        Click(550, 150, Keys(true));
        EXPECT_FALSE(a->IsSelected());
        EXPECT_TRUE(b->IsSelected());
        Click(900, 700);
        EXPECT_TRUE(Selected().empty());
        EXPECT_EQ(CurrentPage()->PageElements.size(), 2u);
    }
}

TEST_F(EngineTest, HierarchicalAddAndConnectTable)
{
    struct Case
    {
        const char* Name;
        int IncomingConnections; // into the selected element
        int BranchesPerIncoming;
        int SelectedCount;
        int BranchesBefore;
        bool ExpectAdded;
        int ExpectedBranchDelta;
        std::vector<std::string> ExpectedCaptions;
    };
    // What happens depends on the selected element's incoming connections: with none a new
    // connection is made, with exactly one the new element joins it as a further branch, and with
    // two the choice is open, so the element stays unconnected. The branch limit counts only
    // branches that would really be made, so 5000 + 1 is refused.
    const Case cases[] = {
        {"no incoming: a new connection", 0, 0, 1, 0, true, 1, {}},
        {"one incoming of two branches gets a third", 1, 2, 1, 0, true, 1, {}},
        {"two incoming: no connection, no refusal at 5000", 2, 1, 1, 4996, true, 0, {}},
        {"two selected: unconnected", 0, 0, 2, 0, true, 0, {}},
        {"at 5000 with one to make: refused", 0, 0, 1, 5000, false, 0, {"More than 5000"}},
        {"reaching 4000", 0, 0, 1, 3999, true, 1, {"Attention"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        InteractionEngine::Initialize(ViewWidth, ViewHeight);
        Boxes.clear();
        PrimaryWindow::SetNoSHiftHint(true);
        InteractionEngine::SetInteractionTool(InteractionTool::HIERARCHICAL_ADD_AND_CONNECT);
        PageElement* s = AddCounted(600, 600);
        PageElement* other = AddCounted(100, 600);
        HyperConnection* first = nullptr;
        for (int i = 0; i < c.IncomingConnections; ++i)
        {
            std::vector<PageElement*> sources;
            for (int j = 0; j < c.BranchesPerIncoming; ++j)
                sources.push_back(AddCounted(100 + 250 * j, 100 + 150 * i));
            HyperConnection* connection = Connect(sources, s);
            if (!first)
                first = connection;
        }
        // Brings the counter to exactly BranchesBefore whatever Connect has added. In the second
        // row it stands at 2 and gets -2, in the third 2 and 4994. The counter then differs from
        // the real branches, so the checks below use the difference.
        InteractionEngine::GetBook()->AddToAllBranchesCount(c.BranchesBefore - Branches());
        const int before = Branches();
        const std::size_t elementsBefore = CurrentPage()->PageElements.size();
        s->SetIsSelected(true);
        if (c.SelectedCount == 2)
            other->SetIsSelected(true);
        Click(900, 300, Keys(false, true));
        EXPECT_EQ(CurrentPage()->PageElements.size(), elementsBefore + (c.ExpectAdded ? 1u : 0u));
        EXPECT_EQ(Branches() - before, c.ExpectedBranchDelta);
        EXPECT_EQ(Captions(), c.ExpectedCaptions);
        // A new connection into s is expected only when it had none and a branch was made. Joining
        // an existing connection leaves this number alone and shows in the branch count of 3
        // instead.
        EXPECT_EQ(s->GetInConnections().size(),
                  static_cast<std::size_t>(c.IncomingConnections == 0 && c.ExpectedBranchDelta == 1 ? 1 : c.IncomingConnections));
        if (c.IncomingConnections == 1)
        {
            EXPECT_EQ(first->Branches.size(), 3u);
        }
        EXPECT_TRUE(s->IsSelected());
    }
}
