// The editor's mouse through the engine: what is hovered, selection with Ctrl
// and Shift, moving, resizing by each edge at several zooms, Shift-connect
// with the branch limit, the pan tool and the selection notices.
#include "EngineTestSupport.h"

#include "BaseEngine/DragConnector.h"
#include "BaseEngine/UndoAction.h"
#include "ElementEngine/Element.h"
#include "ElementEngine/ElementGroup.h"

#include <algorithm>
#include <functional>

using enginetest::EngineTest;

namespace
{
// What a hover case expects to be reported. The checks compare each of the three pointers in the
// status with one value, so a case also proves that the other two stay null; NOTHING asks for
// three nulls.
enum class Hovered
{
    NOTHING,
    HANDLE,
    BRANCH,
    ELEMENT_UNDER,
};

struct HoverCase
{
    const char* Name;
    double X;
    double Y;
    Hovered Expected;
};
}

// The points are chosen so that things overlap, since only an overlap shows the order of
// preference: a handle wins over the element below it, and a branch over the element it crosses.
TEST_F(EngineTest, HoverPrefersHandlesThenBranchesThenElements)
{
    // A selected element with its handles; a second element lies under its
    // right handle; a connection runs over a third element.
    PageElement* selected = AddCounted(100, 100, 200, 100);
    PageElement* underHandle = AddCounted(selected->GetX() + selected->GetWidth() + 10, 120, 100, 100);
    PageElement* left = AddCounted(100, 500, 100, 100);
    PageElement* right = AddCounted(700, 500, 100, 100);
    // It spans x 400 to 500 and y 450 to 650, so the straight connection at y = 550 crosses it.
    // The branch case points at (450, 550); the element case points near its lower left corner,
    // (405, 453), well away from the line.
    PageElement* underBranch = AddCounted(400, 450, 100, 200);
    Connect({left}, right);
    selected->SetIsSelected(true);
    InteractionEngine::UpdateDragConnectors();
    const DragConnector& rightHandle = *InteractionEngine::GetDragConnectors()[0];
    ASSERT_TRUE(rightHandle.IsVisible());
    const double handleX = rightHandle.GetX() + 16;
    const double handleY = rightHandle.GetY() + 16;
    const double branchY = left->GetInConnections().empty() ? 550.0 : right->GetInConnections().front()->GetTargetConnectionPoint().second;

    const HoverCase cases[] = {
        {"empty canvas", 1000, 50, Hovered::NOTHING},
        {"handle over an element", handleX, handleY, Hovered::HANDLE},
        {"branch over an element", 450, branchY, Hovered::BRANCH},
        {"element alone", underBranch->GetX() + 5, underBranch->GetY() + 3, Hovered::ELEMENT_UNDER},
    };
    for (const HoverCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        HoverStatus status;
        InputState keys;
        InteractionEngine::GetHoverStatus(status, c.X, c.Y, keys);
        EXPECT_EQ(status.HoveredDragConnector != nullptr, c.Expected == Hovered::HANDLE);
        EXPECT_EQ(status.HoveredBranch != nullptr, c.Expected == Hovered::BRANCH);
        EXPECT_EQ(status.HoveredElement != nullptr, c.Expected == Hovered::ELEMENT_UNDER);
        EXPECT_EQ(underHandle->IsHovered(), false);
    }
    // With Shift no handle and no branch is reported: the element under them is.
    HoverStatus status;
    // The arguments of Keys are Ctrl, Shift and the held left button, in that order.
    InputState shift = Keys(false, true);
    InteractionEngine::GetHoverStatus(status, handleX, handleY, shift);
    EXPECT_EQ(status.HoveredDragConnector, nullptr);
    EXPECT_EQ(status.HoveredElement, underHandle);
}

// Click is a press and a release, and both can change the selection, so the rows give the result
// after the two. Without Ctrl the pressed element becomes the only one selected; Ctrl keeps what
// was selected, even over empty canvas, and Ctrl+Shift adds to it.
TEST_F(EngineTest, PressAndReleaseSelectWithTheCtrlAndShiftRules)
{
    struct Case
    {
        const char* Name;
        bool SelectBothFirst;
        bool PressOnA; // else on empty canvas
        InputState Keys;
        bool ExpectA;
        bool ExpectB;
    };
    const Case cases[] = {
        {"press on one of two selected", true, true, {}, true, false},
        {"Ctrl+press keeps both", true, true, Keys(true), true, true},
        {"press on empty canvas clears", true, false, {}, false, false},
        {"Ctrl+press on empty canvas keeps", true, false, Keys(true), true, true},
        {"press selects an unselected element", false, true, {}, true, false},
        {"Ctrl+Shift release adds the element", false, true, Keys(true, true), true, true},
        {"Shift release on a selected element selects only it", true, true, Keys(false, true), true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        InteractionEngine::Initialize(ViewWidth, ViewHeight);
        PageElement* a = AddCounted(100, 100);
        PageElement* b = AddCounted(500, 100);
        b->SetIsSelected(true);
        if (c.SelectBothFirst)
            a->SetIsSelected(true);
        Click(c.PressOnA ? 150 : 900, c.PressOnA ? 150 : 700, c.Keys);
        EXPECT_EQ(a->IsSelected(), c.ExpectA);
        EXPECT_EQ(b->IsSelected(), c.ExpectB);
        EXPECT_FALSE(InteractionEngine::GetIsMoving());
    }
}

// View pixels become page units by division by the zoom: the drag of (40, -20) moves a from (100,
// 100) to (180, 60) at zoom 0.5, to (140, 80) at 1 and to (120, 90) at 2.
TEST_F(EngineTest, DraggingMovesTheSelectionByTheMouseDeltaAtTheZoom)
{
    for (double zoom : {0.5, 1.0, 2.0})
    {
        SCOPED_TRACE(zoom);
        InteractionEngine::Initialize(ViewWidth, ViewHeight);
        InteractionEngine::SetZoom(zoom);
        PageElement* a = AddCounted(100, 100);
        PageElement* b = AddCounted(500, 100);
        a->SetIsSelected(true);
        // Ctrl+press on b adds it; both follow the drag.
        const auto [x0, y0] = View(550, 150);
        InteractionEngine::OnMouseMove(x0, y0, {});
        InteractionEngine::OnLeftMouseDown(x0, y0, Keys(true));
        InteractionEngine::OnMouseMove(x0 + 40, y0 - 20, Keys(true, false, true));
        EXPECT_EQ(InteractionEngine::GetInteractionCursor(), InteractionCursor::MOVE);
        InteractionEngine::OnLeftMouseUp(x0 + 40, y0 - 20, Keys(true));
        EXPECT_DOUBLE_EQ(a->GetX(), 100 + 40 / zoom);
        EXPECT_DOUBLE_EQ(a->GetY(), 100 - 20 / zoom);
        EXPECT_DOUBLE_EQ(b->GetX(), 500 + 40 / zoom);
        EXPECT_FALSE(InteractionEngine::GetIsMoving());
        EXPECT_TRUE(InteractionEngine::GetBook()->GetIsDirty());
    }
}

// The drag from (150, 150) to (350, 250) moves a to (300, 200). One Undo takes back the whole
// drag, not just the last mouse step.
TEST_F(EngineTest, UndoPutsAMovedElementBackWhereThePressFoundIt)
{
    PageElement* a = AddCounted(100, 100);
    Drag(150, 150, 350, 250);
    ASSERT_DOUBLE_EQ(a->GetX(), 300);
    InteractionEngine::Undo();
    EXPECT_DOUBLE_EQ(a->GetX(), 100);
    EXPECT_DOUBLE_EQ(a->GetY(), 100);
}

namespace
{
// The element turned into a folder of the standard library of the given
// size (null when the library has no folder).
PageElement* asFolder(PageElement* box, double width, double height)
{
    // The first folder in the library's first group is enough. The area is stored, so it is
    // computed again after the size; the nesting is not settled here, and the callers sort the
    // page once their other elements exist.
    for (const auto& shape : StandardElementLibrary::Instance().ElementGroups.front()->Elements)
        if (shape->IsFolder())
        {
            box->TheElement = shape.get();
            box->SetSize(width, height);
            box->ComputeArea();
            return box;
        }
    return nullptr;
}
}

// Moving a folder carries its children along, so the undo has to bring them back by the same
// distance. Here folder and child both go 200 right and 100 up.
TEST_F(EngineTest, UndoOfAFolderMoveBringsItsChildrenBack)
{
    PageElement* box = asFolder(AddCounted(100, 100), 400, 300);
    ASSERT_NE(box, nullptr);
    PageElement* child = AddCounted(150, 120, 80, 60);
    CurrentPage()->SortPageElements();
    ASSERT_EQ(child->NestedParent, box);

    const double childX = child->GetX();
    const double childY = child->GetY();
    // The press is at (400, 130), right of the child, which ends at x = 230, so the folder itself
    // is taken and not the child.
    Drag(box->GetX() + 300, box->GetY() + 30, box->GetX() + 500, box->GetY() + 130);
    ASSERT_DOUBLE_EQ(child->GetX(), childX + 200);
    InteractionEngine::Undo();
    EXPECT_DOUBLE_EQ(box->GetX(), 100);
    EXPECT_DOUBLE_EQ(child->GetX(), childX);
    EXPECT_DOUBLE_EQ(child->GetY(), childY);
}

// Team is dropped so that it takes over a note that belongs to Project. The undo must return Team
// and the member it carried, but not the note, although at that moment the note is Team's child.
// Moving Team's current children back by (590, 390) would put the note at (660, 460).
TEST_F(EngineTest, UndoOfAFolderDroppedOverAnotherFoldersElementLeavesThatElementWhereItWas)
{
    PageElement* project = asFolder(AddCounted(50, 50), 500, 300);
    PageElement* note = AddCounted(70, 70, 100, 60);
    PageElement* team = asFolder(AddCounted(650, 450), 250, 150);
    ASSERT_TRUE(project && team);
    PageElement* member = AddCounted(820, 470, 40, 40);
    CurrentPage()->SortPageElements();
    ASSERT_EQ(note->NestedParent, project);
    ASSERT_EQ(member->NestedParent, team);
    const double teamX = team->GetX(), teamY = team->GetY();
    const double memberX = member->GetX(), memberY = member->GetY();
    const double noteX = note->GetX(), noteY = note->GetY();

    // Team's body is dragged so that Team covers the note.
    const double pressX = team->GetX() + 30, pressY = team->GetY() + 20;
    // The press at (680, 470) misses the member, which starts at x = 820. Team goes from (650,
    // 450) to (60, 60) and then covers the note at (70, 70), as does the larger Project around it;
    // the smaller folder becomes the parent.
    Drag(pressX, pressY, pressX - 590, pressY - 390);
    ASSERT_DOUBLE_EQ(team->GetX(), teamX - 590);
    ASSERT_EQ(note->NestedParent, team);

    InteractionEngine::Undo();
    EXPECT_DOUBLE_EQ(team->GetX(), teamX);
    EXPECT_DOUBLE_EQ(team->GetY(), teamY);
    EXPECT_DOUBLE_EQ(member->GetX(), memberX);
    EXPECT_DOUBLE_EQ(member->GetY(), memberY);
    EXPECT_DOUBLE_EQ(note->GetX(), noteX);
    EXPECT_DOUBLE_EQ(note->GetY(), noteY);
    // Positions alone are not enough: the nesting has to be worked out again after the undo, so
    // that a later move of Project takes the note along.
    EXPECT_EQ(note->NestedParent, project);
}

TEST_F(EngineTest, ArrowKeysMoveTheSelectionByPageUnits)
{
    PageElement* a = AddCounted(100, 100);
    PageElement* b = AddCounted(500, 100);
    a->SetIsSelected(true);
    InteractionEngine::MoveSelected(-5, 0);
    InteractionEngine::MoveSelected(0, 5);
    EXPECT_DOUBLE_EQ(a->GetX(), 95);
    EXPECT_DOUBLE_EQ(a->GetY(), 105);
    EXPECT_DOUBLE_EQ(b->GetX(), 500);
}

// The zone is measured in view pixels and so changes size on the page: 12 pixels are 24 page units
// at zoom 0.5 and 6 at zoom 2. It reaches to both sides of the edge, and its outer limit is not
// part of it.
TEST_F(EngineTest, EdgeZonesAreTwelveViewPixelsAtEveryZoomAndResizeKeepsTheOppositeEdge)
{
    // OutX and OutY are factors of -1, 0 or 1. One formula then serves the four edges: the
    // coordinate with factor 0 is left alone.
    struct Edge
    {
        InteractionCursor Cursor;
        // The point on the edge's middle, and the outward direction.
        double OutX;
        double OutY;
    };
    const Edge edges[] = {
        {InteractionCursor::RESIZE_LEFT, -1, 0},
        {InteractionCursor::RESIZE_RIGHT, 1, 0},
        {InteractionCursor::RESIZE_BOTTOM, 0, -1},
        {InteractionCursor::RESIZE_TOP, 0, 1},
    };
    for (double zoom : {0.5, 1.0, 2.0})
        for (const Edge& edge : edges)
        {
            SCOPED_TRACE(::testing::Message() << "zoom " << zoom << " cursor " << static_cast<int>(edge.Cursor));
            InteractionEngine::Initialize(ViewWidth, ViewHeight);
            InteractionEngine::SetZoom(zoom);
            InteractionEngine::ChangeOrigin(0, 0);
            PageElement* a = AddCounted(100, 100, 200, 150);
            a->SetIsSelected(true);
            const double x = a->GetX(), y = a->GetY(), w = a->GetWidth(), h = a->GetHeight();
            // A quarter along the edge: off the handle in the edge's middle,
            // which would hide the zone.
            const double midX = edge.OutX < 0 ? x : edge.OutX > 0 ? x + w : x + w / 4;
            const double midY = edge.OutY < 0 ? y : edge.OutY > 0 ? y + h : y + h / 4;
            const double m = 12.0 / zoom;

            // Exactly 12 view pixels out: no zone; on the line and just inside: the zone.
            MoveTo(midX + edge.OutX * m, midY + edge.OutY * m);
            EXPECT_EQ(InteractionEngine::GetInteractionCursor(), InteractionCursor::NORMAL);
            MoveTo(midX, midY);
            EXPECT_EQ(InteractionEngine::GetInteractionCursor(), edge.Cursor);
            // Half a view pixel within the limit, 11.5 pixels from the edge, first outside the
            // element and then inside it.
            MoveTo(midX + edge.OutX * (m - 0.5 / zoom), midY + edge.OutY * (m - 0.5 / zoom));
            EXPECT_EQ(InteractionEngine::GetInteractionCursor(), edge.Cursor);
            MoveTo(midX - edge.OutX * (m - 0.5 / zoom), midY - edge.OutY * (m - 0.5 / zoom));
            EXPECT_EQ(InteractionEngine::GetInteractionCursor(), edge.Cursor);

            // Pull the edge 20 view pixels outwards.
            const auto [vx, vy] = View(midX, midY);
            InteractionEngine::OnMouseMove(vx, vy, {});
            InteractionEngine::OnLeftMouseDown(vx, vy, {});
            ASSERT_TRUE(InteractionEngine::GetIsResizing());
            InteractionEngine::OnMouseMove(vx + 20 * edge.OutX, vy + 20 * edge.OutY, Keys(false, false, true));
            InteractionEngine::OnLeftMouseUp(vx + 20 * edge.OutX, vy + 20 * edge.OutY, {});
            EXPECT_FALSE(InteractionEngine::GetIsResizing());
            // 20 view pixels are 40, 20 and 10 page units at the three zooms. The factors make the
            // size across the pull grow by 0, so a width of 200 becomes 240 at zoom 0.5 when a
            // side edge is pulled, and stays 200 for top and bottom.
            const double grow = 20 / zoom;
            EXPECT_NEAR(a->GetWidth(), w + grow * std::abs(edge.OutX), 1e-9);
            EXPECT_NEAR(a->GetHeight(), h + grow * std::abs(edge.OutY), 1e-9);
            // The opposite edges stay.
            EXPECT_NEAR(edge.OutX < 0 ? a->GetX() + a->GetWidth() : a->GetX(), edge.OutX < 0 ? x + w : x, 1e-9);
            EXPECT_NEAR(edge.OutY < 0 ? a->GetY() + a->GetHeight() : a->GetY(), edge.OutY < 0 ? y + h : y, 1e-9);
            EXPECT_TRUE(a->IsSelected());
        }
}

// The left edge is pulled far beyond the right one. The width stops at some minimum above 0, and x
// must then come from that width, not from the mouse: it is the right edge less the width, or the
// element would be pushed to the right.
TEST_F(EngineTest, ResizingFromTheLeftPastTheMinimumKeepsTheRightEdge)
{
    PageElement* a = AddCounted(100, 100, 200, 150);
    a->SetIsSelected(true);
    const double right = a->GetX() + a->GetWidth();
    const auto [vx, vy] = View(a->GetX(), a->GetY() + 75);
    InteractionEngine::OnMouseMove(vx, vy, {});
    InteractionEngine::OnLeftMouseDown(vx, vy, {});
    InteractionEngine::OnMouseMove(vx + 5000, vy, Keys(false, false, true));
    InteractionEngine::OnLeftMouseUp(vx + 5000, vy, {});
    EXPECT_GT(a->GetWidth(), 0);
    EXPECT_NEAR(a->GetX() + a->GetWidth(), right, 1e-9);
}

// However a resize ends (the release, or Ctrl or Shift changing during the
// drag, reported as the main window reports them), the element ends as a
// plain release leaves it: its area, its place in the page's order and its
// connection follow the new size, and it stays selected.
TEST_F(EngineTest, AResizeEndsWithAllItsStepsHoweverItEnds)
{
    // One way for the drag to end. Each End function finishes with OnLeftMouseUp, which may then
    // come after a key report has already ended the resize; the result has to be the same.
    struct Ending
    {
        const char* Name;
        // Where along the edge the drag runs, from its bottom (the connection leaves from the middle).
        double AlongEdge;
        // At the view point the drag has reached, with the button still held.
        std::function<void(double x, double y)> End;
    };
    const Ending endings[] = {
        {"released", 0.25, [](double x, double y) { InteractionEngine::OnLeftMouseUp(x, y, {}); }},
        {"released where the resize routes the connection", 0.5,
         [](double x, double y) { InteractionEngine::OnLeftMouseUp(x, y, {}); }},
        {"Ctrl tapped, then released", 0.25,
         [](double x, double y) {
             // These reports carry no held button although it is still down, so the engine may
             // take the drag as over before the release arrives.
             InteractionEngine::SimulateMouseMove(Keys(true));
             InteractionEngine::SimulateMouseMove(Keys());
             InteractionEngine::OnLeftMouseUp(x, y, {});
         }},
        {"released with Ctrl held", 0.25,
         [](double x, double y) {
             InteractionEngine::SimulateMouseMove(Keys(true));
             InteractionEngine::OnLeftMouseUp(x, y, Keys(true));
         }},
        {"Shift pressed and let go, then released", 0.25,
         [](double x, double y) {
             InteractionEngine::SimulateMouseMove(Keys(false, true, true));
             InteractionEngine::SimulateMouseMove(Keys());
             InteractionEngine::OnLeftMouseUp(x, y, {});
         }},
        {"released with Shift held", 0.25,
         [](double x, double y) {
             // Elsewhere a release with Shift selects or connects. At the end of a resize it has
             // to finish the resize and leave the element selected.
             InteractionEngine::SimulateMouseMove(Keys(false, true, true));
             InteractionEngine::OnLeftMouseUp(x, y, Keys(false, true));
         }},
    };
    for (const Ending& ending : endings)
    {
        SCOPED_TRACE(ending.Name);
        InteractionEngine::Initialize(ViewWidth, ViewHeight);
        // The areas decide the order: 10000 for this element against 14400 for the larger one, and
        // 180 * 100 = 18000 after the resize, so the two have to change places on the page.
        PageElement* resized = AddCounted(100, 100, 100, 100);
        PageElement* target = AddCounted(600, 100, 100, 100);
        // Larger than the element before the resize, smaller after it.
        PageElement* larger = AddCounted(100, 400, 120, 120);
        HyperConnection* connection = Connect({resized}, target);
        resized->SetIsSelected(true);

        // The right edge pulled 80 to the right; the release comes just inside the new edge.
        const auto [vx, vy] = View(200, 100 + 100 * ending.AlongEdge);
        InteractionEngine::OnMouseMove(vx, vy, {});
        InteractionEngine::OnLeftMouseDown(vx, vy, {});
        ASSERT_TRUE(InteractionEngine::GetIsResizing());
        InteractionEngine::OnMouseMove(vx + 80, vy, Keys(false, false, true));
        // The release comes at x = 278, while the last move was at 280. The width is expected to
        // be 180, so the size follows the last move and not the release point.
        ending.End(vx + 78, vy);

        EXPECT_FALSE(InteractionEngine::GetIsResizing());
        EXPECT_DOUBLE_EQ(resized->GetWidth(), 180);
        EXPECT_DOUBLE_EQ(resized->GetArea(), 180 * 100);
        const auto& order = CurrentPage()->PageElements;
        auto indexOf = [&order](const PageElement* element) {
            return std::find_if(order.begin(), order.end(), [element](const auto& e) { return e.get() == element; }) -
                   order.begin();
        };
        EXPECT_LT(indexOf(resized), indexOf(larger)) << "the larger area is drawn first";
        // If the route were not renewed after the resize, it would still start at the old edge, x
        // = 200.
        EXPECT_DOUBLE_EQ(connection->Branches.front()->GetSourceConnectionPoint().first, 280)
            << "the connection leaves from the new right edge";
        EXPECT_TRUE(resized->IsSelected());
        // At half the edge the release at (278, 150) is right beside the start of the connection
        // at (280, 150), so it could be taken for a click on the branch.
        EXPECT_EQ(CurrentPage()->GetSelectedBranch(), nullptr);
    }
}

// Three selected sources add three branches at once, and the limit is checked for the sum: 4998 +
// 3 = 5001 is refused as a whole, 4997 + 3 = 5000 is allowed. The notice about 4000 comes when the
// count passes it, 3998 to 4001, and not again for 4997 to 5000.
TEST_F(EngineTest, ShiftReleaseConnectsTheSelectionWithinTheBranchLimit)
{
    struct Case
    {
        const char* Name;
        int BranchesBefore;
        bool AlreadyConnected;
        int ExpectedBranches;
        std::vector<std::string> ExpectedCaptions;
    };
    const Case cases[] = {
        {"plain", 0, false, 3, {}},
        {"refused above 5000", 4998, false, 4998, {"More than 5000"}},
        {"exactly 5000 is allowed", 4997, false, 5000, {}},
        {"passing 4000 is told once", 3998, false, 4001, {"Attention"}},
        {"already connected", 0, true, 1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        InteractionEngine::Initialize(ViewWidth, ViewHeight);
        Boxes.clear();
        PageElement* a = AddCounted(100, 100);
        PageElement* b = AddCounted(100, 300);
        PageElement* d = AddCounted(100, 500);
        PageElement* target = AddCounted(600, 300);
        // Only the book's counter is raised, so the limit can be tested without creating thousands
        // of branches.
        InteractionEngine::GetBook()->AddToAllBranchesCount(c.BranchesBefore);
        if (c.AlreadyConnected)
        {
            // The existing connection runs the other way, from the target to a. It still counts as
            // connected, so no second one is made and the count stays 1.
            Connect({target}, a);
            b->SetIsSelected(false);
        }
        a->SetIsSelected(true);
        if (!c.AlreadyConnected)
        {
            b->SetIsSelected(true);
            d->SetIsSelected(true);
        }
        MoveTo(650, 350, Keys(false, true));
        EXPECT_EQ(InteractionEngine::GetInteractionCursor(), InteractionCursor::CONNECT);
        Click(650, 350, Keys(false, true));
        EXPECT_EQ(Branches(), c.ExpectedBranches);
        EXPECT_EQ(Captions(), c.ExpectedCaptions);
        EXPECT_TRUE(Selected().empty());
        // The target gets no incoming connection in two cases: the count did not change because of
        // the limit, or the two were already connected, where the connection comes in at a.
        EXPECT_EQ(target->GetInConnections().empty(), c.ExpectedBranches == c.BranchesBefore || c.AlreadyConnected);
    }
}

// The page follows the mouse, so the origin goes the other way, divided by the zoom: a mouse step
// of (40, -20) at zoom 2 changes it by (-20, 10).
TEST_F(EngineTest, ThePanToolScrollsThePageWithTheMouse)
{
    InteractionEngine::SetInteractionTool(InteractionTool::PAN_AND_ZOOM);
    InteractionEngine::SetZoom(2.0);
    const double originX = InteractionEngine::GetOriginX();
    const double originY = InteractionEngine::GetOriginY();
    InteractionEngine::OnMouseMove(100, 100, {});
    InteractionEngine::OnMouseMove(140, 80, Keys(false, false, true));
    EXPECT_DOUBLE_EQ(InteractionEngine::GetOriginX(), originX - 20);
    EXPECT_DOUBLE_EQ(InteractionEngine::GetOriginY(), originY + 10);
}

// The counter is checked after the press, before a frame has been drawn, so a notice sent only
// from Render would fail here. The later click on empty canvas clears the selection and adds
// exactly one more, for press and release together.
TEST_F(EngineTest, TheSelectionNoticeIsSentWhenTheSelectionChangesNotLater)
{
    PageElement* a = AddCounted(100, 100);
    Press(150, 150);
    EXPECT_EQ(SelectionNotices, 1);
    // A frame consumes the page's flag; the notice was already sent.
    InteractionEngine::Render();
    Release(150, 150);
    EXPECT_EQ(SelectionNotices, 1);
    Click(900, 700);
    EXPECT_EQ(SelectionNotices, 2);
    EXPECT_FALSE(a->IsSelected());
}

// What the panel last showed (at a notice, or when it opened a text for
// editing) is the selection there is after every operation, whichever
// operation changed it and however.
TEST_F(EngineTest, ThePanelShowsTheSelectionAfterEveryChange)
{
    struct Scene
    {
        Page* First;
        Page* Second;
        PageElement* A;
        PageElement* B;
        double BranchY;
    };
    using Step = std::function<void(Scene&)>;
    // Takes a pointer to a member and not to an element, because the table of cases is built
    // before the elements exist; the step looks the element up in the scene when it runs and
    // clicks its centre.
    auto clickOn = [](PageElement* Scene::*element, InputState keys = {}) {
        return [element, keys](Scene& scene) {
            PageElement* e = scene.*element;
            Click(e->GetX() + e->GetWidth() / 2, e->GetY() + e->GetHeight() / 2, keys);
        };
    };
    auto tool = [](InteractionTool tool) { return [tool](Scene&) { InteractionEngine::SetInteractionTool(tool); }; };
    // x = 450 lies between A, which ends at 200, and B, which starts at 700, so only the
    // connection is there.
    const Step clickBranch = [](Scene& scene) { Click(450, scene.BranchY); };
    const Step clickNothing = [](Scene&) { Click(900, 50); };
    struct Case
    {
        const char* Name;
        std::vector<Step> Steps;
    };
    const Case cases[] = {
        {"free add and connect: click, Shift+click, click, Shift+click",
         {tool(InteractionTool::FREE_ADD_AND_CONNECT), clickOn(&Scene::A), clickOn(&Scene::B, Keys(false, true)),
          clickOn(&Scene::A), clickOn(&Scene::B, Keys(false, true))}},
        {"hierarchical add and connect: click, Shift+click, click, Shift+click",
         {tool(InteractionTool::HIERARCHICAL_ADD_AND_CONNECT), clickOn(&Scene::A),
          clickOn(&Scene::B, Keys(false, true)), clickOn(&Scene::A), clickOn(&Scene::B, Keys(false, true))}},
        {"another page and back",
         {clickOn(&Scene::A), [](Scene& scene) { InteractionEngine::SetPage(scene.Second); },
          [](Scene& scene) { InteractionEngine::SetPage(scene.First); }}},
        {"another document", {clickOn(&Scene::A), [](Scene&) { InteractionEngine::SetBook(MakeBook(1)); }}},
        {"another tool with a branch selected", {clickBranch, tool(InteractionTool::FREE_ADD_AND_CONNECT)}},
        {"Ctrl+click, then a click on nothing",
         {clickOn(&Scene::A), clickOn(&Scene::B, Keys(true)), clickNothing}},
        {"a branch, then an element", {clickBranch, clickOn(&Scene::A)}},
        {"paste", {clickOn(&Scene::A), [](Scene&) { InteractionEngine::Copy(); }, [](Scene&) { InteractionEngine::Paste(); }}},
        {"delete", {clickOn(&Scene::A), [](Scene&) { InteractionEngine::DeleteSelected(); }}},
    };
    for (const Case& c : cases)
    {
        InteractionEngine::Initialize(ViewWidth, ViewHeight);
        PrimaryWindow::SetNoSHiftHint(true);
        Scene scene;
        scene.First = CurrentPage();
        scene.Second = InteractionEngine::GetBook()->AddPage(std::make_unique<Page>(InteractionEngine::GetBook()));
        scene.A = AddCounted(100, 500, 100, 100, "A");
        scene.B = AddCounted(700, 500, 100, 100, "B");
        scene.BranchY = Connect({scene.A}, scene.B)->GetTargetConnectionPoint().second;

        // Plays the panel: it holds what the last hook call saw and is not touched otherwise. If
        // an operation changes the selection without calling a hook, this copy is out of date and
        // the comparison after the step fails.
        struct Shown
        {
            Page* ThePage = nullptr;
            std::vector<PageElement*> Elements;
            HyperConnectionBranch* Branch = nullptr;
        } shown;
        auto show = [&shown] {
            shown.ThePage = CurrentPage();
            shown.Elements = shown.ThePage ? shown.ThePage->GetSelectedPageElements() : std::vector<PageElement*>();
            shown.Branch = shown.ThePage ? shown.ThePage->GetSelectedBranch() : nullptr;
        };
        show();
        InterfaceHooks::OnSelectedChanged = show;
        InterfaceHooks::SelectAndFocusText = show;
        // The check runs after each step, not just at the end; otherwise a later notice could
        // cover up one that was missing.
        for (std::size_t i = 0; i < c.Steps.size(); ++i)
        {
            SCOPED_TRACE(::testing::Message() << c.Name << ", step " << i + 1);
            c.Steps[i](scene);
            Page* page = CurrentPage();
            EXPECT_EQ(shown.ThePage, page);
            EXPECT_EQ(shown.Elements, page ? page->GetSelectedPageElements() : std::vector<PageElement*>());
            EXPECT_EQ(shown.Branch, page ? page->GetSelectedBranch() : nullptr);
        }
    }
}

// A selected branch and selected elements exclude each other. Ctrl, which keeps the selection when
// an element or the empty canvas is clicked, does not keep it here.
TEST_F(EngineTest, ClickingABranchSelectsItAndDeselectsTheElements)
{
    PageElement* a = AddCounted(100, 500, 100, 100);
    PageElement* b = AddCounted(700, 500, 100, 100);
    HyperConnection* connection = Connect({a}, b);
    a->SetIsSelected(true);
    const double y = connection->GetTargetConnectionPoint().second;
    Click(450, y, Keys(true));
    EXPECT_EQ(CurrentPage()->GetSelectedBranch(), connection->Branches.front().get());
    EXPECT_TRUE(Selected().empty());
    Click(900, 50);
    EXPECT_EQ(CurrentPage()->GetSelectedBranch(), nullptr);
}

namespace
{
// Start and GoOn are split so that the test can call CancelDrags between them, while the drag is
// still running.
struct CalledOffDrag
{
    const char* Name;
    // Starts the drag on the page of elements a (100, 100) and b (600, 300).
    std::function<void(PageElement* a, PageElement* b)> Start;
    // Goes on after the drag was called off: moves with the button held, the release.
    std::function<void()> GoOn;
};
} // namespace

// A drag called off (a window took the mouse while the button was held)
// adds, moves and connects nothing afterwards, whatever the held button and
// its release do; the next press works as usual.
TEST_F(EngineTest, ADragCalledOffAddsMovesAndConnectsNothingAfterwards)
{
    // After the drag is called off the engine still gets a move that reports a held button, so
    // that flag alone must not start the drag again.
    const auto heldMoveAndRelease = [] {
        MoveTo(400, 500, Keys(false, false, true));
        Release(400, 500);
    };
    // Declared before the table because the palette entry refers to it; it gets its value in each
    // round after Initialize, before Start runs.
    Element* shape = nullptr;
    const CalledOffDrag drags[] = {
        {"a palette tile",
         [&shape](PageElement*, PageElement*) {
             InterfaceHooks::GetDragAndDropElement = [&shape] { return shape; };
             InteractionEngine::SetIsDraggingElementButton(true);
             MoveTo(300, 500);
         },
         [] { Release(400, 500); }},
        {"a move of the selection", [](PageElement*, PageElement*) { Press(150, 150); }, heldMoveAndRelease},
        {"a resize",
         [](PageElement* a, PageElement*) {
             a->SetIsSelected(true);
             MoveTo(299, 150);
             Press(299, 150);
             ASSERT_TRUE(InteractionEngine::GetIsResizing());
         },
         heldMoveAndRelease},
        {"a connection pulled from a handle",
         [](PageElement* a, PageElement*) {
             a->SetIsSelected(true);
             InteractionEngine::UpdateDragConnectors();
             const DragConnector& handle = *InteractionEngine::GetDragConnectors()[0];
             Press(handle.GetX() + handle.GetWidth() / 2, handle.GetY() + handle.GetHeight() / 2);
             MoveTo(650, 350, Keys(false, false, true));
         },
         [] {
             MoveTo(650, 350, Keys(false, false, true));
             Release(650, 350);
         }},
        {"a Shift release that would connect the selection",
         [](PageElement* a, PageElement*) {
             a->SetIsSelected(true);
             Press(650, 350, Keys(false, true));
         },
         [] { Release(650, 350, Keys(false, true)); }},
    };
    for (const CalledOffDrag& drag : drags)
    {
        SCOPED_TRACE(drag.Name);
        InteractionEngine::Initialize(ViewWidth, ViewHeight);
        shape = StandardElementLibrary::Instance().GetElementByName("Square");
        PageElement* a = AddCounted(100, 100);
        PageElement* b = AddCounted(600, 300);
        int hidden = 0;
        InterfaceHooks::HideDragAndDropElementButton = [&hidden] { ++hidden; };
        drag.Start(a, b);
        // Taken after Start, so that only what happens from CancelDrags on is compared.
        const std::vector<double> placesBefore = {a->GetX(), a->GetY(), a->GetWidth(), a->GetHeight(),
                                                  b->GetX(), b->GetY(), b->GetWidth(), b->GetHeight()};

        InteractionEngine::CancelDrags();
        EXPECT_FALSE(InteractionEngine::GetIsDraggingElementButton());
        // The hook is expected in all cases, also when the drag had nothing to do with the
        // palette.
        EXPECT_GE(hidden, 1) << "the floating tile is still shown";
        EXPECT_FALSE(InteractionEngine::GetIsMoving());
        EXPECT_FALSE(InteractionEngine::GetIsResizing());
        EXPECT_FALSE(InteractionEngine::GetIsPreviewConnectionVisible());
        drag.GoOn();

        EXPECT_EQ(CurrentPage()->PageElements.size(), 2u) << "an element was added";
        EXPECT_EQ(Branches(), 0) << "a connection was made";
        EXPECT_EQ((std::vector<double>{a->GetX(), a->GetY(), a->GetWidth(), a->GetHeight(), b->GetX(), b->GetY(),
                                       b->GetWidth(), b->GetHeight()}),
                  placesBefore)
            << "an element was moved or resized";

        // The next press and drag move as usual.
        b->SetIsSelected(false);
        Drag(150, 150, 200, 150);
        EXPECT_DOUBLE_EQ(a->GetX(), placesBefore[0] + 50);
        // The hooks refer to the local variables shape and hidden; hidden ends with each round, so
        // they are cleared before it does.
        InterfaceHooks::GetDragAndDropElement = nullptr;
        InterfaceHooks::HideDragAndDropElementButton = nullptr;
    }
}
