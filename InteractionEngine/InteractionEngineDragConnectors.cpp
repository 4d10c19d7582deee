// The release of a connection pulled from a drag handle: onto an element
// (connect), onto a branch (join its connection) or onto empty canvas (a new
// element at the end of the connection).
#include "InteractionEngine/InteractionEngine.h"
#include "InteractionEngine/InterfaceHooks.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/DragConnector.h"
#include "BaseEngine/HyperConnection.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"

// A hovered element that is not selected takes precedence over a hovered branch. A release on an
// element that is already selected, with no branch hovered, enters the second case but fails its
// !hovered test, so nothing is made.
void InteractionEngine::onLeftMouseUpDefaultPreview(double x, double y, InputState inputState,
                                                    HoverStatus& hoverStatus)
{
    InteractionEngineState& s = state();
    Page* page = s.page_;
    Book* book = s.book_.get();
    PageElement* hovered = hoverStatus.HoveredElement;
    HyperConnectionBranch* hoveredBranch = hoverStatus.HoveredBranch;
    DragConnector* handle = hoverStatus.SelectedDragConnector;
    PageElement* source = handle ? handle->GetPageElement() : nullptr;
    HyperConnection* preview = s.previewConnection_.get();

    if (hovered && !hovered->IsSelected())
    {
        // 1. Onto another element.
        if (handle && source && !hovered->IsConnectedTo(source))
        {
            const int before = book->GetAllBranchesCount();
            if (!refuseMoreBranches(1))
            {
                // The release may come without a move onto the element:
                // connect it here, so the real connection always has a target.
                preview->ConnectSourceToTarget(source, hovered);
                // The connection is made real and counted only if the preview now runs from the
                // source to the hovered element with a single branch. Otherwise the branch count
                // stays as it was.
                if (preview->Target == hovered && preview->Branches.size() == 1 &&
                    preview->Branches.front()->Source == source)
                {
                    book->AddToAllBranchesCount(1);
                    makePreviewConnectionReal();
                    noticeCounts(before, false);
                }
            }
            // The selection is cleared even when the branch limit refused the connection. The loop
            // uses a copy because deselecting may alter the page's list.
            for (PageElement* element : std::vector<PageElement*>(page->GetSelectedPageElements()))
                element->SetIsSelected(false);
            notifySelectionChangedIfChanged();
        }
    }
    else if (!hoveredBranch)
    {
        // 2. Onto empty canvas: the floating target becomes a new element.
        PageElement* target = s.previewConnectionTarget_.get();
        // The two refusals stand last because they show a message: it should appear only when the
        // release would really have made something.
        if (!hovered && handle && source && target && !refuseMoreElements() && !refuseMoreBranches(1))
        {
            // The new element has a fixed size of 250 by 150, scaled in the same way as
            // SetDefaultSize, and does not use the default size.
            const double w = 250.0 * PrimaryWindow::GetPixelScale();
            const double h = 150.0 * PrimaryWindow::GetPixelScale();
            // The preview ends in the floating target, which sits at the mouse.
            if (preview->Target != target)
            {
                target->MoveTo(x, y);
                preview->ConnectSourceToTarget(source, target);
            }
            // The floating target's position is where the connection ends. It has to become a
            // point on the edge of the full-sized element, not simply its corner.
            const double bx = target->GetX();
            const double by = target->GetY();
            double left = bx;
            double bottom = by;
            // The direction names the side on which the connection arrives, and the corner is
            // shifted so that the middle of that side lies on the end point. For TOP at (400, 300)
            // with w = 250 and h = 150, left is 275 and bottom is 150: the top edge is at 300 and
            // its middle at 400. STRAIGHT puts the lower left corner on the point.
            switch (preview->GetTargetConnectionDirection())
            {
            case ConnectionDirection::LEFT:
                bottom = by - h / 2.0;
                break;
            case ConnectionDirection::RIGHT:
                left = bx - w;
                bottom = by - h / 2.0;
                break;
            case ConnectionDirection::BOTTOM:
                left = bx - w / 2.0;
                break;
            case ConnectionDirection::TOP:
                left = bx - w / 2.0;
                bottom = by - h;
                break;
            case ConnectionDirection::STRAIGHT:
                break;
            }
            // Tested with the shifted corner and before anything is moved or counted, so a failure
            // adds no element.
            if (!isOutsidePlacementBound(left, bottom) && preview->Target == target)
            {
                const int before = book->GetAllBranchesCount();
                // The floating target itself becomes the real element, so the preview already
                // points at the right object. Its clone takes over as the floating target for the
                // next pull, and is made before the page, id, size and text are set, so it carries
                // none of these changes.
                std::unique_ptr<PageElement> created = std::move(s.previewConnectionTarget_);
                s.previewConnectionTarget_ = created->Clone();
                created->SetPage(page);
                page->PageElements.push_back(std::move(created));
                PageElement* element = page->PageElements.back().get();
                book->AssignPageElementId(element);
                book->AddToAllPageElementsCount(1);
                element->SetSize(w, h);
                element->SetText("Text");

                book->AddToAllBranchesCount(1);
                makePreviewConnectionReal();

                for (auto it = page->PageElements.rbegin(); it != page->PageElements.rend(); ++it)
                    (*it)->SetIsSelected(false);
                element->SetIsSelected(true);
                notifySelectionChangedIfChanged();
                // Moved only now, to the corner worked out from the final size. The connection
                // points and the area are renewed after the move, and the sort comes after both
                // because it depends on where the element lies.
                element->MoveTo(left, bottom);
                element->RecalculatePoints(true);
                element->ComputeArea();
                page->SortPageElements();
                EditText();
                noticeCounts(before, true);
            }
        }
    }
    else if (preview->Branches.size() == 1)
    {
        // 3. Onto a branch: a new branch from the source joins its connection.
        PageElement* pulledFrom = preview->Branches.front()->Source;
        // The hovered branch only leads to its connection; the new branch joins that connection
        // and so shares its target. The source must differ from the hovered branch's source and
        // from the target, and must not be connected to the target yet.
        HyperConnection* other = hoveredBranch->Connection;
        PageElement* otherTarget = other ? other->Target : nullptr;
        // Checked before counting: the model refuses a branch from the
        // connection's own target.
        if (pulledFrom && other && otherTarget && pulledFrom != hoveredBranch->Source && pulledFrom != otherTarget &&
            !pulledFrom->IsConnectedTo(otherTarget) && !refuseMoreBranches(1))
        {
            const int before = book->GetAllBranchesCount();
            const std::size_t branchesBefore = other->Branches.size();
            preview->MergeIntoConnection(other);
            // The merge may add nothing, so the branch is counted only when the other connection
            // has really grown.
            if (other->Branches.size() > branchesBefore)
                book->AddToAllBranchesCount(1);
            // The preview has handed over its branch and is released; the local pointer must not
            // be used from here on.
            releasePreviewConnection();
            s.isPreviewConnectionVisible_ = false;
            noticeCounts(before, false);
        }
    }
    // Reached by every outcome, refusals included, so no handle stays selected after the release.
    deselectDragConnectors();
}
