// The keyboard table: which keys reach the engine, on press or on release,
// and how a held key's auto-repeat is treated; the view's input state and
// cursor shapes; the question before closing with unsaved changes.
#include "InteractionEngine/EngineTestSupport.h"

#include "InterfaceEngine/Shell/KeyboardShortcuts.h"
#include "InterfaceEngine/Shell/OpenGlView.h"

#include <QtCore/Qt>
#include <QtGui/QKeyEvent>

#include <vector>

using enginetest::EngineTest;

namespace
{
// Plays key presses and releases into KeyboardShortcuts and reads the outcome from the engine:
// element positions, the number of elements on the page, the tool, the copied element and the
// cursor. Several tests call OnKeyDown and OnKeyUp with explicit flags; one builds QKeyEvents and
// goes through OnKeyEvent, whose result also depends on presses seen before. The remaining tests
// cover OpenGlView's conversions and the close button's question, answered in advance. Hooks,
// tool, remembered keys and the posted quit outlive a single call, so the tests put them back
// between rows or at the end.
class KeyboardTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // The hooks set by the tests capture a counter on the test's stack by reference; one left
        // in place would write to a dead variable at the next cursor change.
        InterfaceHooks::OnCursorChanged = nullptr;
        EngineTest::TearDown();
    }
};
}

TEST_F(KeyboardTest, ArrowsMoveOnEveryPressIncludingRepeats)
{
    PageElement* a = AddCounted(100, 100);
    a->SetIsSelected(true);
    struct Case
    {
        int Key;
        double Dx, Dy;
    };
    for (const Case c : {Case{Qt::Key_Left, -5, 0}, Case{Qt::Key_Right, 5, 0}, Case{Qt::Key_Up, 0, 5},
                         Case{Qt::Key_Down, 0, -5}})
    {
        // Read anew for each row because the moves add up: Left takes x from 100 over 95 to 90,
        // and Right then brings it back from 90 to 100. Up raises y, so y grows upwards.
        const double x = a->GetX(), y = a->GetY();
        KeyboardShortcuts::OnKeyDown(c.Key, false, false, false, false);
        KeyboardShortcuts::OnKeyDown(c.Key, true, false, false, false);
        EXPECT_DOUBLE_EQ(a->GetX(), x + 2 * c.Dx);
        EXPECT_DOUBLE_EQ(a->GetY(), y + 2 * c.Dy);
    }
}

TEST_F(KeyboardTest, CtrlDigitsSetTheToolsAndShowTheCursor)
{
    PrimaryWindow::SetNoSHiftHint(true);
    int cursorUpdates = 0;
    InterfaceHooks::OnCursorChanged = [&cursorUpdates] { ++cursorUpdates; };
    // The row for 1 stands last so that DEFAULT is requested while PAN_AND_ZOOM is set; placed
    // first, its check could pass without the key doing anything.
    const std::pair<int, InteractionTool> rows[] = {
        {Qt::Key_2, InteractionTool::FREE_ADD_AND_CONNECT},
        {Qt::Key_3, InteractionTool::HIERARCHICAL_ADD_AND_CONNECT},
        {Qt::Key_4, InteractionTool::ADD},
        {Qt::Key_5, InteractionTool::PAN_AND_ZOOM},
        {Qt::Key_1, InteractionTool::DEFAULT},
    };
    for (const auto& [key, tool] : rows)
    {
        EXPECT_FALSE(KeyboardShortcuts::OnKeyDown(key, false, false, false, false)); // no Ctrl: nothing
        EXPECT_TRUE(KeyboardShortcuts::OnKeyDown(key, false, true, false, false));
        EXPECT_EQ(InteractionEngine::GetInteractionTool(), tool);
    }
    // Ten presses give five updates: a digit with Ctrl reports the cursor once, the same digit
    // without Ctrl not at all.
    EXPECT_EQ(cursorUpdates, 5);
}

TEST_F(KeyboardTest, HoldingCtrlCCopiesOnce)
{
    PageElement* a = AddCounted(100, 100);
    a->SetIsSelected(true);
    KeyboardShortcuts::OnKeyDown(Qt::Key_C, false, true, false, false);
    PageElement* copied = InteractionEngine::GetCopiedPageElement();
    // Stops on null, because the comparison after the repeated Ctrl+C would also hold between two
    // null pointers.
    ASSERT_NE(copied, nullptr);
    KeyboardShortcuts::OnKeyDown(Qt::Key_C, true, true, false, false);
    EXPECT_EQ(InteractionEngine::GetCopiedPageElement(), copied);
    KeyboardShortcuts::OnKeyDown(Qt::Key_V, false, true, false, false);
    KeyboardShortcuts::OnKeyDown(Qt::Key_V, true, true, false, false);
    // The original and one paste make 2; a repeat that pasted as well would make 3.
    EXPECT_EQ(CurrentPage()->PageElements.size(), 2u);
}

TEST_F(KeyboardTest, DeleteActsOnARealReleaseOnly)
{
    PageElement* a = AddCounted(100, 100);
    a->SetIsSelected(true);
    // The press returns false and leaves the element alone, since deletion waits for the release.
    EXPECT_FALSE(KeyboardShortcuts::OnKeyDown(Qt::Key_Delete, false, false, false, false));
    // X11's repeat of a held key: a release and a press, both auto-repeat.
    EXPECT_FALSE(KeyboardShortcuts::OnKeyUp(Qt::Key_Delete, true, false, false));
    EXPECT_EQ(CurrentPage()->PageElements.size(), 1u);
    EXPECT_TRUE(KeyboardShortcuts::OnKeyUp(Qt::Key_Delete, false, false, false));
    EXPECT_TRUE(CurrentPage()->PageElements.empty());
}

namespace
{
// REPEAT is sent as a key press with Qt's auto-repeat flag set; KEYBOARD_LOST is no key event but
// a call to OnKeyboardLost between two events.
enum class KeyStep
{
    PRESS,
    REPEAT,
    RELEASE,
    KEYBOARD_LOST,
};

struct MainWindowKeyCase
{
    const char* Name;
    int Key;
    std::vector<KeyStep> Steps;
    // Whether the selected element went (Delete) or how far it moved (Left).
    bool IsDeleted;
    // Offset in x from the starting 100, compared only when the element is expected to stay.
    double Moved;
};
} // namespace

// Keys as Qt hands them to the main window: only a key whose press the
// main window had acts with its release or its repeats; a key pressed in a
// dialog that closed meanwhile, or held while another window took the
// keyboard, does nothing here.
TEST_F(KeyboardTest, OnlyAKeyPressedInTheMainWindowActsThereWithItsReleaseOrItsRepeats)
{
    const double step = KeyboardShortcuts::ArrowStep;
    using S = KeyStep;
    // A repeat does not count as the press: two repeats and a release delete nothing. Left held is
    // one press and two repeats, so three steps; with the step of 5 expected in the arrow test, x
    // goes from 100 to 85. A lone release must not spoil the whole Delete that follows it.
    const MainWindowKeyCase cases[] = {
        {"Delete pressed and released", Qt::Key_Delete, {S::PRESS, S::RELEASE}, true, 0},
        {"Delete released, its press in a dialog", Qt::Key_Delete, {S::RELEASE}, false, 0},
        {"Delete repeating, then released", Qt::Key_Delete, {S::REPEAT, S::REPEAT, S::RELEASE}, false, 0},
        {"Delete pressed, the keyboard lost, released",
         Qt::Key_Delete,
         {S::PRESS, S::KEYBOARD_LOST, S::RELEASE},
         false,
         0},
        {"a lone release, then a whole Delete", Qt::Key_Delete, {S::RELEASE, S::PRESS, S::RELEASE}, true, 0},
        {"Left held", Qt::Key_Left, {S::PRESS, S::REPEAT, S::REPEAT, S::RELEASE}, false, -3 * step},
        {"Left repeating, its press in a dialog", Qt::Key_Left, {S::REPEAT, S::REPEAT, S::RELEASE}, false, 0},
    };
    for (const MainWindowKeyCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Makes KeyboardShortcuts forget any press remembered from an earlier row or test, so that
        // a row starting with a release or a repeat really has no press before it.
        KeyboardShortcuts::OnKeyboardLost();
        PageElement* a = AddCounted(100, 100);
        a->SetIsSelected(true);
        // Counted after adding, because elements that earlier rows did not delete stay on the
        // page: the third row starts with 2, the fifth with 4 and ends with 3.
        const std::size_t elements = CurrentPage()->PageElements.size();
        for (const KeyStep s : c.Steps)
        {
            if (s == S::KEYBOARD_LOST)
            {
                KeyboardShortcuts::OnKeyboardLost();
                continue;
            }
            const QKeyEvent event(s == S::RELEASE ? QEvent::KeyRelease : QEvent::KeyPress, c.Key, Qt::NoModifier,
                                  119, 0, 0, QString(), s == S::REPEAT);
            KeyboardShortcuts::OnKeyEvent(event, nullptr);
        }
        EXPECT_EQ(CurrentPage()->PageElements.size(), c.IsDeleted ? elements - 1 : elements);
        if (!c.IsDeleted)
        {
            EXPECT_DOUBLE_EQ(a->GetX(), 100 + c.Moved);
            // Without this, the next row's Delete or Left would act on this element too. After a
            // deletion the pointer is not touched again.
            a->SetIsSelected(false);
        }
    }
}

TEST_F(KeyboardTest, CtrlZUndoesAMove)
{
    PageElement* a = AddCounted(100, 100);
    // Moves the pointer 100 to the right, from 150 to 250, so the element goes from x 100 to 200
    // and the undo has a visible distance to take back.
    Drag(150, 150, 250, 150);
    ASSERT_DOUBLE_EQ(a->GetX(), 200);
    KeyboardShortcuts::OnKeyDown(Qt::Key_Z, false, false, false, false);
    EXPECT_DOUBLE_EQ(a->GetX(), 200); // Z alone is no shortcut
    KeyboardShortcuts::OnKeyDown(Qt::Key_Z, false, true, false, false);
    EXPECT_DOUBLE_EQ(a->GetX(), 100);
}

TEST_F(KeyboardTest, ShiftAndCtrlReRunTheLastMoveWithTheNewState)
{
    PageElement* a = AddCounted(100, 100);
    PageElement* b = AddCounted(500, 100);
    a->SetIsSelected(true);
    int cursorUpdates = 0;
    InterfaceHooks::OnCursorChanged = [&cursorUpdates] { ++cursorUpdates; };
    MoveTo(550, 150);
    ASSERT_EQ(InteractionEngine::GetInteractionCursor(), InteractionCursor::NORMAL);
    // The flags describe the modifiers before this event, and the key itself supplies the change:
    // Shift goes down with its flag still false, yet the cursor turns to CONNECT without another
    // mouse move.
    KeyboardShortcuts::OnKeyDown(Qt::Key_Shift, false, false, false, false);
    EXPECT_EQ(InteractionEngine::GetInteractionCursor(), InteractionCursor::CONNECT);
    KeyboardShortcuts::OnKeyDown(Qt::Key_Control, false, false, true, false);
    EXPECT_EQ(InteractionEngine::GetInteractionCursor(), InteractionCursor::NORMAL);
    // The reverse case: Ctrl's flag is still true at its own release, but the engine must see
    // Shift alone, which brings CONNECT back.
    KeyboardShortcuts::OnKeyUp(Qt::Key_Control, false, true, true);
    EXPECT_EQ(InteractionEngine::GetInteractionCursor(), InteractionCursor::CONNECT);
    // The auto-repeat release of a held Shift is no release.
    KeyboardShortcuts::OnKeyUp(Qt::Key_Shift, true, false, true);
    EXPECT_EQ(InteractionEngine::GetInteractionCursor(), InteractionCursor::CONNECT);
    KeyboardShortcuts::OnKeyUp(Qt::Key_Shift, false, false, true);
    EXPECT_EQ(InteractionEngine::GetInteractionCursor(), InteractionCursor::NORMAL);
    // One update for each real change: Shift down, Ctrl down, Ctrl up, Shift up. Neither the mouse
    // move nor the auto-repeat release adds one.
    EXPECT_EQ(cursorUpdates, 4);
    EXPECT_FALSE(b->IsSelected());
}

TEST(OpenGlViewTest, CursorShapesAndInputStates)
{
    const std::pair<InteractionCursor, Qt::CursorShape> rows[] = {
        {InteractionCursor::NORMAL, Qt::ArrowCursor},       {InteractionCursor::MOVE, Qt::SizeAllCursor},
        {InteractionCursor::PAN, Qt::OpenHandCursor},       {InteractionCursor::RESIZE_LEFT, Qt::SizeHorCursor},
        {InteractionCursor::RESIZE_RIGHT, Qt::SizeHorCursor}, {InteractionCursor::RESIZE_TOP, Qt::SizeVerCursor},
        {InteractionCursor::RESIZE_BOTTOM, Qt::SizeVerCursor},
    };
    for (const auto& [kind, shape] : rows)
        EXPECT_EQ(OpenGlView::CursorFor(kind).shape(), shape);

    const InputState moving = OpenGlView::MakeInputState(Qt::LeftButton, Qt::ShiftModifier, true);
    EXPECT_TRUE(moving.IsLeftMouseButtonPressed);
    EXPECT_TRUE(moving.IsShiftKeyPressed);
    EXPECT_FALSE(moving.IsControlKeyPressed);
    // With false as the last argument the left button is not reported as held although it is
    // passed in; the modifiers are reported either way.
    const InputState pressing = OpenGlView::MakeInputState(Qt::LeftButton, Qt::ControlModifier, false);
    EXPECT_FALSE(pressing.IsLeftMouseButtonPressed);
    EXPECT_TRUE(pressing.IsControlKeyPressed);
    EXPECT_FALSE(pressing.IsRightMouseButtonPressed);
}

TEST_F(KeyboardTest, ClosingAsksOnlyWithUnsavedChangesAndNoKeepsRunning)
{
    struct Case
    {
        bool Dirty;
        int Answer;
        bool ExpectQuestion;
    };
    // The clean book is paired with the answer No on purpose: it must quit all the same, which
    // shows that the answer plays no part when nothing is unsaved.
    for (const Case c : {Case{false, MessageBox::ID_NO, false}, Case{true, MessageBox::ID_NO, true},
                         Case{true, MessageBox::ID_YES, true}})
    {
        Boxes.clear();
        Answer = c.Answer;
        InteractionEngine::GetBook()->SetIsDirty(c.Dirty, true);
        const bool quitBefore = PrimaryWindow::IsQuitPosted();
        // A quit still posted from the row before would let the final check pass even if the close
        // button did nothing.
        ASSERT_FALSE(quitBefore) << "a previous case posted the quit";
        PrimaryWindow::OnCloseButtonClicked();
        EXPECT_EQ(Captions(),
                  c.ExpectQuestion ? std::vector<std::string>{"Warning - Unsaved changes"} : std::vector<std::string>{});
        EXPECT_EQ(PrimaryWindow::IsQuitPosted(), !c.Dirty || c.Answer == MessageBox::ID_YES);
        // The posted quit is shared by the whole process, so it is withdrawn before the next row
        // and before other tests run.
        PrimaryWindow::ResetQuitMessage();
    }
}
