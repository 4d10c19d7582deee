// Pulling a connection from a drag handle and releasing it onto an element,
// a branch or empty canvas; and every path without the floating target.
#include "EngineTestSupport.h"

#include "BaseEngine/DragConnector.h"
#include "support/GlTestContext.h"

using enginetest::EngineTest;

namespace
{
// The centre of the element's right handle (the element being the one selected).
std::pair<double, double> rightHandleCentre()
{
    // The handles take their places from the selection, so they are brought up to date before one
    // is read. Select the element first, and ask again after a change of selection.
    InteractionEngine::UpdateDragConnectors();
    const DragConnector& handle = *InteractionEngine::GetDragConnectors()[0];
    return {handle.GetX() + handle.GetWidth() / 2, handle.GetY() + handle.GetHeight() / 2};
}

// Checks the links from both ends. An incoming connection must name the element holding it as its
// target and must not be the preview. An outgoing branch must lead to a connection whose target is
// on this page, a negative index meaning not found. A connection still tied to the floating target
// fails here.
bool everyConnectionHasATargetOnThePage(Page* page)
{
    for (const auto& element : page->PageElements)
    {
        for (const HyperConnection* connection : element->GetInConnections())
            if (connection->Target != element.get() || connection->IsPreview)
                return false;
        for (const HyperConnectionBranch* branch : element->GetOutBranches())
            if (!branch->Connection || !branch->Connection->Target ||
                page->FindPageElementIndex(branch->Connection->Target) < 0)
                return false;
    }
    return true;
}
}

// The target covers x 600 to 800 and y 300 to 400, so (650, 350) is inside it. The connection made
// must be a real one, while the engine's preview is left empty and ready for the next pull.
TEST_F(EngineTest, AHandleReleasedOnAnElementConnectsAndDeselects)
{
    PageElement* source = AddCounted(100, 300);
    PageElement* target = AddCounted(600, 300);
    source->SetIsSelected(true);
    const auto [hx, hy] = rightHandleCentre();
    Press(hx, hy);
    EXPECT_TRUE(InteractionEngine::GetDragConnectors()[0]->IsSelected());
    MoveTo(650, 350, Keys(false, false, true));
    EXPECT_TRUE(InteractionEngine::GetIsPreviewConnectionVisible());
    Release(650, 350);
    ASSERT_EQ(target->GetInConnections().size(), 1u);
    EXPECT_FALSE(target->GetInConnections().front()->IsPreview);
    EXPECT_EQ(target->GetInConnections().front()->Branches.front()->Source, source);
    EXPECT_EQ(Branches(), 1);
    EXPECT_TRUE(Selected().empty());
    EXPECT_FALSE(InteractionEngine::GetDragConnectors()[0]->IsSelected());
    EXPECT_TRUE(InteractionEngine::GetPreviewConnection()->IsPreview);
    EXPECT_TRUE(InteractionEngine::GetPreviewConnection()->Branches.empty());
    EXPECT_TRUE(everyConnectionHasATargetOnThePage(CurrentPage()));

    // Once more onto the connected element: nothing, the selection stays.
    source->SetIsSelected(true);
    // The first release cleared the selection, so the handle's place is worked out again for the
    // newly selected source. The second pull must not add a duplicate branch.
    const auto [hx2, hy2] = rightHandleCentre();
    Press(hx2, hy2);
    MoveTo(650, 350, Keys(false, false, true));
    Release(650, 350);
    EXPECT_EQ(Branches(), 1);
    EXPECT_EQ(target->GetInConnections().size(), 1u);
}

TEST_F(EngineTest, AHandleReleasedOnAnElementWithoutAMoveThereStillConnectsIt)
{
    REQUIRE_GL_CONTEXT(context, 64, 64);
    // This gives the engine its floating target. Without the call GetPreviewConnectionTarget is
    // null and a pull over empty canvas shows no preview.
    InteractionEngine::OnOpenGlContextReady();
    PageElement* source = AddCounted(100, 300);
    PageElement* target = AddCounted(600, 300);
    source->SetIsSelected(true);
    const auto [hx, hy] = rightHandleCentre();
    Press(hx, hy);
    // The last move was over empty canvas: the preview ends in the floating target.
    MoveTo(450, 600, Keys(false, false, true));
    ASSERT_TRUE(InteractionEngine::GetIsPreviewConnectionVisible());
    // Unlike Press, Release sends no move first, so the engine learns of the target only from the
    // release point. It has to move the connection from the floating target to the element found
    // there.
    Release(650, 350);
    ASSERT_EQ(target->GetInConnections().size(), 1u);
    EXPECT_EQ(target->GetInConnections().front()->Target, target);
    EXPECT_EQ(CurrentPage()->PageElements.size(), 2u);
    EXPECT_EQ(Branches(), 1);
    EXPECT_TRUE(everyConnectionHasATargetOnThePage(CurrentPage()));
    // The floating target must let go of the connection, or the same connection would hang on two
    // elements.
    EXPECT_TRUE(InteractionEngine::GetPreviewConnectionTarget()->GetInConnections().empty());
}

TEST_F(EngineTest, AHandleReleasedOnEmptyCanvasMakesAConnectedElementThere)
{
    REQUIRE_GL_CONTEXT(context, 64, 64);
    InteractionEngine::OnOpenGlContextReady();
    InteractionEngine::SetDefaultSize(100, 100);
    PageElement* source = AddCounted(100, 300);
    source->SetIsSelected(true);
    const auto [hx, hy] = rightHandleCentre();
    Press(hx, hy);
    MoveTo(700, 350, Keys(false, false, true));
    ASSERT_TRUE(InteractionEngine::GetIsPreviewConnectionVisible());
    // Read before the release, because the release turns the pull into a real connection and
    // starts a fresh preview.
    const ConnectionDirection side = InteractionEngine::GetPreviewConnection()->GetTargetConnectionDirection();
    Release(700, 350);

    ASSERT_EQ(CurrentPage()->PageElements.size(), 2u);
    PageElement* made = nullptr;
    for (const auto& element : CurrentPage()->PageElements)
        if (element.get() != source)
            made = element.get();
    const double scale = PrimaryWindow::GetPixelScale();
    // Holds exactly when the width is no more than 250 times the scale: a smaller width is
    // compared with itself, a larger one with the limit.
    EXPECT_NEAR(made->GetWidth(), std::min(250 * scale, made->GetWidth()), 1e-9);
    EXPECT_EQ(made->GetText(), "Text");
    EXPECT_TRUE(made->IsSelected());
    EXPECT_FALSE(source->IsSelected());
    EXPECT_EQ(Elements(), 2);
    EXPECT_EQ(Branches(), 1);
    EXPECT_EQ(TextEdits, 1);
    ASSERT_EQ(made->GetInConnections().size(), 1u);
    EXPECT_FALSE(made->GetInConnections().front()->IsPreview);
    // When the connection enters from the left, the release point becomes the middle of the
    // element's left edge. A height of 100 would put its y at 300. Other sides are not checked
    // here.
    if (side == ConnectionDirection::LEFT)
    {
        EXPECT_NEAR(made->GetX(), 700, 1e-9);
        EXPECT_NEAR(made->GetY() + made->GetHeight() / 2, 350, 1e-9);
    }
    // A fresh floating target and preview for the next pull.
    EXPECT_NE(InteractionEngine::GetPreviewConnectionTarget(), made);
    EXPECT_TRUE(InteractionEngine::GetPreviewConnection()->IsPreview);
    EXPECT_TRUE(everyConnectionHasATargetOnThePage(CurrentPage()));
}

TEST_F(EngineTest, WithoutTheFloatingTargetEveryHandlePathCopes)
{
    // A precondition of the test: the fixture never calls OnOpenGlContextReady, so there is no
    // floating target to pull to. The pull must then show nothing, and the release must add
    // neither an element nor a branch.
    ASSERT_EQ(InteractionEngine::GetPreviewConnectionTarget(), nullptr);
    PageElement* source = AddCounted(100, 300);
    source->SetIsSelected(true);
    const auto [hx, hy] = rightHandleCentre();
    Press(hx, hy);
    MoveTo(700, 600, Keys(false, false, true));
    EXPECT_FALSE(InteractionEngine::GetIsPreviewConnectionVisible());
    Release(700, 600);
    EXPECT_EQ(CurrentPage()->PageElements.size(), 1u);
    EXPECT_EQ(Branches(), 0);
    EXPECT_TRUE(everyConnectionHasATargetOnThePage(CurrentPage()));
}

TEST_F(EngineTest, AHandleReleasedOnABranchJoinsItsConnection)
{
    PageElement* a = AddCounted(100, 100, 100, 100);
    PageElement* b = AddCounted(700, 100, 100, 100);
    HyperConnection* connection = Connect({a}, b);
    PageElement* source = AddCounted(100, 500, 100, 100);
    source->SetIsSelected(true);
    // a and b stand level with each other, so the y of the connection's end also fits the branch
    // at x 450, midway in the gap from 200 to 700.
    const double branchY = connection->GetTargetConnectionPoint().second;
    const auto [hx, hy] = rightHandleCentre();
    Press(hx, hy);
    // Over the branch the preview stays on the source; it is shown once the
    // mouse passed over empty canvas with a floating target, so force the
    // branch case through a pull that is visible: over b first.
    MoveTo(750, 150, Keys(false, false, true));
    ASSERT_TRUE(InteractionEngine::GetIsPreviewConnectionVisible());
    // Release on the branch (no element there).
    Release(450, branchY);
    // The source joins the existing connection as its second branch instead of getting one of its
    // own. Unlike a release on an element, this one keeps the source selected.
    EXPECT_EQ(connection->Branches.size(), 2u);
    EXPECT_EQ(Branches(), 2);
    EXPECT_TRUE(source->IsSelected());
    EXPECT_TRUE(everyConnectionHasATargetOnThePage(CurrentPage()));
}

// The source is already the target of this connection, so joining its branch would make the
// element feed itself. The pull passes over the other element only to make the preview visible,
// and that element must gain nothing, as the release point decides and not the last move.
TEST_F(EngineTest, AHandleReleasedOnABranchIntoTheSourceItselfChangesNothing)
{
    PageElement* source = AddCounted(700, 100, 100, 100);
    PageElement* a = AddCounted(100, 100, 100, 100);
    PageElement* other = AddCounted(700, 500, 100, 100);
    HyperConnection* connection = Connect({a}, source);
    source->SetIsSelected(true);
    const double branchY = connection->GetTargetConnectionPoint().second;
    const auto [hx, hy] = rightHandleCentre();
    Press(hx, hy);
    MoveTo(750, 550, Keys(false, false, true));
    ASSERT_TRUE(InteractionEngine::GetIsPreviewConnectionVisible());
    Release(400, branchY);
    EXPECT_EQ(connection->Branches.size(), 1u);
    EXPECT_EQ(Branches(), 1);
    EXPECT_TRUE(other->GetInConnections().empty());
}

TEST_F(EngineTest, AMoveWithTheButtonUpLetsGoOfThePulledConnection)
{
    PageElement* source = AddCounted(100, 300);
    PageElement* target = AddCounted(600, 300);
    source->SetIsSelected(true);
    const auto [hx, hy] = rightHandleCentre();
    Press(hx, hy);
    MoveTo(650, 350, Keys(false, false, true));
    ASSERT_TRUE(InteractionEngine::GetIsPreviewConnectionVisible());
    // Ctrl pressed: the simulated move has the button up.
    InteractionEngine::SimulateMouseMove(Keys(true));
    EXPECT_FALSE(InteractionEngine::GetIsPreviewConnectionVisible());
    EXPECT_FALSE(InteractionEngine::GetDragConnectors()[0]->IsSelected());
    // Moving with the button down again must not revive the pull, since only a press on a handle
    // starts one. The release over the target therefore connects nothing.
    MoveTo(660, 360, Keys(true, false, true));
    Release(660, 360, Keys(true));
    EXPECT_TRUE(target->GetInConnections().empty());
    EXPECT_EQ(Branches(), 0);
}
