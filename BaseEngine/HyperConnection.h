#pragma once
// A branching connection into one target element. Each branch leads from one
// source element; with more than one branch they meet at the branching point in
// front of the target's side and share the last stretch (the trunk) into it.
//
// Ownership: the connection is owned through its target's page (the target
// element's list of incoming connections); the connection owns its branches.
// Freeing a branch takes it out of its source's outgoing branches and clears the
// page's selected or hovered branch when it was that one (see
// HyperConnectionBranch), so removing a connection or a branch leaves nothing
// pointing at it.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class PageElement;
class HyperConnectionBranch;

// The side of an outline where a connection end attaches. STRAIGHT: no side,
// the end sits at the element's centre.
// Note: an outline's eight connection positions run left, top, right, bottom;
// never index them with these values (see PageElement::GetConnectionPointPercent).
enum class ConnectionDirection : std::int32_t
{
    LEFT = 0,
    RIGHT = 1,
    TOP = 2,
    BOTTOM = 3,
    STRAIGHT = 4,
};

// Stored on connections and branches, always NONE; routing does not read it.
enum class ConnectionLimitation : std::int32_t
{
    NONE = 0,
    LEFT = 1,
    RIGHT = 2,
    TOP = 3,
    BOTTOM = 4,
};

// Where a branch's label sits: near the branch's source or near its end.
enum class LabelPosition : std::int32_t
{
    BEGINNING = 0,
    END = 1,
};

// LEFT <-> RIGHT, TOP <-> BOTTOM, STRAIGHT stays.
ConnectionDirection OppositeConnectionDirection(ConnectionDirection direction);

class HyperConnection
{
public:
    using Point = std::pair<double, double>;

    // target may be null (the editor's preview connection while it floats).
    explicit HyperConnection(PageElement* target);
    // Frees the branches (each leaves its source's outgoing branches).
    ~HyperConnection();
    HyperConnection(const HyperConnection&) = delete;
    HyperConnection& operator=(const HyperConnection&) = delete;

    Point GetTargetConnectionPoint() const { return targetConnectionPoint_; }
    void SetTargetConnectionPoint(Point point);
    Point GetBranchingPoint() const { return branchingPoint_; }
    void SetBranchingPoint(Point point);
    ConnectionDirection GetTargetConnectionDirection() const { return targetConnectionDirection_; }
    void SetTargetConnectionDirection(ConnectionDirection direction);

    // Where the branches end: the target point with one branch, the branching
    // point with more.
    Point GetBranchEndPoint() const;

    // Routes the whole connection: the target's side and point, the branching
    // point, every branch's side, source point, corners, curve and label.
    // Does nothing without a target or without branches.
    void RecalculatePoints();
    // The same; without placeLabels the labels stay where they are (a route
    // that is not yet final, placed again later).
    void RecalculatePoints(bool placeLabels);
    // Only the sides the route uses: the target's and the branches' sources'
    // (which RecalculatePoints sets first, from the elements' boxes alone).
    // Routing every connection of a page needs all sides before any point.
    void RecalculateSides();

    // A new branch from source (source point at the source's centre, Connection
    // = this), appended to Branches and to the source's outgoing branches.
    // Refused (null, nothing changes) when source is null or is the target
    // itself: an element is never connected to itself. Routes nothing.
    HyperConnectionBranch* AddBranch(PageElement* source);

    // Frees one branch of this connection: it leaves Branches, its source's
    // outgoing branches and the page's selected or hovered branch. The
    // connection is not re-routed. False when the branch is not one of this
    // connection's.
    bool RemoveBranch(HyperConnectionBranch* branch);

    // Re-points a connection of at most one branch (the editor's preview
    // connection while a new connection is dragged out). Refused when source and
    // target are the same element.
    void ConnectSourceToTarget(PageElement* source, PageElement* target);

    // When this connection has exactly one branch with a source, adds a new
    // branch from that source to other and re-routes the source. This
    // connection is left unchanged. Refused when the source is other's target.
    void MergeIntoConnection(HyperConnection* other);

    // Shows or hides the arrow head; marks the book dirty (true, true), so the
    // change is saved like any other.
    void SetShowArrow(bool showArrow);

    // Frees the branches (each leaves its source's outgoing branches and the
    // page's branch marks) and resets the points.
    void ClearMemory();

    PageElement* Target;
    std::vector<std::unique_ptr<HyperConnectionBranch>> Branches;
    bool ShowArrow = true;
    bool IsPreview = false;

private:
    ConnectionDirection findConnectionTargetDirection() const;
    void routeBranch(HyperConnectionBranch* branch, double bx, double by, ConnectionDirection side);
    void markBookDirty() const;
    // Tells the page that what it shows changed.
    void clearRenderedGeometry() const;

    Point targetConnectionPoint_{0.0, 0.0};
    Point branchingPoint_{0.0, 0.0};
    ConnectionLimitation targetConnectionLimitation_ = ConnectionLimitation::NONE;
    ConnectionDirection targetConnectionDirection_ = ConnectionDirection::TOP;
};
