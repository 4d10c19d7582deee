/*
 * Keeps one connection that runs from one or more source elements to a target, and works out its
 * path. The connection owns its branches, while the page elements hold plain pointers back to them
 * and to the connection, so linking and unlinking edit both sides together. RecalculatePoints is
 * the centre of the work: the sources' positions vote for a side of the target, both ends move to
 * the element boundaries, and routeBranch bends each branch. Changes to the ends or the path also
 * clear the page's rendered geometry.
 */
#include "BaseEngine/HyperConnection.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "BaseEngine/Book.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"

namespace
{
// The branching point stands this many page pixels in front of the target's side
// (not scaled with the DPI).
constexpr double kBranchingDistance = 100.0;
// A source end closer than this (in points) to the level of its end snaps to it.
constexpr double kSnapPoints = 3.75;

HyperConnection::Point centreOf(const PageElement* element)
{
    return {element->GetX() + element->GetWidth() / 2.0, element->GetY() + element->GetHeight() / 2.0};
}

struct Extent
{
    double minX, maxX, minY, maxY;
};

// Since y grows upward, minY is the bottom edge and maxY the top one.
Extent extentOf(const PageElement* element)
{
    return {element->GetX(), element->GetX() + element->GetWidth(), element->GetY(),
            element->GetY() + element->GetHeight()};
}
}

ConnectionDirection OppositeConnectionDirection(ConnectionDirection direction)
{
    switch (direction)
    {
    case ConnectionDirection::LEFT:
        return ConnectionDirection::RIGHT;
    case ConnectionDirection::RIGHT:
        return ConnectionDirection::LEFT;
    case ConnectionDirection::TOP:
        return ConnectionDirection::BOTTOM;
    case ConnectionDirection::BOTTOM:
        return ConnectionDirection::TOP;
    case ConnectionDirection::STRAIGHT:
        // STRAIGHT has no opposite and maps to itself.
        break;
    }
    return ConnectionDirection::STRAIGHT;
}

// Only stores the target. The connection is not entered in the target's incoming list here;
// ConnectSourceToTarget does that, and only when the target changes.
HyperConnection::HyperConnection(PageElement* target) : Target(target)
{
}

HyperConnection::~HyperConnection()
{
    ClearMemory();
}

// Target and its incoming list stay as they are. With no branches left, GetBranchEndPoint gives
// the zeroed target point.
void HyperConnection::ClearMemory()
{
    // Each branch leaves its source's outgoing branches and the page's marks as
    // it is freed.
    while (!Branches.empty())
        Branches.pop_back();
    targetConnectionPoint_ = {0.0, 0.0};
    branchingPoint_ = {0.0, 0.0};
}

// Several branches meet at the branching point, while a lone branch runs on to the target.
// branchingPoint_ is not updated for a lone branch, so it may be out of date then.
HyperConnection::Point HyperConnection::GetBranchEndPoint() const
{
    return Branches.size() > 1 ? branchingPoint_ : targetConnectionPoint_;
}

// Finds the page through the target, or through the first branch when the target has none. Without
// a page or book nothing is marked.
void HyperConnection::markBookDirty() const
{
    Page* page = Target ? Target->GetPage() : nullptr;
    if (!page && !Branches.empty())
        page = Branches.front()->GetPage();
    if (page && page->GetBook())
        page->GetBook()->SetIsDirty(true, true);
}

void HyperConnection::clearRenderedGeometry() const
{
    Page* page = Target ? Target->GetPage() : nullptr;
    if (!page && !Branches.empty())
        page = Branches.front()->GetPage();
    if (page)
        page->ClearRenderedGeometry();
}

// The branches are not rerouted, and the next full RecalculatePoints replaces the point.
void HyperConnection::SetTargetConnectionPoint(Point point)
{
    targetConnectionPoint_ = point;
    clearRenderedGeometry();
}

void HyperConnection::SetBranchingPoint(Point point)
{
    branchingPoint_ = point;
    clearRenderedGeometry();
}

void HyperConnection::SetTargetConnectionDirection(ConnectionDirection direction)
{
    targetConnectionDirection_ = direction;
    clearRenderedGeometry();
}

void HyperConnection::SetShowArrow(bool showArrow)
{
    ShowArrow = showArrow;
    RecalculatePoints();
    markBookDirty();
}

// Returns null without a source or when the source is the target. The source's centre is only a
// provisional start: the branch has no side or corners until RecalculatePoints runs.
HyperConnectionBranch* HyperConnection::AddBranch(PageElement* source)
{
    if (!source || source == Target)
        return nullptr;
    auto branch = std::make_unique<HyperConnectionBranch>(source);
    branch->Connection = this;
    branch->SetSourceConnectionPoint(centreOf(source));
    // Taken before the move, which leaves the owning pointer empty.
    HyperConnectionBranch* raw = branch.get();
    Branches.push_back(std::move(branch));
    source->GetOutBranches().push_back(raw);
    clearRenderedGeometry();
    return raw;
}

// Frees the branch, so the caller's pointer is dead once this returns true. The remaining branches
// keep their old corners until the next RecalculatePoints, even when only one is left and its end
// changes to the target point.
bool HyperConnection::RemoveBranch(HyperConnectionBranch* branch)
{
    auto it = std::find_if(Branches.begin(), Branches.end(),
                           [branch](const std::unique_ptr<HyperConnectionBranch>& b) { return b.get() == branch; });
    if (it == Branches.end())
        return false;
    // Out of the list first, then freed (the destructor detaches it).
    std::unique_ptr<HyperConnectionBranch> removed = std::move(*it);
    Branches.erase(it);
    removed.reset();
    clearRenderedGeometry();
    return true;
}

// Each source votes for every side of the target that it lies wholly beyond, so a diagonal one
// votes twice. With a target at x 0..100, y 0..50, a source at x 200..260, y 100..140 votes RIGHT
// and TOP; the tie goes to RIGHT, the earlier value. A second source straight above would make it
// TOP by two to one. Target must not be null.
ConnectionDirection HyperConnection::findConnectionTargetDirection() const
{
    // Votes in the order LEFT, RIGHT, TOP, BOTTOM (the enumeration's values 0..3).
    std::array<int, 4> votes{0, 0, 0, 0};
    bool lastVotedStraight = false;
    const Extent t = extentOf(Target);
    for (const auto& branch : Branches)
    {
        if (!branch->Source)
            continue;
        const Extent s = extentOf(branch->Source);
        bool voted = false;
        if (s.minX > t.maxX)
        {
            ++votes[static_cast<int>(ConnectionDirection::RIGHT)];
            voted = true;
        }
        if (s.maxX < t.minX)
        {
            ++votes[static_cast<int>(ConnectionDirection::LEFT)];
            voted = true;
        }
        if (s.minY > t.maxY)
        {
            ++votes[static_cast<int>(ConnectionDirection::TOP)];
            voted = true;
        }
        if (s.maxY < t.minY)
        {
            ++votes[static_cast<int>(ConnectionDirection::BOTTOM)];
            voted = true;
        }
        lastVotedStraight = !voted;
    }
    // Only a lone source that overlaps or touches the target's span on both axes gives STRAIGHT.
    // Several branches without any vote fall through to LEFT, the starting winner.
    if (Branches.size() == 1 && lastVotedStraight)
        return ConnectionDirection::STRAIGHT;
    int winner = 0;
    for (int i = 1; i < 4; ++i)
        if (votes[i] > votes[winner])
            winner = i;
    return static_cast<ConnectionDirection>(winner);
}

void HyperConnection::RecalculatePoints()
{
    RecalculatePoints(true);
}

void HyperConnection::RecalculatePoints(bool placeLabels)
{
    if (!Target || Branches.empty())
        return;
    clearRenderedGeometry();

    // The centres remain the end points when the direction is STRAIGHT; otherwise boundary points
    // replace them below.
    targetConnectionPoint_ = centreOf(Target);
    for (auto& branch : Branches)
        if (branch->Source)
            branch->SetSourceConnectionPoint(centreOf(branch->Source));

    const ConnectionDirection direction = findConnectionTargetDirection();
    targetConnectionDirection_ = direction;

    if (direction != ConnectionDirection::STRAIGHT)
        targetConnectionPoint_ = Target->GetPointOnBoundary(Target->GetConnectionPointPercent(direction, this));

    // The end shared by the branches: the target point itself for one branch, or 100 pixels out
    // from it for several. A RIGHT target point of (300, 50) gives (400, 50).
    double bx = targetConnectionPoint_.first;
    double by = targetConnectionPoint_.second;
    if (Branches.size() > 1)
    {
        switch (direction)
        {
        case ConnectionDirection::LEFT:
            bx -= kBranchingDistance;
            break;
        case ConnectionDirection::RIGHT:
            bx += kBranchingDistance;
            break;
        case ConnectionDirection::TOP:
            by += kBranchingDistance;
            break;
        case ConnectionDirection::BOTTOM:
            by -= kBranchingDistance;
            break;
        // Not reached with several branches, as the vote gives STRAIGHT only for a single one.
        case ConnectionDirection::STRAIGHT:
            break;
        }
        branchingPoint_ = {bx, by};
    }

    // A source to the target's right leaves by its own left side. All sources use this one side,
    // even those that were outvoted.
    const ConnectionDirection side = OppositeConnectionDirection(direction);
    for (auto& branchOwner : Branches)
    {
        HyperConnectionBranch* branch = branchOwner.get();
        if (!branch->Source)
            continue;
        branch->SetSourceConnectionDirection(side);
        if (side != ConnectionDirection::STRAIGHT)
            branch->SetSourceConnectionPoint(
                branch->Source->GetPointOnBoundary(branch->Source->GetConnectionPointPercent(side, this)));
        // Needs the source point set above and may still shift it, so the label is placed
        // afterwards.
        routeBranch(branch, bx, by, side);
        if (placeLabels)
            branch->CalculateLabelPosition();
    }
}

// Updates the directions alone; points, corners and labels keep their values.
void HyperConnection::RecalculateSides()
{
    if (!Target || Branches.empty())
        return;
    clearRenderedGeometry();
    const ConnectionDirection direction = findConnectionTargetDirection();
    targetConnectionDirection_ = direction;
    const ConnectionDirection side = OppositeConnectionDirection(direction);
    for (auto& branch : Branches)
        if (branch->Source)
            branch->SetSourceConnectionDirection(side);
}

// Sets the corners between the source point and (bx, by) as a flat list of x, y pairs, so that the
// lines run along the axes except for STRAIGHT.
void HyperConnection::routeBranch(HyperConnectionBranch* branch, double bx, double by, ConnectionDirection side)
{
    const double snap = PrimaryWindow::PointToPixel(kSnapPoints);
    auto [sx, sy] = branch->GetSourceConnectionPoint();
    const bool oneBranch = Branches.size() == 1;

    switch (side)
    {
    case ConnectionDirection::LEFT:
    case ConnectionDirection::RIGHT:
        // Nearly level ends would leave a tiny step, so the source point takes the end's y and the
        // line needs no corner.
        if (std::fabs(sy - by) < snap)
        {
            branch->SetSourceConnectionPoint({sx, by});
            branch->setCorners({});
        }
        else if (oneBranch)
        {
            // Two corners halfway: from (500, 150) to (300, 50) the line turns at (400, 150) and
            // (400, 50). With several branches one corner at (bx, sy) is enough, as they join on
            // the upright line through the branching point.
            const double mx = (bx + sx) / 2.0;
            branch->setCorners({mx, sy, mx, by});
        }
        else
            branch->setCorners({bx, sy});
        break;
    case ConnectionDirection::TOP:
    case ConnectionDirection::BOTTOM:
        // The same routing with the axes exchanged.
        if (std::fabs(sx - bx) < snap)
        {
            branch->SetSourceConnectionPoint({bx, sy});
            branch->setCorners({});
        }
        else if (oneBranch)
        {
            const double my = (by + sy) / 2.0;
            branch->setCorners({sx, my, bx, my});
        }
        else
            branch->setCorners({sx, by});
        break;
    case ConnectionDirection::STRAIGHT:
        branch->setCorners({});
        break;
    }
}

// Relinks a connection of at most one branch. Once it has a branch, a null source or target
// detaches that end.
void HyperConnection::ConnectSourceToTarget(PageElement* source, PageElement* target)
{
    if (Branches.size() > 1)
        return;
    if (target == Target && !Branches.empty() && Branches.front()->Source == source)
        return;
    // The first branch is built from its source's centre, so it cannot start without one.
    if (Branches.empty() && !source)
        return;
    // An element is never connected to itself.
    if (source && source == target)
        return;

    // Remembered before relinking, because the elements losing the connection are recalculated at
    // the end too.
    PageElement* oldTarget = Target;
    PageElement* oldSource = Branches.empty() ? nullptr : Branches.front()->Source;

    if (Branches.empty())
    {
        auto branch = std::make_unique<HyperConnectionBranch>(source);
        branch->Connection = this;
        branch->SetSourceConnectionPoint(centreOf(source));
        source->GetOutBranches().push_back(branch.get());
        Branches.push_back(std::move(branch));
    }

    if (target != oldTarget)
    {
        if (oldTarget)
        {
            auto& inConnections = oldTarget->GetInConnections();
            inConnections.erase(std::remove(inConnections.begin(), inConnections.end(), this), inConnections.end());
        }
        if (target)
        {
            target->GetInConnections().push_back(this);
            targetConnectionPoint_ = centreOf(target);
        }
        Target = target;
    }

    HyperConnectionBranch* branch = Branches.front().get();
    if (branch->Source != source)
    {
        // Only the old source's list entry goes; the branch object is kept and reused for the new
        // source.
        if (branch->Source)
        {
            auto& outBranches = branch->Source->GetOutBranches();
            outBranches.erase(std::remove(outBranches.begin(), outBranches.end(), branch), outBranches.end());
        }
        if (source)
        {
            branch->SetSourceConnectionPoint(centreOf(source));
            source->GetOutBranches().push_back(branch);
        }
        branch->Source = source;
    }

    // Runs after all lists are updated. An unchanged end appears twice here and is simply
    // recalculated again.
    for (PageElement* element : {oldTarget, oldSource, target, source})
        if (element) {
            element->RecalculatePoints(true);
            if (Page* page = element->GetPage())
                page->ClearRenderedGeometry();
        }
}

// Gives the other connection a new branch from this one's source. Nothing is removed from this
// connection, which keeps its own branch.
void HyperConnection::MergeIntoConnection(HyperConnection* other)
{
    if (!other || other == this || Branches.size() != 1 || !Branches.front()->Source)
        return;
    PageElement* source = Branches.front()->Source;
    if (other->AddBranch(source))
        source->RecalculatePoints(true);
}
