// The editor's mouse: what lies under the mouse, the cursor kind, selection
// by press and release, moving and resizing the selection, pulling a
// connection from a drag handle, the pan tool, and the dispatch of releases.
#include "InteractionEngine/InteractionEngine.h"
#include "InteractionEngine/InterfaceHooks.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/DragConnector.h"
#include "BaseEngine/GeometryToolbox.h"
#include "BaseEngine/HyperConnection.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/UndoAction.h"
#include "ElementEngine/Element.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

namespace
{
// A press or a Shift move treats both tools alike, so they are tested together here; only their
// releases run separate flows.
bool isAddAndConnectTool(InteractionTool tool)
{
    return tool == InteractionTool::FREE_ADD_AND_CONNECT || tool == InteractionTool::HIERARCHICAL_ADD_AND_CONNECT;
}

// OnLeftMouseDown asks this of the cursor left by the last move, so a resize starts on the side
// the user was shown.
bool isResizeCursor(InteractionCursor cursor)
{
    return cursor == InteractionCursor::RESIZE_LEFT || cursor == InteractionCursor::RESIZE_RIGHT ||
           cursor == InteractionCursor::RESIZE_TOP || cursor == InteractionCursor::RESIZE_BOTTOM;
}

// The resize zone of the element's box that (px, py) lies in, or NORMAL.
// Strict comparisons: exactly m away is outside.
InteractionCursor edgeZoneAt(const PageElement& element, double px, double py, double m)
{
    const double x = element.GetX();
    const double y = element.GetY();
    const double w = element.GetWidth();
    const double h = element.GetHeight();
    // The box's sides themselves count as outside. For a box at (0, 0) sized 100 by 100 with m =
    // 5, the point (-2, -2) is beside neither way and gives NORMAL, while (2, 2) lies in both the
    // left and bottom zones.
    const bool besideVertically = y < py && py < y + h;
    const bool besideHorizontally = x < px && px < x + w;
    // The order of the tests decides overlaps: at the corners left and right win over bottom and
    // top, and on an element narrower than 2 * m left wins over right.
    if (x - m < px && px < x + m && besideVertically)
        return InteractionCursor::RESIZE_LEFT;
    if (x + w - m < px && px < x + w + m && besideVertically)
        return InteractionCursor::RESIZE_RIGHT;
    // The page's y grows upward, so the element's y is its bottom side and y + h its top.
    if (y - m < py && py < y + m && besideHorizontally)
        return InteractionCursor::RESIZE_BOTTOM;
    if (y + h - m < py && py < y + h + m && besideHorizontally)
        return InteractionCursor::RESIZE_TOP;
    return InteractionCursor::NORMAL;
}
}

namespace
{
// A point farther than this from a branch's box is not close to it (a branch
// counts as hovered within 20 page units of its path).
constexpr double kBranchBoxMargin = 21.0;

// Cheap test before the exact one: the point lies in the box of the
// branch's path (source point, corners, branching and target points) widened
// by the margin.
bool mayBeCloseToBranch(const HyperConnectionBranch& branch, double x, double y)
{
    // The box starts as the source point alone and only grows, so it is never empty, even for a
    // branch without corners or connection.
    const auto [sx, sy] = branch.GetSourceConnectionPoint();
    double left = sx, right = sx, bottom = sy, top = sy;
    auto include = [&](double px, double py) {
        left = std::min(left, px);
        right = std::max(right, px);
        bottom = std::min(bottom, py);
        top = std::max(top, py);
    };
    const std::vector<double>& corners = branch.GetMidPoints();
    // The corners are a flat list x, y, x, y. Testing i + 1 < size handles an empty list without
    // unsigned underflow and passes over an unpaired last value: five numbers give two points.
    for (std::size_t i = 0; i + 1 < corners.size(); i += 2)
        include(corners[i], corners[i + 1]);
    if (const HyperConnection* connection = branch.Connection)
    {
        include(connection->GetBranchingPoint().first, connection->GetBranchingPoint().second);
        include(connection->GetTargetConnectionPoint().first, connection->GetTargetConnectionPoint().second);
    }
    // The margin is one unit more than the hover distance, so the bounds may be inclusive and
    // rounding cannot drop a point the exact test would accept. A path spanning x from 0 to 100 is
    // tested further for x from -21 to 121.
    return x >= left - kBranchBoxMargin && x <= right + kBranchBoxMargin && y >= bottom - kBranchBoxMargin &&
           y <= top + kBranchBoxMargin;
}
}

// ---- Hover ----

void InteractionEngine::GetHoverStatus(HoverStatus& hoverStatus, double x, double y, InputState& inputState)
{
    // Takes page coordinates, not view coordinates. Besides filling hoverStatus it writes the
    // hovered marks of the handles, the page's branch and the elements, so calling it changes what
    // later calls read. A hovered handle hides branches and elements, and a hovered branch hides
    // elements.
    InteractionEngineState& s = state();
    Page* page = s.page_;
    const bool movingOrResizing = s.isMoving_ || s.isResizing_;

    // 1. Drag handles.
    if (s.interactionTool_ == InteractionTool::DEFAULT && !inputState.IsShiftKeyPressed && !movingOrResizing)
    {
        UpdateDragConnectors();
        for (auto& dragConnector : s.dragConnectors_)
        {
            if (!dragConnector->IsVisible())
                continue;
            // A selected handle is reported wherever the mouse is. That is how a pull keeps its
            // handle after the mouse has left it.
            if (dragConnector->IsSelected())
                hoverStatus.SelectedDragConnector = dragConnector.get();
            // The first visible handle under the mouse wins; the later ones fall to the else and
            // lose their mark.
            if (!hoverStatus.HoveredDragConnector &&
                GeometryToolbox::IsPointInPolygon(x, y, dragConnector->GetMovedPolygon()))
            {
                dragConnector->SetIsHovered(true);
                hoverStatus.HoveredDragConnector = dragConnector.get();
            }
            else
            {
                dragConnector->SetIsHovered(false);
            }
        }
    }
    if (!page)
        return;

    // 2. Branches: the last close one in page order wins.
    if (!inputState.IsShiftKeyPressed)
    {
        // During a move or resize, or over a handle, this stays null and is still stored below,
        // which clears an earlier hover. With Shift held the block is skipped and the page keeps
        // the branch it had.
        HyperConnectionBranch* hovered = nullptr;
        if (!movingOrResizing && !hoverStatus.HoveredDragConnector)
            for (const auto& element : page->PageElements)
                for (const HyperConnection* connection : element->GetInConnections())
                {
                    // The preview is passed over, so the connection being pulled cannot be hovered
                    // itself and block the element under the mouse.
                    if (!connection || connection->IsPreview)
                        continue;
                    for (const auto& branch : connection->Branches)
                        if (mayBeCloseToBranch(*branch, x, y) && branch->IsPointCloseToBranch(x, y))
                            hovered = branch.get();
                }
        page->SetHoveredBranch(hovered);
        hoverStatus.HoveredBranch = hovered;
    }

    // 3. Elements, topmost first.
    page->GetSelectedPageElements();
    PageElement* hoveredElement = nullptr;
    const bool blocked = hoverStatus.HoveredBranch || hoverStatus.HoveredDragConnector;
    // The loop does not stop at the first hit, because each element's hovered mark has to be
    // written, mostly to clear it.
    for (auto it = page->PageElements.rbegin(); it != page->PageElements.rend(); ++it)
    {
        PageElement* element = it->get();
        // Outlines lie inside the element's box: most elements are passed
        // over without building their outline.
        const bool inBox = x >= element->GetX() && x <= element->GetX() + element->GetWidth() &&
                           y >= element->GetY() && y <= element->GetY() + element->GetHeight();
        const bool inside =
            inBox && !blocked && !hoveredElement && element->TheElement &&
            GeometryToolbox::IsPointInPolygon(x, y,
                                              element->TheElement->GetBoundaryPolygon(element->GetX(), element->GetY(),
                                                                                      element->GetWidth(),
                                                                                      element->GetHeight()));
        element->SetIsHovered(inside);
        if (inside)
            hoveredElement = element;
    }
    hoverStatus.HoveredElement = hoveredElement;
}

// ---- Moves ----

void InteractionEngine::endMove()
{
    // Runs on plain mouse moves as well, so the sort is tied to isMoving_ and is done once when a
    // move ends, not on each call.
    InteractionEngineState& s = state();
    if (s.isMoving_ && s.page_)
        s.page_->SortPageElements();
    s.isMoving_ = false;
}

// Deselecting the handles also ends a pull, since OnMouseMove goes on pulling only from a selected
// handle.
void InteractionEngine::deselectDragConnectors()
{
    for (auto& dragConnector : state().dragConnectors_)
        dragConnector->SetIsSelected(false);
}

void InteractionEngine::SimulateMouseMove(InputState inputState)
{
    // The position is the last one, so both deltas are zero: hover, cursor and preview are brought
    // up to date but nothing is shifted.
    OnMouseMove(state().lastMoveX_, state().lastMoveY_, inputState);
}

void InteractionEngine::CancelDrags()
{
    // endResize and endMove finish the drag at the size and place it has reached; neither puts the
    // old ones back. The cursor is reset last, after the drag states are cleared.
    InteractionEngineState& s = state();
    s.isPressCancelled_ = true;
    SetIsDraggingElementButton(false);
    releasePreviewConnection();
    s.isPreviewConnectionVisible_ = false;
    deselectDragConnectors();
    endResize();
    endMove();
    s.interactionCursor_ = InteractionCursor::NORMAL;
}

void InteractionEngine::OnMouseMove(double x, double y, InputState inputState)
{
    InteractionEngineState& s = state();
    // Only a pull further down sets this again, so each early return leaves the preview hidden.
    // OnLeftMouseUp reads the flag as the last move left it to decide whether a connection was
    // being pulled.
    s.isPreviewConnectionVisible_ = false;
    // The button held since a press that was called off drags nothing.
    if (s.isPressCancelled_)
        inputState.IsLeftMouseButtonPressed = false;

    // Even where nothing else happens the position is recorded, as on each return below. Otherwise
    // the next drag would begin with a jump from a stale position.
    if (s.isDraggingElementButton_ || s.interactionTool_ == InteractionTool::ADD)
    {
        s.lastMoveX_ = x;
        s.lastMoveY_ = y;
        return;
    }
    if (s.interactionTool_ == InteractionTool::PAN_AND_ZOOM)
    {
        // The origin goes against the mouse so that the page follows it. At zoom 2 a mouse move of
        // 10 to the right shifts the origin by -5 page units.
        if (inputState.IsLeftMouseButtonPressed)
            moveOrigin(-(x - s.lastMoveX_) / s.zoom_, -(y - s.lastMoveY_) / s.zoom_);
        s.lastMoveX_ = x;
        s.lastMoveY_ = y;
        return;
    }
    Page* page = s.page_;
    if (!page)
    {
        s.lastMoveX_ = x;
        s.lastMoveY_ = y;
        return;
    }

    const auto [px, py] = ViewToPage(x, y);
    HoverStatus hoverStatus;
    GetHoverStatus(hoverStatus, px, py, inputState);
    // This is a copy of the list, taken before the steps below can change the selection.
    const std::vector<PageElement*> selected = page->GetSelectedPageElements();

    if (!inputState.IsLeftMouseButtonPressed)
    {
        releasePreviewConnection();
        s.isPreviewConnectionVisible_ = false;
        deselectDragConnectors();
        // GetHoverStatus noted the handle before it was deselected, so the note must go too, or
        // the code below would still see a handle.
        hoverStatus.SelectedDragConnector = nullptr;
        // The button is up as far as the view knows (released, or Ctrl or
        // Shift changed during the drag): a resize ends here with its steps.
        endResize();
    }

    if (inputState.IsShiftKeyPressed)
    {
        if (s.interactionTool_ == InteractionTool::DEFAULT)
        {
            PageElement* hovered = hoverStatus.HoveredElement;
            // Ctrl is left out because a release with Ctrl and Shift adds the element to the
            // selection instead of connecting to it.
            const bool canConnect = !selected.empty() && !inputState.IsControlKeyPressed && hovered &&
                                    !hovered->IsSelected();
            s.interactionCursor_ = canConnect ? InteractionCursor::CONNECT : InteractionCursor::NORMAL;
        }
        else if (isAddAndConnectTool(s.interactionTool_))
        {
            s.interactionCursor_ = hoverStatus.HoveredElement ? InteractionCursor::NORMAL : InteractionCursor::INSERT;
        }
        s.lastMoveX_ = x;
        s.lastMoveY_ = y;
        return;
    }

    // Edge zones of the one selected element.
    bool onEdge = false;
    // Once a resize has a side, the zones are not tested again. The side stays the same even when
    // a fast mouse leaves the zone or comes near another edge.
    if (selected.size() == 1 && !s.isMoving_ && !hoverStatus.HoveredDragConnector &&
        !(s.isResizing_ && s.interactionCursor_ != InteractionCursor::NORMAL))
    {
        // Dividing by the zoom keeps the zone equally wide on the screen: at zoom 2 it covers half
        // as many page units.
        const InteractionCursor zone = edgeZoneAt(*selected.front(), px, py, ResizeZone / s.zoom_);
        if (zone != InteractionCursor::NORMAL)
        {
            s.interactionCursor_ = zone;
            onEdge = true;
        }
    }

    const double dx = (x - s.lastMoveX_) / s.zoom_;
    const double dy = (y - s.lastMoveY_) / s.zoom_;
    if (!s.isResizing_)
    {
        // On an edge the resize cursor set above must stand, and a held button must not move the
        // element, so this branch does nothing.
        if (onEdge)
        {
        }
        else if (inputState.IsLeftMouseButtonPressed && !selected.empty() && !hoverStatus.SelectedDragConnector)
        {
            // The deltas count from the previous mouse move, not from the press, so each call adds
            // one small step.
            moveSelectionBy(selected, dx, dy);
            s.interactionCursor_ = InteractionCursor::MOVE;
            s.isMoving_ = true;
        }
        else
        {
            DragConnector* handle = hoverStatus.SelectedDragConnector;
            PageElement* source = handle ? handle->GetPageElement() : nullptr;
            if (handle && inputState.IsLeftMouseButtonPressed && source)
            {
                PageElement* hovered = hoverStatus.HoveredElement;
                HyperConnection* preview = s.previewConnection_.get();
                // Over another element the preview snaps to it, unless that element is selected or
                // already connected to the source. It is shown only if the connection really took
                // the element as its target.
                if (hovered && !hovered->IsSelected() && !hovered->IsConnectedTo(source))
                {
                    preview->ConnectSourceToTarget(source, hovered);
                    s.isPreviewConnectionVisible_ = preview->Target == hovered;
                }
                else if (!hovered && s.previewConnectionTarget_)
                {
                    // Over the empty page the preview needs some end, so the floating target is
                    // put under the mouse and stands in for an element.
                    s.previewConnectionTarget_->MoveTo(px, py);
                    preview->ConnectSourceToTarget(source, s.previewConnectionTarget_.get());
                    // The floating target moved: route again even when the
                    // ends stayed the same.
                    preview->RecalculatePoints();
                    s.isPreviewConnectionVisible_ = true;
                }
                else
                {
                    // The mouse is over an element that cannot be the target, so the preview is
                    // let go and stays hidden.
                    releasePreviewConnection();
                }
            }
            s.interactionCursor_ = InteractionCursor::NORMAL;
            // Reached by each move that drags no element, so a move whose release was not seen is
            // closed here.
            endMove();
        }
    }
    else if (selected.size() == 1)
    {
        PageElement* element = selected.front();
        const double x0 = element->GetX();
        const double y0 = element->GetY();
        const double w0 = element->GetWidth();
        const double h0 = element->GetHeight();
        switch (s.interactionCursor_)
        {
        case InteractionCursor::RESIZE_LEFT:
            element->SetSize(w0 - dx, h0);
            // The new x comes from the width the element really has after SetSize, so the right
            // side stays put even if that differs from the one asked for. With x0 = 100, w0 = 150
            // and dx = 10 the width becomes 140, x becomes 110 and the right side stays at 250.
            element->MoveTo(x0 + w0 - element->GetWidth(), y0);
            break;
        case InteractionCursor::RESIZE_RIGHT:
            // The element's x and y are its left and bottom sides, so pulling the right or top
            // side changes only the size.
            element->SetSize(w0 + dx, h0);
            break;
        case InteractionCursor::RESIZE_TOP:
            element->SetSize(w0, h0 + dy);
            break;
        case InteractionCursor::RESIZE_BOTTOM:
            element->SetSize(w0, h0 - dy);
            // As for the left side: the y follows from the height actually reached, which keeps
            // the top side in place.
            element->MoveTo(x0, y0 + h0 - element->GetHeight());
            break;
        default:
            break;
        }
    }
    s.lastMoveX_ = x;
    s.lastMoveY_ = y;
}

void InteractionEngine::moveSelectionBy(const std::vector<PageElement*>& selected, double dx, double dy)
{
    // An empty selection passes this test and falls through loops that have nothing to do.
    if (selected.size() == 1)
    {
        // One element: its own routing (connections and neighbours) is all there is.
        selected.front()->MoveToNested(dx, dy);
        return;
    }
    // Routing starts only after the whole selection has been shifted. A connection between two
    // moved elements is thus computed from the final places of both ends.
    std::vector<PageElement*> moved;
    for (PageElement* element : selected)
        element->MoveToNested(dx, dy, false, &moved);

    // Each connection once: first those of the moved elements, then (as a
    // moved element's own routing does for its neighbours) every connection
    // of their neighbours, so shared sides are spread again.
    std::unordered_set<HyperConnection*> routed;
    // Source and target of each connection go in, so the moved elements are among the neighbours
    // as well.
    std::unordered_set<PageElement*> neighbours;
    auto connectionsOf = [](PageElement* element, const std::function<void(HyperConnection*)>& visit) {
        for (HyperConnection* connection : element->GetInConnections())
            if (connection)
                visit(connection);
        for (HyperConnectionBranch* branch : element->GetOutBranches())
            if (branch && branch->Connection)
                visit(branch->Connection);
    };
    for (PageElement* element : moved)
        connectionsOf(element, [&](HyperConnection* connection) {
            // insert reports true only the first time, so a connection met from both of its ends
            // is routed once in this pass.
            if (routed.insert(connection).second)
                connection->RecalculatePoints();
            if (connection->Target)
                neighbours.insert(connection->Target);
            for (const auto& branch : connection->Branches)
                if (branch->Source)
                    neighbours.insert(branch->Source);
        });
    // A second set of its own lets this pass route connections the first one already did. If A and
    // B are moved and each is connected to C, which leads to D, the first pass routes the
    // connections into C; the second routes them again together with C to D.
    std::unordered_set<HyperConnection*> again;
    for (PageElement* neighbour : neighbours)
        connectionsOf(neighbour, [&](HyperConnection* connection) {
            if (again.insert(connection).second)
                connection->RecalculatePoints();
        });
}

// ---- Press ----

void InteractionEngine::OnLeftMouseDown(double x, double y, InputState inputState)
{
    InteractionEngineState& s = state();
    // Cleared before any return, so a new press never inherits the calling off of an earlier one.
    s.isPressCancelled_ = false;
    Page* page = s.page_;
    if (!page)
        return;
    const auto [px, py] = ViewToPage(x, y);
    // The other tools need nothing at the press: ADD acts on the release, and panning happens in
    // OnMouseMove.
    if (s.interactionTool_ != InteractionTool::DEFAULT && !isAddAndConnectTool(s.interactionTool_))
        return;

    HoverStatus hoverStatus;
    GetHoverStatus(hoverStatus, px, py, inputState);
    // All handles are deselected before the hovered one is selected, so at most one is selected
    // afterwards.
    deselectDragConnectors();
    if (hoverStatus.HoveredDragConnector)
        hoverStatus.HoveredDragConnector->SetIsSelected(true);
    // With Shift the press leaves the selection alone, because the release needs the elements
    // selected so far as the sources of a connection.
    if (inputState.IsShiftKeyPressed)
        return;

    const std::vector<PageElement*> selected = page->GetSelectedPageElements();
    // This must come before the selection is cleared below: OnMouseMove and endResize both take
    // the one selected element as the one being resized.
    if (selected.size() == 1 && !hoverStatus.HoveredDragConnector && isResizeCursor(s.interactionCursor_))
    {
        s.isResizing_ = true;
        endMove();
        return;
    }
    // Ctrl keeps the selection so that the pressed element is added to it. A press on a handle
    // keeps it too, and then ends at the next test, since no element counts as hovered under a
    // handle.
    if (!inputState.IsControlKeyPressed && !hoverStatus.HoveredDragConnector)
        for (auto it = page->PageElements.rbegin(); it != page->PageElements.rend(); ++it)
            (*it)->SetIsSelected(false);

    PageElement* hovered = hoverStatus.HoveredElement;
    if (!hovered)
    {
        notifySelectionChangedIfChanged();
        return;
    }
    hovered->SetIsSelected(true);
    if (s.interactionTool_ != InteractionTool::DEFAULT && hovered->GetSelectCount() < 2)
        EditText();
    // Set at the press, before the mouse has moved. From here edge zones are not tested and no
    // branch counts as hovered, so a drag starting near a side stays a move.
    s.isMoving_ = true;
    s.isResizing_ = false;
    s.interactionCursor_ = InteractionCursor::MOVE;
    notifySelectionChangedIfChanged();
    // The element is handed over while it is still at its old place, before the first step of the
    // drag. With several elements selected nothing is handed over.
    if (page->GetSelectedPageElements().size() == 1 && s.book_)
        s.book_->GetUndoAction()->SetMove(hovered);
}

// ---- Release ----

void InteractionEngine::OnLeftMouseUp(double x, double y, InputState inputState)
{
    InteractionEngineState& s = state();
    const auto [px, py] = ViewToPage(x, y);
    // Tested first, so the release of a called-off press runs no tool's flow; only the closing
    // move below follows.
    if (s.isPressCancelled_)
    {
        // The release of a press that was called off.
        s.isPressCancelled_ = false;
    }
    else if (s.isDraggingElementButton_)
    {
        onLeftMouseUpDraggingElement(px, py, inputState);
    }
    else if (s.interactionTool_ == InteractionTool::ADD)
    {
        onLeftMouseUpAdd(px, py, inputState);
    }
    else if (s.interactionTool_ != InteractionTool::PAN_AND_ZOOM && s.page_)
    {
        // Taken while a resize is still under way: no branch counts as
        // hovered then, not even one the resize routed under the mouse.
        HoverStatus hoverStatus;
        GetHoverStatus(hoverStatus, px, py, inputState);
        // The resize ends before any flow changes the selection: the resized
        // element is the one selected.
        endResize();
        switch (s.interactionTool_)
        {
        case InteractionTool::DEFAULT:
            // The preview goes first: its flag comes from the last mouse move, and a move with
            // Shift held has already cleared it.
            if (s.isPreviewConnectionVisible_)
                onLeftMouseUpDefaultPreview(px, py, inputState, hoverStatus);
            else if (inputState.IsShiftKeyPressed)
                onLeftMouseUpDefaultShift(px, py, inputState, hoverStatus);
            else
                onLeftMouseUpDefault(px, py, inputState, hoverStatus);
            break;
        case InteractionTool::FREE_ADD_AND_CONNECT:
            onLeftMouseUpFreeAddAndConnect(px, py, inputState, hoverStatus);
            break;
        case InteractionTool::HIERARCHICAL_ADD_AND_CONNECT:
            onLeftMouseUpHierarchicalAddAndConnect(px, py, inputState, hoverStatus);
            break;
        default:
            break;
        }
    }
    // The closing move (button up): lets go of the preview and the handles,
    // ends a move or resize and sets the cursor for what is under the mouse.
    inputState.IsLeftMouseButtonPressed = false;
    OnMouseMove(x, y, inputState);
    // Whichever flow changed the selection, the panel shows the result.
    notifySelectionChangedIfChanged();
}

void InteractionEngine::endResize()
{
    InteractionEngineState& s = state();
    if (!s.isResizing_)
        return;
    // Cleared before the checks below, so the resize is over even when there is no page or no
    // single selected element.
    s.isResizing_ = false;
    if (!s.page_)
        return;
    const std::vector<PageElement*> selected = s.page_->GetSelectedPageElements();
    if (selected.size() != 1)
        return;
    PageElement* element = selected.front();
    // These steps run once at the end, not on each mouse move. The area is computed before the
    // sort and the routing comes last, so both work with the final size.
    element->SetText(element->GetText());
    element->ComputeArea();
    s.page_->SortPageElements();
    element->RecalculatePoints(true);
}

void InteractionEngine::onLeftMouseUpDefault(double x, double y, InputState inputState, HoverStatus& hoverStatus)
{
    InteractionEngineState& s = state();
    Page* page = s.page_;
    s.interactionCursor_ = InteractionCursor::NORMAL;
    deselectDragConnectors();

    // GetHoverStatus has set this branch earlier in the same release. After a press on an element
    // isMoving_ is set, so it is null here and clicking an element deselects the branch.
    HyperConnectionBranch* hoveredBranch = page->GetHoveredBranch();
    if (!hoveredBranch)
    {
        page->SetSelectedBranch(nullptr);
    }
    else
    {
        // Looping over a copy keeps the loop intact if deselecting changes the page's own list. A
        // selected branch and selected elements exclude each other here.
        for (PageElement* element : std::vector<PageElement*>(page->GetSelectedPageElements()))
            element->SetIsSelected(false);
        page->SetSelectedBranch(hoveredBranch);
    }
    notifySelectionChangedIfChanged();
    endMove();
}

void InteractionEngine::onLeftMouseUpDefaultShift(double x, double y, InputState inputState,
                                                  HoverStatus& hoverStatus)
{
    InteractionEngineState& s = state();
    Page* page = s.page_;
    PageElement* hovered = hoverStatus.HoveredElement;
    const std::vector<PageElement*> selected = page->GetSelectedPageElements();

    if (inputState.IsControlKeyPressed && hovered)
    {
        hovered->SetIsSelected(true);
    }
    else if (!selected.empty() && hovered && !hovered->IsSelected())
    {
        const int n = static_cast<int>(selected.size());
        // If they are connected already no branch is added, but the selection is still cleared
        // below.
        if (!hovered->IsConnectedTo(selected) && s.book_)
        {
            // Each selected element brings one branch, so three of them ask for 3. The limit is
            // asked about before anything is counted or added, and the old count is kept for the
            // notice.
            const int before = s.book_->GetAllBranchesCount();
            if (!refuseMoreBranches(n))
            {
                s.book_->AddToAllBranchesCount(n);
                hovered->AddConnectionFrom(selected, s.showArrow_);
                noticeCounts(before, false);
            }
        }
        for (PageElement* element : selected)
            element->SetIsSelected(false);
        s.interactionCursor_ = InteractionCursor::NORMAL;
    }
    else
    {
        // Deselecting comes first because the hovered element may be one of the selected: with A,
        // B and C selected, Shift and a click on B leaves only B. On the empty page nothing stays
        // selected.
        for (PageElement* element : selected)
            element->SetIsSelected(false);
        if (hovered)
            hovered->SetIsSelected(true);
    }
    notifySelectionChangedIfChanged();
    deselectDragConnectors();
}

void InteractionEngine::MoveSelected(double horizontalDiff, double verticalDiff)
{
    Page* page = state().page_;
    if (!page)
        return;
    // The differences are in page units and are not divided by the zoom, unlike the mouse deltas
    // in OnMouseMove.
    moveSelectionBy(std::vector<PageElement*>(page->GetSelectedPageElements()), horizontalDiff, verticalDiff);
    // Nesting follows the new places.
    if (!page->GetSelectedPageElements().empty())
        page->SortPageElements();
}
