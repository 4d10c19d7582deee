// What the editor view takes from the interaction engine: the cursor kind for
// the hover and selection marks, the connection drag handles and the preview
// connection.
#include "RenderEngine/RenderTestSupport.h"

#include "BaseEngine/DragConnector.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InteractionEngine/InteractionEngineState.h"

using namespace rendertest;

// The interaction engine's state that only mouse handling changes.
class InteractionEngineTestAccess
{
public:
    // Writes the cursor straight into the engine's state, so no mouse event has to be made up. The
    // state outlives a test, which is why TearDown sets NORMAL again.
    static void SetInteractionCursor(InteractionCursor cursor) { InteractionEngine::state().interactionCursor_ = cursor; }
    static void SetIsPreviewConnectionVisible(bool visible)
    {
        InteractionEngine::state().isPreviewConnectionVisible_ = visible;
    }
};

namespace
{
const TalvermindColor kFill(0.33, 0.8, 0.7, 255);

class RenderEditorStateTest : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        // A skip in the base SetUp only ends that function, so it has to be asked about here,
        // before the engine calls that rely on an OpenGL context.
        if (IsSkipped())
            return;
        InteractionEngine::Initialize(kSize, kSize);
        InteractionEngine::OnOpenGlContextReady();
        // From here on page_ is the engine's own page, so RenderEditor draws the page the engine
        // works on.
        page_ = InteractionEngine::GetPage();
    }

    void TearDown() override
    {
        // Google Test runs TearDown after a skipped SetUp too; without a context the engine was
        // not initialized and there is nothing to put back.
        if (context_) {
            InteractionEngineTestAccess::SetInteractionCursor(InteractionCursor::NORMAL);
            InteractionEngineTestAccess::SetIsPreviewConnectionVisible(false);
            InteractionEngine::ClearMemory();
        }
        RenderFixture::TearDown();
    }

    // The editor's own frame step draws the view it set up (0..kSize).
    void RenderEditor()
    {
        RenderEngine::RenderPage(page_);
    }
};

// The circle fills the box 50..150, so (50, 100) lies both on the rectangle's left edge and on the
// circle. Red there means the rectangle covers the hover outline, white means that only the
// outline is left.
TEST_F(RenderEditorStateTest, MoveCursorTurnsTheSelectionRectangleIntoTheShapeOutline)
{
    PageElement* circle = AddElement("Circle", 50, 50, 100, 100, kFill);
    circle->SetIsSelected(true);
    circle->SetIsHovered(true);
    const struct
    {
        InteractionCursor Cursor;
        Rgba Corner;     // the bounding rectangle's corner
        Rgba LeftPoint;  // the circle's leftmost point
    } cases[] = {
        {InteractionCursor::NORMAL, kRed, kRed},
        {InteractionCursor::RESIZE_LEFT, kRed, kRed},
        {InteractionCursor::MOVE, ColorOf(*RenderEngine::CreateDefaultBackgroundColor()), kWhite},
    };
    for (const auto& c : cases) {
        InteractionEngineTestAccess::SetInteractionCursor(c.Cursor);
        RenderEditor();
        EXPECT_TRUE(Near(ReadPixel(50, 51), c.Corner, 8)) << static_cast<int>(c.Cursor) << ReadPixel(50, 51);
        EXPECT_TRUE(Near(ReadPixel(50, 100), c.LeftPoint, 8)) << static_cast<int>(c.Cursor) << ReadPixel(50, 100);
    }
}

TEST_F(RenderEditorStateTest, VisibleDragHandlesAreDrawnBesideTheSelectedElement)
{
    PageElement* element = AddElement("Square", 50, 50, 60, 60, kFill);
    const Rgba background = ColorOf(*RenderEngine::CreateDefaultBackgroundColor());
    // The right handle: (x + w + 5, y + h / 2 - 16), 32 by 32: centre (131, 80).
    InteractionEngine::UpdateDragConnectors();
    RenderEditor();
    EXPECT_EQ(CountDifferent(115, 64, 32, 32, background, 0), 0);

    element->SetIsSelected(true);
    InteractionEngine::UpdateDragConnectors();
    ASSERT_TRUE(InteractionEngine::GetDragConnectors()[0]->IsVisible());
    ASSERT_NE(InteractionEngine::GetDragConnectors()[0]->TextTexture, 0u);
    RenderEditor();
    // The window is the handle's box less 2 pixels on all sides, 28 x 28 = 784 pixels; more than
    // half of them have to differ.
    EXPECT_GT(CountDifferent(117, 66, 28, 28, background, 8), 400);
    // Up, left and down handles too.
    EXPECT_FALSE(Near(ReadPixel(80, 131), background, 8)) << ReadPixel(80, 131);
    // The left and lower handles end 5 before the edge at 50 and span 13 to 45, so both centres
    // lie at 29.
    EXPECT_FALSE(Near(ReadPixel(29, 80), background, 8)) << ReadPixel(29, 80);
    EXPECT_FALSE(Near(ReadPixel(80, 29), background, 8)) << ReadPixel(80, 29);
    // The handle's circle leaves the corners of its box empty.
    EXPECT_TRUE(Near(ReadPixel(116, 65), background, 0)) << ReadPixel(116, 65);
}

TEST_F(RenderEditorStateTest, PreviewConnectionIsBlueAndSixWideUpToItsFloatingTarget)
{
    PageElement* source = AddElement("Square", 20, 80, 40, 40, kFill);
    PageElement* floating = InteractionEngine::GetPreviewConnectionTarget();
    ASSERT_NE(floating, nullptr);
    floating->MoveTo(170.0, 97.0);
    HyperConnection* preview = InteractionEngine::GetPreviewConnection();
    preview->ConnectSourceToTarget(source, floating);
    // The points are set after connecting and without mid points, so the line runs straight from
    // the source's right edge, 20 + 40 = 60, along y = 100.
    preview->SetTargetConnectionPoint({170.0, 100.0});
    preview->Branches.front()->SetSourceConnectionPoint({60.0, 100.0});
    preview->Branches.front()->SetMidPoints({});

    const Rgba background = ColorOf(*RenderEngine::CreateDefaultBackgroundColor());
    RenderEditor();
    EXPECT_TRUE(Near(ReadPixel(110, 100), background, 0)) << "hidden while not shown";

    InteractionEngineTestAccess::SetIsPreviewConnectionVisible(true);
    RenderEditor();
    EXPECT_TRUE(Near(ReadPixel(110, 100), kBlue, 8)) << ReadPixel(110, 100);
    EXPECT_TRUE(Near(ReadPixel(110, 102), kBlue, 8)) << ReadPixel(110, 102);
    EXPECT_TRUE(Near(ReadPixel(110, 97), kBlue, 8)) << ReadPixel(110, 97);
    EXPECT_TRUE(Near(ReadPixel(110, 105), background, 0)) << ReadPixel(110, 105);
    // The preview belongs to the engine, so it is unhooked from this test's elements before they
    // go.
    preview->ConnectSourceToTarget(nullptr, nullptr);
}

// The visible flag stays false here, yet the line is expected, because both ends are elements of
// the page.
TEST_F(RenderEditorStateTest, PreviewIntoARealElementIsDrawnWithThePage)
{
    PageElement* source = AddElement("Square", 20, 80, 40, 40, kFill);
    PageElement* target = AddElement("Square", 150, 80, 40, 40, kFill);
    HyperConnection* preview = InteractionEngine::GetPreviewConnection();
    preview->ConnectSourceToTarget(source, target);
    preview->SetTargetConnectionPoint({150.0, 100.0});
    preview->Branches.front()->SetSourceConnectionPoint({60.0, 100.0});
    preview->Branches.front()->SetMidPoints({});
    RenderEditor();
    // Row 102 is reached only by the wide preview line; an ordinary one, 2 wide, covers rows 99
    // and 100.
    EXPECT_TRUE(Near(ReadPixel(100, 102), kBlue, 8)) << ReadPixel(100, 102);
    preview->ConnectSourceToTarget(nullptr, nullptr);
}
} // namespace
