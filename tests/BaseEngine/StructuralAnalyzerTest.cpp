// The structural analysis of small pages: components, tree kinds, flow
// directions, roots, and the order in which the neighbours of an element are
// visited. Runs without an OpenGL context.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BaseEngine/Book.h"
#include "BaseEngine/HyperConnection.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/StructuralAnalyzer.h"
#include "ElementEngine/SimpleElement.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "ModelTestShapes.h"

namespace
{
using SD = StructuralDirection;
using CD = ConnectionDirection;

SimpleElement& Box()
{
    static SimpleElement shape("Analysis test box", Polygon{0, 0, 0, 100, 100, 100, 100, 0}, 100.0, 100.0,
                               {0.05, 0.20, 0.30, 0.45, 0.55, 0.70, 0.80, 0.95});
    return shape;
}

SimpleElement& LeftFolder()
{
    static SimpleElement& shape = []() -> SimpleElement& {
        static SimpleElement folder("Analysis test left folder", Polygon{0, 0, 0, 100, 100, 100, 100, 0}, 100.0,
                                    100.0);
        folder.IsLeftFolder = true;
        return folder;
    }();
    return shape;
}

SimpleElement& RightFolder()
{
    static SimpleElement& shape = []() -> SimpleElement& {
        static SimpleElement folder("Analysis test right folder", Polygon{0, 0, 0, 100, 100, 100, 100, 0}, 100.0,
                                    100.0);
        folder.IsRightFolder = true;
        return folder;
    }();
    return shape;
}

const char* Name(SD d)
{
    switch (d)
    {
    case SD::InwardTree: return "InwardTree";
    case SD::OutwardTree: return "OutwardTree";
    case SD::LeftToRight: return "LeftToRight";
    case SD::RightToLeft: return "RightToLeft";
    case SD::TopToBottom: return "TopToBottom";
    case SD::BottomToTop: return "BottomToTop";
    case SD::None: return "None";
    }
    return "?";
}

class AnalysisTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        PrimaryWindow::SetDpiForTesting(192.0);
        page = modeltest::AddPage(book);
    }

    // Elements are named so that results read as text.
    PageElement* Add(const std::string& name, double x, double y, double w = 100.0, double h = 100.0,
                     SimpleElement& shape = Box())
    {
        PageElement* e = modeltest::AddElement(*page, shape, x, y, w, h, name);
        names[e] = name;
        return e;
    }
    HyperConnection* Connect(PageElement* target, std::vector<PageElement*> sources)
    {
        return target->AddConnectionFrom(sources, true);
    }
    void Nest(PageElement* parent, std::vector<PageElement*> children)
    {
        for (PageElement* child : children)
        {
            child->NestedParent = parent;
            parent->NestedChildren.push_back(child);
        }
    }

    std::string Names(const std::vector<PageElement*>& elements)
    {
        std::string text;
        for (PageElement* e : elements)
            text += (text.empty() ? "" : " ") + names[e];
        return text;
    }
    std::string Root(const StructuralAnalysis& a) { return names[a.ComponentPageElements.at(a.RootIndex)]; }

    std::vector<std::unique_ptr<StructuralAnalysis>> Analyze() { return StructuralAnalyzer().AnalyzePage(page); }
    std::string Ordered(PageElement* e, const StructuralAnalysis& a)
    {
        return Names(StructuralAnalyzer().GetOrderedNeighbors(e, &a));
    }

    Book book;
    Page* page = nullptr;
    std::map<const PageElement*, std::string> names;
};

struct Expected
{
    std::string elements;
    bool inward, outward;
    SD primary, secondary;
    std::string root;
};

void ExpectAnalysis(AnalysisTest& test, const StructuralAnalysis& a, const Expected& e)
{
    EXPECT_EQ(test.Names(a.ComponentPageElements), e.elements);
    EXPECT_EQ(a.IsInwardTree, e.inward);
    EXPECT_EQ(a.IsOutwardTree, e.outward);
    EXPECT_STREQ(Name(a.PrimaryStructuralDirection), Name(e.primary));
    EXPECT_STREQ(Name(a.SecondaryStructuralDirection), Name(e.secondary));
    EXPECT_EQ(test.Root(a), e.root);
}

// ---- Components and their kinds ----

TEST_F(AnalysisTest, EmptyPageHasNoComponents)
{
    EXPECT_TRUE(Analyze().empty());
}

TEST_F(AnalysisTest, SingleElementIsBothKindsOfTree)
{
    Add("A", 0, 0);
    auto result = Analyze();
    ASSERT_EQ(result.size(), 1u);
    ExpectAnalysis(*this, *result[0], {"A", true, true, SD::OutwardTree, SD::LeftToRight, "A"});
}

TEST_F(AnalysisTest, ChainIsAnOutwardTreeRootedAtItsStart)
{
    // Listed out of order on the page: the walk starts at the page's first element.
    PageElement* b = Add("B", 300, 0);
    PageElement* a = Add("A", 0, 0);
    PageElement* c = Add("C", 600, 0);
    Connect(b, {a});
    Connect(c, {b});
    auto result = Analyze();
    ASSERT_EQ(result.size(), 1u);
    ExpectAnalysis(*this, *result[0], {"B A C", true, true, SD::OutwardTree, SD::LeftToRight, "A"});
    EXPECT_EQ(a->BfsParent, b);
    EXPECT_EQ(c->BfsParent, b);
    EXPECT_EQ(b->BfsParent, nullptr);
}

TEST_F(AnalysisTest, OutwardTree)
{
    PageElement* r = Add("R", 0, 600);
    PageElement* c1 = Add("C1", -300, 0);
    PageElement* c2 = Add("C2", 0, 0);
    PageElement* c3 = Add("C3", 300, 0);
    for (PageElement* c : {c1, c2, c3})
        Connect(c, {r});
    // C1 is entered on its right side, C2 on its top, C3 on its left.
    EXPECT_EQ(c1->GetInConnections()[0]->GetTargetConnectionDirection(), CD::RIGHT);
    EXPECT_EQ(c2->GetInConnections()[0]->GetTargetConnectionDirection(), CD::TOP);
    EXPECT_EQ(c3->GetInConnections()[0]->GetTargetConnectionDirection(), CD::LEFT);
    auto result = Analyze();
    ASSERT_EQ(result.size(), 1u);
    ExpectAnalysis(*this, *result[0], {"R C1 C2 C3", false, true, SD::OutwardTree, SD::TopToBottom, "R"});
}

TEST_F(AnalysisTest, InwardTreeOfOneConnectionWithThreeBranches)
{
    PageElement* c1 = Add("C1", -300, 0);
    PageElement* c2 = Add("C2", 0, 0);
    PageElement* c3 = Add("C3", 300, 0);
    PageElement* r = Add("R", 0, 600);
    Connect(r, {c1, c2, c3});
    auto result = Analyze();
    ASSERT_EQ(result.size(), 1u);
    // The three branches enter R's bottom side: bottom to top.
    ExpectAnalysis(*this, *result[0], {"C1 R C2 C3", true, false, SD::InwardTree, SD::BottomToTop, "R"});
}

TEST_F(AnalysisTest, LeftToRightFlowRootedAtTheLeftTop)
{
    // A diamond (not a tree) whose four connections all enter on the left.
    PageElement* a = Add("A", 0, 300);
    PageElement* b = Add("B", 300, 600);
    PageElement* c = Add("C", 300, 0);
    PageElement* d = Add("D", 600, 300);
    Connect(b, {a});
    Connect(c, {a});
    Connect(d, {b});
    Connect(d, {c});
    auto result = Analyze();
    ASSERT_EQ(result.size(), 1u);
    ExpectAnalysis(*this, *result[0], {"A B C D", false, false, SD::LeftToRight, SD::None, "A"});
}

TEST_F(AnalysisTest, LeftToRightThenBottomToTopRootedAtTheLeftBottom)
{
    // A square: two connections enter on the left, two on the bottom (half and
    // half). C and A share the smallest x; the lower one, A, starts.
    PageElement* c = Add("C", 0, 300);
    PageElement* a = Add("A", 0, 0);
    PageElement* b = Add("B", 300, 0);
    PageElement* d = Add("D", 300, 300);
    Connect(b, {a}); // left
    Connect(c, {a}); // bottom
    Connect(d, {b}); // bottom
    Connect(d, {c}); // left
    auto result = Analyze();
    ASSERT_EQ(result.size(), 1u);
    ExpectAnalysis(*this, *result[0], {"C A D B", false, false, SD::LeftToRight, SD::BottomToTop, "A"});
}

TEST_F(AnalysisTest, CycleOfThreeEnteredOnTheLeft)
{
    // The sides are set by hand: a cycle cannot enter every element on the left
    // by geometry alone. B and C share the smallest x; the higher one, C, starts.
    PageElement* a = Add("A", 300, 100);
    PageElement* b = Add("B", 0, 0);
    PageElement* c = Add("C", 0, 400);
    for (HyperConnection* connection : {Connect(b, {a}), Connect(c, {b}), Connect(a, {c})})
        connection->SetTargetConnectionDirection(CD::LEFT);
    auto result = Analyze();
    ASSERT_EQ(result.size(), 1u);
    // The walk visits A's sources (C) before its targets (B).
    ExpectAnalysis(*this, *result[0], {"A C B", false, false, SD::LeftToRight, SD::None, "C"});
}

TEST_F(AnalysisTest, TwoElementsJoinedBothWaysAreClassifiedByTheirCounts)
{
    PageElement* a = Add("A", 0, 0);
    PageElement* b = Add("B", 300, 0);
    HyperConnection* ab = Connect(b, {a});
    HyperConnection* ba = Connect(a, {b});
    ASSERT_EQ(ab->GetTargetConnectionDirection(), CD::LEFT);
    ASSERT_EQ(ba->GetTargetConnectionDirection(), CD::RIGHT);
    auto result = Analyze();
    ASSERT_EQ(result.size(), 1u);
    // The counts cancel: no direction has half of the connections.
    ExpectAnalysis(*this, *result[0], {"A B", false, false, SD::None, SD::None, "A"});
}

TEST_F(AnalysisTest, StraightConnectionsGiveNoDirection)
{
    // A cycle of overlapping elements: every connection is straight.
    PageElement* a = Add("A", 0, 0);
    PageElement* b = Add("B", 50, 50);
    PageElement* c = Add("C", -30, 40);
    Connect(b, {a});
    Connect(c, {b});
    Connect(a, {c});
    for (PageElement* e : {a, b, c})
        ASSERT_EQ(e->GetInConnections()[0]->GetTargetConnectionDirection(), CD::STRAIGHT);
    auto result = Analyze();
    ASSERT_EQ(result.size(), 1u);
    // Root: the smallest x (C).
    ExpectAnalysis(*this, *result[0], {"A C B", false, false, SD::None, SD::None, "C"});
    // Only straight ends (sorted by angle): the element A points to (B) before
    // the one pointing to it (C).
    EXPECT_EQ(Ordered(a, *result[0]), "B C");
}

TEST_F(AnalysisTest, ComponentsInTheOrderFound)
{
    PageElement* x1 = Add("X1", 0, 0);
    Add("Lone", 0, 600);
    PageElement* x2 = Add("X2", 300, 0);
    PageElement* y1 = Add("Y1", 0, -600);
    PageElement* y2 = Add("Y2", 300, -600);
    Connect(x2, {x1});
    Connect(y1, {y2}); // right to left
    auto result = Analyze();
    ASSERT_EQ(result.size(), 3u);
    ExpectAnalysis(*this, *result[0], {"X1 X2", true, true, SD::OutwardTree, SD::LeftToRight, "X1"});
    ExpectAnalysis(*this, *result[1], {"Lone", true, true, SD::OutwardTree, SD::LeftToRight, "Lone"});
    ExpectAnalysis(*this, *result[2], {"Y1 Y2", true, true, SD::OutwardTree, SD::RightToLeft, "Y2"});
}

TEST_F(AnalysisTest, NestedChildrenWithoutConnections)
{
    PageElement* parent = Add("P", 0, 0, 400, 400, LeftFolder());
    PageElement* c1 = Add("C1", 200, 100);
    PageElement* c2 = Add("C2", 50, 200);
    Nest(parent, {c1, c2});
    auto result = Analyze();
    ASSERT_EQ(result.size(), 1u);
    // Not a tree of either kind (three elements without connections), no
    // connections at all: left to right, then right to left, from the left top.
    ExpectAnalysis(*this, *result[0], {"P C1 C2", false, false, SD::LeftToRight, SD::RightToLeft, "P"});
}

TEST_F(AnalysisTest, NestingThroughThePageSort)
{
    // The page's sort finds the nesting; the component then spans the folder
    // and what lies in it, and nothing else.
    Add("P", 0, 0, 400, 400, LeftFolder());
    Add("Inside", 100, 100);
    Add("Outside", 1000, 0);
    page->SortPageElements();
    auto result = Analyze();
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(Names(result[0]->ComponentPageElements), "P Inside");
    EXPECT_EQ(Names(result[1]->ComponentPageElements), "Outside");
}

TEST_F(AnalysisTest, ConnectionAlongsideNestingIsNotATree)
{
    PageElement* parent = Add("P", 0, 0, 400, 400, LeftFolder());
    PageElement* child = Add("C", 100, 100);
    Nest(parent, {child});
    Connect(child, {parent});
    auto result = Analyze();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_FALSE(result[0]->IsInwardTree);
    EXPECT_FALSE(result[0]->IsOutwardTree);
}

// ---- Jump targets ----

TEST_F(AnalysisTest, JumpTargetIsNeitherSourceNorSinkNorRoot)
{
    // A chain A -> B -> C where C jumps back to A: A no longer counts as the
    // chain's source, so it is read as an inward tree into C.
    PageElement* a = Add("A", 0, 0);
    PageElement* b = Add("B", 300, 0);
    PageElement* c = Add("C", 600, 0);
    Connect(b, {a});
    Connect(c, {b});
    c->SetJumpElement(a);
    auto result = Analyze();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_TRUE(a->IsJumpedTo);
    EXPECT_FALSE(b->IsJumpedTo);
    ExpectAnalysis(*this, *result[0], {"A B C", true, false, SD::InwardTree, SD::LeftToRight, "C"});
}

TEST_F(AnalysisTest, JumpTargetNeverReplacesARootCandidate)
{
    // A cycle entered on the left whose leftmost element is jumped to: the next
    // one to the left starts.
    PageElement* a = Add("A", 300, 0);
    PageElement* b = Add("B", 0, 0);
    PageElement* c = Add("C", 100, 400);
    for (HyperConnection* connection : {Connect(b, {a}), Connect(c, {b}), Connect(a, {c})})
        connection->SetTargetConnectionDirection(CD::LEFT);
    a->SetJumpElement(b);
    auto result = Analyze();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(Root(*result[0]), "C");
}

TEST_F(AnalysisTest, FirstElementStaysACandidateEvenWhenJumpedTo)
{
    // Candidates start at the component's first element; a jumped-to first
    // element that no other element beats stays the root.
    PageElement* a = Add("A", 0, 0);
    PageElement* b = Add("B", 300, 0);
    PageElement* c = Add("C", 300, 400);
    for (HyperConnection* connection : {Connect(b, {a}), Connect(c, {b}), Connect(a, {c})})
        connection->SetTargetConnectionDirection(CD::LEFT);
    b->SetJumpElement(a);
    auto result = Analyze();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(Root(*result[0]), "A");
}

// ---- Neighbour order ----

TEST_F(AnalysisTest, NeighboursBySideTable)
{
    struct Case
    {
        const char* name;
        bool below;             // targets below the element (else to its right)
        bool forceNonTree;      // a second connection making the component a non-tree
        SD secondary;           // secondary direction set for a non-tree
        std::string expected;
    };
    const std::vector<Case> cases = {
        // Branches leave the right side: top first (BOTTOM), or bottom first
        // (TOP) in a non-tree flowing bottom to top.
        {"right side, tree", false, false, SD::None, "T600 T300 T0"},
        {"right side, non-tree, secondary BottomToTop", false, true, SD::BottomToTop, "T0 T300 T600"},
        {"right side, non-tree, other secondary", false, true, SD::TopToBottom, "T600 T300 T0"},
        // Branches leave the bottom side: left first (RIGHT), or right first
        // (LEFT) in a non-tree flowing right to left.
        {"bottom side, tree", true, false, SD::None, "T-150 T0 T150"},
        {"bottom side, non-tree, secondary RightToLeft", true, true, SD::RightToLeft, "T150 T0 T-150"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Book caseBook;
        Page* casePage = modeltest::AddPage(caseBook);
        names.clear();
        page = casePage;
        std::vector<PageElement*> targets;
        PageElement* e = nullptr;
        if (c.below)
        {
            // Wide enough that every target lies straight below it.
            e = Add("E", -200, 600, 500, 100);
            // Listed in a mixed order.
            for (double x : {150.0, -150.0, 0.0})
                targets.push_back(Add("T" + std::to_string(static_cast<int>(x)), x, 0));
        }
        else
        {
            e = Add("E", 0, 300);
            for (double y : {300.0, 0.0, 600.0})
                targets.push_back(Add("T" + std::to_string(static_cast<int>(y)), 400, y));
        }
        for (PageElement* t : targets)
            Connect(t, {e});
        auto result = StructuralAnalyzer().AnalyzePage(casePage);
        ASSERT_EQ(result.size(), 1u);
        StructuralAnalysis analysis = *result[0];
        if (c.forceNonTree)
        {
            analysis.IsInwardTree = false;
            analysis.IsOutwardTree = false;
            analysis.SecondaryStructuralDirection = c.secondary;
        }
        else
            ASSERT_TRUE(analysis.IsOutwardTree);
        EXPECT_EQ(Ordered(e, analysis), c.expected);
    }
}

TEST_F(AnalysisTest, NeighboursByAngleCounterClockwiseFromTheRight)
{
    PageElement* e = Add("E", 0, 0);
    // Added in a scrambled order; two on the same ray (0 degrees).
    const std::vector<std::pair<std::string, std::pair<double, double>>> around = {
        {"S", {0, -300}},   {"NW", {-300, 300}}, {"E1", {300, 0}},   {"SE", {300, -300}},
        {"N", {0, 300}},    {"W", {-300, 0}},    {"NE", {300, 300}}, {"SW", {-300, -300}},
        {"E2", {600, 0}},
    };
    for (const auto& [name, corner] : around)
        Connect(Add(name, corner.first, corner.second), {e});
    auto result = Analyze();
    ASSERT_EQ(result.size(), 1u);
    // Several sides in use: by angle; on one ray the farther first.
    EXPECT_EQ(Ordered(e, *result[0]), "E2 E1 NE N NW W SW S SE");
}

TEST_F(AnalysisTest, OrderHintsComeFirstThenPointedToBeforePointingFrom)
{
    PageElement* e = Add("E", 0, 300);
    PageElement* late = Add("Late", 400, 600);
    PageElement* soon = Add("Soon", 400, 0);
    PageElement* plainOut = Add("Out", 400, 300);
    PageElement* plainIn = Add("In", -400, 300);
    late->SetChangeOrderHint(2);
    soon->SetChangeOrderHint(-3);
    for (PageElement* t : {late, soon, plainOut})
        Connect(t, {e});
    Connect(e, {plainIn});
    auto result = Analyze();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(Ordered(e, *result[0]), "Soon Out In Late");
    // An out-of-range hint counts as the nearest end of the range.
    late->SetChangeOrderHint(-50);
    EXPECT_EQ(Ordered(e, *result[0]), "Late Soon Out In");
}

TEST_F(AnalysisTest, NestedParentThenChildrenThenConnections)
{
    PageElement* parent = Add("P", 0, 0, 500, 500, LeftFolder());
    PageElement* e = Add("E", 100, 100, 300, 300, LeftFolder());
    PageElement* inner = Add("Inner", 150, 150);
    PageElement* out = Add("Out", 800, 100);
    Nest(parent, {e});
    Nest(e, {inner});
    Connect(out, {e});
    auto result = Analyze();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(Ordered(e, *result[0]), "P Inner Out");
}

// ---- Nested children order ----

struct Child
{
    const char* name;
    double x, y, w, h;
};

std::string OrderChildren(AnalysisTest& test, SimpleElement& folder, const std::vector<Child>& children,
                          const std::vector<size_t>& listOrder)
{
    Book book;
    Page* page = modeltest::AddPage(book);
    test.page = page;
    test.names.clear();
    PageElement* parent = test.Add("P", -1000, -1000, 500, 500, folder);
    std::vector<PageElement*> made;
    for (const Child& c : children)
        made.push_back(test.Add(c.name, c.x, c.y, c.w, c.h));
    std::vector<PageElement*> nested;
    for (size_t i : listOrder)
        nested.push_back(made[i]);
    test.Nest(parent, nested);
    StructuralAnalysis analysis;
    const std::string ordered = test.Names(StructuralAnalyzer().GetOrderedNeighbors(parent, &analysis));
    // The element's own list is left as it was.
    EXPECT_EQ(parent->NestedChildren, nested);
    return ordered;
}

TEST_F(AnalysisTest, NestedChildrenByRowsThenColumns)
{
    struct Case
    {
        const char* name;
        bool leftFolder;
        std::vector<Child> children;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // Two rows of two; rows top first, within a row by columns.
        {"grid, left folder", true,
         {{"BL", 0, 0, 100, 100}, {"TR", 200, 200, 100, 100}, {"BR", 200, 0, 100, 100}, {"TL", 0, 200, 100, 100}},
         "TL TR BL BR"},
        {"grid, right folder", false,
         {{"BL", 0, 0, 100, 100}, {"TR", 200, 200, 100, 100}, {"BR", 200, 0, 100, 100}, {"TL", 0, 200, 100, 100}},
         "TR TL BR BL"},
        // Tops 40 apart, less than half the higher one's height (50): one row.
        {"within half a height, left folder", true, {{"Right", 300, 40, 100, 100}, {"Left", 0, 0, 100, 100}},
         "Left Right"},
        {"within half a height, right folder", false,
         {{"Narrow", 0, 40, 100, 100}, {"Wide", 0, 0, 350, 100}}, "Wide Narrow"},
        // Tops 60 apart: more than half: by tops.
        {"beyond half a height", true, {{"Right", 300, 60, 100, 100}, {"Left", 0, 0, 100, 100}}, "Right Left"},
        // Exactly half: still the same row.
        {"exactly half a height", true, {{"Right", 300, 50, 100, 100}, {"Left", 0, 0, 100, 100}}, "Left Right"},
        // Full ties keep the list's order.
        {"full tie", true, {{"First", 0, 0, 100, 100}, {"Second", 0, 0, 100, 100}}, "First Second"},
        // Ties on the column key within a row: the higher top first.
        {"column tie", true, {{"Low", 0, 0, 100, 100}, {"High", 0, 30, 100, 100}}, "High Low"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<size_t> order(c.children.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        EXPECT_EQ(OrderChildren(*this, c.leftFolder ? LeftFolder() : RightFolder(), c.children, order), c.expected);
    }
}

TEST_F(AnalysisTest, NestedChildrenOrderDoesNotDependOnTheListOrder)
{
    // A consistent layout and a layout where the pairwise rule contradicts
    // itself (A before B by tops, B before C and C before A by columns): every
    // order of the list gives one and the same result.
    const std::vector<Child> consistent = {
        {"A", 0, 300, 100, 100}, {"B", 200, 320, 100, 100}, {"C", 0, 0, 100, 100}, {"D", 200, 20, 100, 100}};
    const std::vector<Child> contradictory = {
        {"A", 0, 80, 50, 20},     // top 100, height 20, right edge 50
        {"B", 400, -12, 300, 100}, // top 88: more than 10 below A; right edge 700
        {"C", 100, -5, 200, 100},  // top 95: within 10 of A and within 50 of B; right edge 300
    };
    for (const auto* layout : {&consistent, &contradictory})
    {
        std::vector<size_t> order(layout->size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        const std::string first = OrderChildren(*this, RightFolder(), *layout, order);
        do
            EXPECT_EQ(OrderChildren(*this, RightFolder(), *layout, order), first);
        while (std::next_permutation(order.begin(), order.end()));
        if (layout == &consistent)
            EXPECT_EQ(first, "B A D C");
        else
            EXPECT_EQ(first, "A B C");
    }
}

TEST_F(AnalysisTest, TwoBuildsOfOnePageGiveTheSameResult)
{
    // The folder's list holds its children in an order other than the reading
    // order; ordering the neighbours must not change what the next analysis sees.
    PageElement* folder = Add("P", 0, 0, 500, 500, LeftFolder());
    PageElement* lower = Add("Lower", 50, 50);
    PageElement* upper = Add("Upper", 50, 300);
    PageElement* side = Add("Side", 800, 300);
    Nest(folder, {lower, upper});
    Connect(side, {upper});
    auto snapshot = [&]() {
        std::string text;
        StructuralAnalyzer analyzer;
        for (const auto& analysis : analyzer.AnalyzePage(page))
        {
            text += Names(analysis->ComponentPageElements) + " | root " + Root(*analysis) + "\n";
            for (PageElement* e : analysis->ComponentPageElements)
                text += names[e] + ": " + Names(analyzer.GetOrderedNeighbors(e, analysis.get())) + "\n";
        }
        return text;
    };
    const std::string first = snapshot();
    EXPECT_EQ(snapshot(), first);
    EXPECT_EQ(folder->NestedChildren, (std::vector<PageElement*>{lower, upper}));
    EXPECT_NE(first.find("P: Upper Lower"), std::string::npos) << first;
}

TEST_F(AnalysisTest, ClearMemoryEmptiesTheComponent)
{
    Add("A", 0, 0);
    auto result = Analyze();
    ASSERT_EQ(result.size(), 1u);
    result[0]->ClearMemory();
    EXPECT_TRUE(result[0]->ComponentPageElements.empty());
    EXPECT_EQ(page->PageElements.size(), 1u);
}
}
