// Building animations: the order of automatic steps in 2D and 3D (walks,
// steps back, jumps, data rows, stop and transition times), the movements of
// the user-defined mode, and pages that give nothing to animate.
#include "PresentationTestSupport.h"

#include <functional>

namespace
{
using PresentationBuildTest = PresentationFixture;

TEST_F(PresentationBuildTest, EmptyPagesGiveAnEmptyAnimationThatEndsAtOnce)
{
    Page* second = modeltest::AddPage(book, "Second");
    for (bool all3d : {false, true})
    {
        SCOPED_TRACE(all3d ? "3D" : "2D");
        auto p = Build(all3d, true, 2, 5, {page, second});
        output.Frames.clear();
        EXPECT_TRUE(p->GetNavigations().empty());
        EXPECT_EQ(p->TotalMicroSeconds(), 0);
        EXPECT_TRUE(p->IsEnded());
        EXPECT_EQ(p->GetIs2dRender(), !all3d);
        Start(*p);
        p->TimeElapsed(16666);
        p->TimeElapsed(0);
        // Each call renders the background alone.
        ASSERT_EQ(output.Frames.size(), 2u);
        EXPECT_EQ(output.Frames[0].page, nullptr);
        EXPECT_TRUE(p->IsEnded());
        p->Close();
        p->ClearMemory();
    }
}

TEST_F(PresentationBuildTest, ChainIn2dFramesEachElementWithItsNeighbours)
{
    const auto chain = Chain({"A", "B", "C"});
    PageElement *a = chain[0], *b = chain[1], *c = chain[2];
    auto p = Build(false, true, 2, 5);
    EXPECT_EQ(Steps(*p), "[B A] [C A B] [B C]");
    EXPECT_EQ(Times(*p), "0/5 2/5 2/5");
    EXPECT_TRUE(p->GetIs2dRender());
    EXPECT_TRUE(p->GetIsAutoNavigation());
    EXPECT_EQ(p->TotalMicroSeconds(), 19 * kSecond);
    for (const Navigation* n : p->GetNavigations())
    {
        EXPECT_EQ(n->GetDataRowIndex(), -1);
        EXPECT_EQ(n->GetBook(), nullptr);
    }
    EXPECT_EQ(a->DfsOrder, 0);
    EXPECT_EQ(b->DfsOrder, 1);
    EXPECT_EQ(c->DfsOrder, 2);
    EXPECT_EQ(c->DfsParent, b);
}

TEST_F(PresentationBuildTest, ChainIn3dShowsOneElementPerStepAndIsLaidOut)
{
    const auto chain = Chain({"A", "B", "C"});
    PageElement *a = chain[0], *b = chain[1], *c = chain[2];
    auto p = Build(true, true, 1, 3);
    EXPECT_EQ(Steps(*p), "[A] [B] [C]");
    EXPECT_EQ(Times(*p), "0/3 1/3 1/3");
    EXPECT_FALSE(p->GetIs2dRender());
    // The walk's first element alone on the first ring, the next two on the second.
    EXPECT_EQ(a->Level3d, 0);
    EXPECT_DOUBLE_EQ(a->Y3d, 300.0);
    EXPECT_EQ(b->Level3d, 1);
    EXPECT_EQ(c->Level3d, 1);
    EXPECT_DOUBLE_EQ(b->Z3d, -600.0);
}

TEST_F(PresentationBuildTest, In3dAStepBackPrecedesAJumpToAnotherBranch)
{
    // A -> B -> D above A -> C -> E: the walk goes A, B, D, C, E.
    PageElement* a = Add("A", 0, 300);
    PageElement* b = Add("B", 300, 600);
    PageElement* c = Add("C", 300, 0);
    PageElement* d = Add("D", 600, 600);
    PageElement* e = Add("E", 600, 0);
    Connect(b, {a});
    Connect(c, {a});
    Connect(d, {b});
    Connect(e, {c});
    auto p = Build(true);
    EXPECT_EQ(Steps(*p), "[A] [B] [D] [A] [C] [E]");
    EXPECT_EQ(Times(*p), "0/5 2/5 2/5 2/5 2/5 2/5");
    EXPECT_EQ(d->DfsOrder, 2);
    EXPECT_EQ(c->DfsOrder, 3);
}

TEST_F(PresentationBuildTest, AJumpTargetIsWalkedNextEvenInAnotherComponent)
{
    PageElement* a = Add("A", 0, 0);
    PageElement* b = Add("B", 300, 0);
    PageElement* x = Add("X", 0, -600);
    PageElement* y = Add("Y", 300, -600);
    Connect(b, {a});
    Connect(y, {x});
    a->SetJumpElement(x);
    auto p = Build(true);
    // X is entered by A's jump, Y from X, and B only after X's component.
    EXPECT_EQ(Steps(*p), "[A] [X] [Y] [A] [B]");
    EXPECT_EQ(x->DfsParent, a);
}

TEST_F(PresentationBuildTest, AJumpTargetIsNeverEnteredThroughAConnection)
{
    // B points to C, but C is A's jump target: C comes from A's jump, and B
    // (C's sibling under A, not a branch away) needs no step back.
    const auto chain = Chain({"A", "B", "C"});
    PageElement *a = chain[0], *c = chain[2];
    a->SetJumpElement(c);
    auto p = Build(true);
    EXPECT_EQ(Steps(*p), "[A] [C] [B]");
    EXPECT_EQ(c->DfsParent, a);
}

TEST_F(PresentationBuildTest, AJumpBackWithinAChainLeavesNoElementOut)
{
    // C jumps back to B: B can no longer be entered through A's connection,
    // and C only through B. Both are still walked: after A's walk, B starts
    // a walk of its own, which goes on to C.
    const auto chain = Chain({"A", "B", "C", "D"});
    PageElement *a = chain[0], *b = chain[1], *c = chain[2], *d = chain[3];
    c->SetJumpElement(b);
    for (bool all3d : {false, true})
    {
        SCOPED_TRACE(all3d ? "3D" : "2D");
        auto p = Build(all3d);
        std::vector<std::string> shown;
        for (const Navigation* n : p->GetNavigations())
            shown.push_back(names[n->GetPageElements().back()]);
        EXPECT_EQ(shown, (std::vector<std::string>{"A", "B", "C", "D"}));
        EXPECT_EQ(b->DfsParent, nullptr);
        EXPECT_EQ(c->DfsParent, b);
        EXPECT_LT(a->DfsOrder, b->DfsOrder);
        EXPECT_LT(b->DfsOrder, c->DfsOrder);
        EXPECT_LT(c->DfsOrder, d->DfsOrder);
        for (const auto& element : page->PageElements)
            EXPECT_TRUE(element->IsVisited);
    }
    // The 3D layout places all four on rings.
    EXPECT_EQ(d->Level3d, 1);
}

TEST_F(PresentationBuildTest, AJumpPlaysRightAfterItsJumperAndWhatJumpsCutOffComesLast)
{
    struct Case
    {
        const char* name;
        std::function<void()> build;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        // B (in A -> B -> C) jumps to X, the only source of X -> Y. X is kept
        // for its jumper, so X -> Y starts at its sink Y, and X plays right
        // after B.
        {"jump into another group",
         [this] {
             PageElement* x = Add("X", 0, 600);
             PageElement* y = Add("Y", 300, 600);
             Connect(y, {x});
             Chain({"A", "B", "C"})[1]->SetJumpElement(x);
         },
         {"Y", "A", "B", "X", "C"}},
        // Z -> W with Z jumping to itself, and A -> B -> C -> D with D jumping
        // back to B: the walks from W and A cannot enter Z and B, which start
        // walks of their own afterwards, in page order.
        {"jumps that cut their groups off",
         [this] {
             PageElement* w = Add("W", 300, 600);
             PageElement* z = Add("Z", 0, 600);
             Connect(w, {z});
             z->SetJumpElement(z);
             const auto chain = Chain({"A", "B", "C", "D"});
             chain[3]->SetJumpElement(chain[1]);
         },
         {"W", "A", "Z", "B", "C", "D"}},
    };
    for (const Case& c : cases)
    {
        page = modeltest::AddPage(book, c.name);
        c.build();
        for (bool all3d : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (all3d ? ", 3D" : ", 2D"));
            auto p = Build(all3d);
            std::vector<std::string> shown;
            for (const Navigation* n : p->GetNavigations())
                shown.push_back(names[n->GetPageElements().back()]);
            EXPECT_EQ(shown, c.order);
        }
    }
}

TEST_F(PresentationBuildTest, PieChartGivesOneStepPerRowWithTheDefaultStop)
{
    PageElement* a = Add("A", 0, 0);
    PageElement* pie = AddPie("P", 300, 0, {1.0, 2.0, 3.0});
    PageElement* empty = AddPie("Q", 600, 0, {});
    PageElement* none = AddPie("N", 900, 0, {}, false);
    Connect(pie, {a});
    Connect(empty, {pie});
    Connect(none, {empty});
    pie->SetAnimationStopTime(false, 0, 40);
    auto p = Build(false, true, 2, 5);
    EXPECT_EQ(Steps(*p), "[P A] [P] [P] [P]");
    EXPECT_EQ(Times(*p), "0/5 2/5 2/5 2/5");
    std::vector<int> rows;
    for (const Navigation* n : p->GetNavigations())
        rows.push_back(n->GetDataRowIndex());
    EXPECT_EQ(rows, (std::vector<int>{-1, 0, 1, 2}));
}

TEST_F(PresentationBuildTest, ElementsOwnStopTimeIsUsed)
{
    Chain({"A", "B"})[1]->SetAnimationStopTime(false, 1, 30);
    auto p = Build(true, true, 2, 5);
    EXPECT_EQ(Times(*p), "0/5 2/90");
}

TEST_F(PresentationBuildTest, FirstStepOfEveryPageHasNoTransition)
{
    Page* second = modeltest::AddPage(book, "Second");
    PageElement* pie = AddPie("P", 0, 0, {4.0, 5.0});
    (void)pie;
    Add("X", 0, 0, second);
    Add("Y", 300, 0, second);
    Connect(second->PageElements[1].get(), {second->PageElements[0].get()});
    auto p = Build(true, true, 2, 5, {page, second});
    EXPECT_EQ(Steps(*p), "[P] [P] [X] [Y]");
    EXPECT_EQ(Times(*p), "0/5 2/5 0/5 2/5");
    // Only the chosen pages, in the chosen order.
    auto reversed = Build(true, true, 2, 5, {second});
    EXPECT_EQ(Steps(*reversed), "[X] [Y]");
}

TEST_F(PresentationBuildTest, UnconnectedFolderIsWalkedFromItsTopLeft)
{
    // A folder holding two elements, without any connection: the folder
    // first, then its children from the top.
    PageElement* folder = modeltest::AddElement(*page, modeltest::Folder(), 0, 0, 800, 400, "F");
    names[folder] = "F";
    Add("Low", 100, 50);
    Add("High", 400, 250);
    page->SortPageElements();
    auto p = Build(true);
    EXPECT_EQ(Steps(*p), "[F] [High] [Low]");
}

TEST_F(PresentationBuildTest, UserDefinedModeTakesTheBooksMovementsOnChosenPages)
{
    Page* second = modeltest::AddPage(book, "Second");
    PageElement* a = Add("A", 0, 0);
    PageElement* b = Add("B", 300, 0);
    PageElement* x = Add("X", 0, 0, second);
    Navigation* first = AddMovement({a, b}, 1, 2);
    AddMovement({}, 1, 2);
    Navigation* other = AddMovement({x, a}, 1, 2);
    Navigation* last = AddMovement({b}, 3, 4);
    a->IsCurrentTransition = true;
    x->IsCurrentTransition = true;
    auto p = Build(false, false, 9, 9);
    ASSERT_EQ(p->GetNavigations(), (std::vector<Navigation*>{first, last}));
    EXPECT_FALSE(p->GetIsAutoNavigation());
    // Flags of every non-empty movement are cleared, chosen or not.
    EXPECT_FALSE(a->IsCurrentTransition);
    EXPECT_FALSE(x->IsCurrentTransition);
    EXPECT_EQ(p->TotalMicroSeconds(), (1 + 2 + 3 + 4) * kSecond);
    // The movements stay with the book.
    p->Close();
    p->ClearMemory();
    EXPECT_EQ(first->GetPageElements().size(), 2u);
    EXPECT_EQ(other->GetPageElements().size(), 2u);
}

TEST_F(PresentationBuildTest, UserDefinedModeWithoutBookOrMovementsIsEmpty)
{
    auto none = Presentation::BuildPresentation(nullptr, {page}, false, false, 0, 1, 0, 1);
    EXPECT_TRUE(none->GetNavigations().empty());
    AddMovement({}, 1, 1);
    auto p = Build(false, false);
    EXPECT_TRUE(p->GetNavigations().empty());
    EXPECT_TRUE(p->IsEnded());
}

TEST_F(PresentationBuildTest, RebuildingGivesTheSameSteps)
{
    PageElement* a = Add("A", 0, 300);
    PageElement* b = Add("B", 300, 600);
    PageElement* c = Add("C", 300, 0);
    PageElement* d = Add("D", 600, 300);
    Connect(b, {a});
    Connect(c, {a});
    Connect(d, {b, c});
    auto first = Build(false);
    auto second = Build(false);
    EXPECT_EQ(Steps(*first), Steps(*second));
    EXPECT_EQ(first->GetNavigations().size(), 4u);
}
}
