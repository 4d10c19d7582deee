// The toolbar's layout and tool group, and the shortcut table: each row, the
// auto-repeat rules, F5 with and without Ctrl, Delete on release; keys typed
// into a text control of the main window reach no row, a click on a button
// leaves the keyboard where it was, and Alt+F4 closes the window through its
// close request.
#include "ShellTestSupport.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QTextCursor>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include "InterfaceEngine/Panel/TheWidget.h"
#include "InterfaceEngine/Shell/KeyboardShortcuts.h"
#include "InterfaceEngine/Shell/TheToolbar.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/GoodMultiLineTextBox.h"
#include "InterfaceEngine/Toolkit/GoodTextBox.h"

#include <algorithm>
#include <memory>
#include <utility>

using shelltest::ShellTest;

namespace
{
// The expected toolbar layout at one DPI, in pixels of the main window. Side is the width and
// height of a button and Top its upper edge, while IconMargin is measured from the button's own
// corner. Both lists of left edges run from left to right, because the test sorts what it finds in
// that order before comparing.
struct ToolbarGeometry
{
    double Dpi;
    int ToolbarHeight;
    std::vector<int> ButtonLefts;
    std::vector<int> SeparatorLefts;
    int Side;
    int Top;
    int SeparatorWidth;
    int SeparatorHeight;
    int IconSide;
    int IconMargin;
};

class ToolbarGeometryTest : public ShellTest, public ::testing::WithParamInterface<ToolbarGeometry>
{
protected:
    // ShellTest::SetUp calls this while it makes the window, so the window already has the
    // parameter's DPI when the test body starts.
    double Dpi() const override { return GetParam().Dpi; }
};

TEST_P(ToolbarGeometryTest, ButtonsAndSeparatorsFollowEachOther)
{
    const ToolbarGeometry& expected = GetParam();
    ASSERT_EQ(PrimaryWindow::GetToolbarHeight(), expected.ToolbarHeight);
    std::vector<ButtonInfo*> buttons;
    // The toolbar's buttons are spread over two groups, and group 5 holds the tools. Neither the
    // group number nor the order inside a group gives the place on the screen, so the buttons are
    // sorted by their left edge below.
    for (int group : {4, 5})
        for (ButtonInfo* button : ButtonCreator::GetGroup(group))
            buttons.push_back(button);
    std::sort(buttons.begin(), buttons.end(),
              [](ButtonInfo* a, ButtonInfo* b) { return InMainWindow(a).left() < InMainWindow(b).left(); });
    // This has to stop the test on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(buttons.size(), expected.ButtonLefts.size());
    for (std::size_t i = 0; i < buttons.size(); ++i)
    {
        EXPECT_EQ(InMainWindow(buttons[i]), QRect(expected.ButtonLefts[i], expected.Top, expected.Side, expected.Side))
            << "button " << i;
        int left, top, width, height;
        // The box is relative to the button, so left and top both equal the icon margin wherever
        // the button stands.
        ButtonCreator::GetIconBox(*buttons[i], left, top, width, height);
        EXPECT_EQ(QRect(left, top, width, height),
                  QRect(expected.IconMargin, expected.IconMargin, expected.IconSide, expected.IconSide));
        EXPECT_FALSE(buttons[i]->Tooltip.empty());
    }
    // The bottom panel has separators of its own: only the toolbar's count.
    std::vector<ButtonInfo*> separators;
    for (ButtonInfo* separator : ButtonCreator::GetGroup(6))
        if (separator->Hwnd && separator->Hwnd->parentWidget() == PrimaryWindow::GetToolbar())
            separators.push_back(separator);
    std::sort(separators.begin(), separators.end(),
              [](ButtonInfo* a, ButtonInfo* b) { return InMainWindow(a).left() < InMainWindow(b).left(); });
    ASSERT_EQ(separators.size(), expected.SeparatorLefts.size());
    for (std::size_t i = 0; i < separators.size(); ++i)
    {
        // Separators begin directly under the title bar, higher than the buttons, which start at
        // Top.
        EXPECT_EQ(InMainWindow(separators[i]),
                  QRect(expected.SeparatorLefts[i], PrimaryWindow::GetTitlebarHeight(), expected.SeparatorWidth,
                        expected.SeparatorHeight));
        EXPECT_TRUE(separators[i]->ExactBackground);
        EXPECT_EQ(separators[i]->HoveredImage, nullptr); // no hover look
    }
}

// At 192 DPI neighbouring buttons are 70 pixels apart, 60 for the side and 10 for the gap. The
// button at 240 is followed by a separator at 310, and the next button comes 34 further on, at
// 344. At 144 DPI the steps are 52 and 25: 178, 230, 255. The icon with its two margins fills 40 +
// 20 = 60 at the larger size but 30 + 14 = 44 of 45 at the smaller, so the second row cannot be
// had by simply scaling the first.
INSTANTIATE_TEST_SUITE_P(
    ToolbarHeights, ToolbarGeometryTest,
    ::testing::Values(ToolbarGeometry{192.0, 80, {30, 100, 170, 240, 344, 414, 484, 554, 624, 728, 798, 902, 972},
                                      {310, 694, 868}, 60, 57, 26, 76, 40, 10},
                      ToolbarGeometry{144.0, 60, {22, 74, 126, 178, 255, 307, 359, 411, 463, 540, 592, 669, 721},
                                      {230, 515, 644}, 45, 42, 19, 57, 30, 7}));

TEST_F(ShellTest, DefaultToolIsSelectedAtStartAndTheToolsAreARadioGroup)
{
    EXPECT_TRUE(TheToolbar::DefaultToolButton->IsSelected);
    EXPECT_EQ(InteractionEngine::GetInteractionTool(), InteractionTool::DEFAULT);
    // Click sends a real press and release, so this goes through the button's own mouse handling.
    // Selecting one tool must clear the other and also change the tool of the interaction engine.
    Click(TheToolbar::AddToolButton);
    EXPECT_TRUE(TheToolbar::AddToolButton->IsSelected);
    EXPECT_FALSE(TheToolbar::DefaultToolButton->IsSelected);
    EXPECT_EQ(InteractionEngine::GetInteractionTool(), InteractionTool::ADD);
    EXPECT_EQ(TheToolbar::AddToolButton->Tooltip, "Add tool (Ctrl+4)");
}

// What the shortcut table reached, recorded through the slots and the tool.
class ShortcutTest : public ShellTest
{
protected:
    // The base makes the window first. The slots are then replaced by recorders that add a short
    // text to Calls, so a test can compare which commands ran and in what order.
    void SetUp() override
    {
        ShellTest::SetUp();
        ShellSlots::Copy = [this] { Calls.push_back("copy"); };
        ShellSlots::Paste = [this] { Calls.push_back("paste"); };
        ShellSlots::CopySize = [this] { Calls.push_back("copy size"); };
        ShellSlots::PasteSize = [this] { Calls.push_back("paste size"); };
        ShellSlots::CopyFormat = [this] { Calls.push_back("copy format"); };
        ShellSlots::PasteFormat = [this] { Calls.push_back("paste format"); };
        ShellSlots::Undo = [this] { Calls.push_back("undo"); };
        ShellSlots::DeleteSelected = [this] { Calls.push_back("delete"); };
        ShellSlots::MoveSelected = [this](double dx, double dy) {
            // The distances are cut to whole numbers to keep the text short: a move by -5.0 and
            // 0.0 becomes "move -5,0".
            Calls.push_back("move " + std::to_string(int(dx)) + "," + std::to_string(int(dy)));
        };
        // Both flags go into the text, so F2, F3 and F4 can be told apart although they share this
        // slot.
        ShellSlots::ShowAnimationSettings = [this](bool isUserDefined, bool is3d) {
            Calls.push_back(std::string("animation ") + (isUserDefined ? "user" : "auto") + (is3d ? " 3d" : " 2d"));
        };
        // The argument is not recorded, so F5 and Ctrl+F5 give the same text.
        ShellSlots::ShowFullScreen = [this](int) { Calls.push_back("full screen"); };
        ShellSlots::ShowExportToImage = [this] { Calls.push_back("export"); };
        // F1 shows a message box before it opens the help page, and this answer lets it go on.
        Answer = MessageBox::ID_OK;
    }
    void TearDown() override
    {
        ShellTest::TearDown();
    }

    // Keys that the table acts on, each pressed and released on the widget:
    // Delete (on release), the tools, size and format, the F keys.
    static void TypeTableKeys(QWidget* widget)
    {
        // The order matters to callers: they compare Calls with a list in this same sequence.
        // Ctrl+5 is the last tool key, so a widget that passes the keys on ends with the pan and
        // zoom tool.
        QTest::keyClick(widget, Qt::Key_Delete);
        for (Qt::Key key : {Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_E, Qt::Key_Q, Qt::Key_R, Qt::Key_W})
            QTest::keyClick(widget, key, Qt::ControlModifier);
        for (Qt::Key key : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6})
            QTest::keyClick(widget, key);
    }

    // Commands in the order they ran. Tests clear it before a step whose calls they want to see
    // alone.
    std::vector<std::string> Calls;
};

TEST_F(ShortcutTest, EachRowOnAFreshPress)
{
    struct Case
    {
        int key;
        bool control;
        std::string call;
    };
    // Arrow keys move by 5, and Up gives a positive y while Down gives a negative one.
    const Case cases[] = {
        {Qt::Key_Left, false, "move -5,0"},   {Qt::Key_Right, false, "move 5,0"},
        {Qt::Key_Up, false, "move 0,5"},      {Qt::Key_Down, false, "move 0,-5"},
        {Qt::Key_C, true, "copy"},            {Qt::Key_V, true, "paste"},
        {Qt::Key_E, true, "copy size"},       {Qt::Key_Q, true, "paste size"},
        {Qt::Key_R, true, "copy format"},     {Qt::Key_W, true, "paste format"},
        {Qt::Key_Z, true, "undo"},            {Qt::Key_F2, false, "animation auto 2d"},
        {Qt::Key_F3, false, "animation auto 3d"}, {Qt::Key_F4, false, "animation user 2d"},
        {Qt::Key_F5, false, "full screen"},   {Qt::Key_F5, true, "full screen"},
        {Qt::Key_F6, false, "export"},        {Qt::Key_F6, true, "export"},
    };
    for (const Case& c : cases)
    {
        Calls.clear();
        // True means that the table took the key. The release returns false for these rows,
        // because they act on the press. Calls is cleared for each row, so a key that ran two
        // commands would fail the comparison below.
        EXPECT_TRUE(KeyboardShortcuts::OnKeyDown(c.key, false, c.control)) << c.call;
        EXPECT_FALSE(KeyboardShortcuts::OnKeyUp(c.key, false, c.control)) << c.call;
        EXPECT_EQ(Calls, std::vector<std::string>{c.call});
    }
}

TEST_F(ShortcutTest, LettersAndDigitsNeedControl)
{
    // S is among these keys, and saving opens a file dialog instead of calling a recorder. That is
    // why Dialogs is checked as well as Calls.
    for (int key : {Qt::Key_C, Qt::Key_V, Qt::Key_Z, Qt::Key_S, Qt::Key_1, Qt::Key_4})
        EXPECT_FALSE(KeyboardShortcuts::OnKeyDown(key, false, false)) << key;
    EXPECT_TRUE(Calls.empty());
    EXPECT_TRUE(Dialogs.empty());
}

TEST_F(ShortcutTest, HeldArrowsRepeatButHeldCommandsActOnce)
{
    // The second argument marks an auto-repeat. Three presses of Right, two of them repeats, give
    // three moves, while the repeated Ctrl+C adds nothing. F5 arrives just as a repeat, without a
    // fresh press, and must not run at all.
    KeyboardShortcuts::OnKeyDown(Qt::Key_Right, false, false);
    KeyboardShortcuts::OnKeyDown(Qt::Key_Right, true, false);
    KeyboardShortcuts::OnKeyDown(Qt::Key_Right, true, false);
    KeyboardShortcuts::OnKeyDown(Qt::Key_C, false, true);
    KeyboardShortcuts::OnKeyDown(Qt::Key_C, true, true);
    KeyboardShortcuts::OnKeyDown(Qt::Key_F5, true, false);
    EXPECT_EQ(Calls, (std::vector<std::string>{"move 5,0", "move 5,0", "move 5,0", "copy"}));
}

TEST_F(ShortcutTest, DeleteActsOnReleaseOnly)
{
    // The press returns false and records nothing. The repeated release is ignored too, so holding
    // the key down leads to one deletion, at the final release.
    EXPECT_FALSE(KeyboardShortcuts::OnKeyDown(Qt::Key_Delete, false, false));
    EXPECT_TRUE(Calls.empty());
    EXPECT_FALSE(KeyboardShortcuts::OnKeyUp(Qt::Key_Delete, true, false)); // auto-repeat release
    EXPECT_TRUE(KeyboardShortcuts::OnKeyUp(Qt::Key_Delete, false, false));
    EXPECT_EQ(Calls, std::vector<std::string>{"delete"});
}

TEST_F(ShortcutTest, ControlDigitsSelectTheToolButtonWithoutItsHandler)
{
    struct Case
    {
        int key;
        ButtonInfo* button;
        InteractionTool tool;
    };
    // The default tool comes last because it is selected at the start: tested first, it would pass
    // even if Ctrl+1 did nothing.
    const Case cases[] = {
        {Qt::Key_3, TheToolbar::HierarchicalAddAndConnectToolButton, InteractionTool::HIERARCHICAL_ADD_AND_CONNECT},
        {Qt::Key_2, TheToolbar::FreeAddAndConnectToolButton, InteractionTool::FREE_ADD_AND_CONNECT},
        {Qt::Key_5, TheToolbar::PanAndZoomToolButton, InteractionTool::PAN_AND_ZOOM},
        {Qt::Key_4, TheToolbar::AddToolButton, InteractionTool::ADD},
        {Qt::Key_1, TheToolbar::DefaultToolButton, InteractionTool::DEFAULT},
    };
    for (const Case& c : cases)
    {
        KeyboardShortcuts::OnKeyDown(c.key, false, true);
        EXPECT_EQ(InteractionEngine::GetInteractionTool(), c.tool);
        // Going through the whole group checks that the new button is selected and that the
        // previous one was released.
        for (ButtonInfo* button : ButtonCreator::GetGroup(5))
            EXPECT_EQ(button->IsSelected, button == c.button);
    }
}

TEST_F(ShortcutTest, ControlSSavesAndF1AsksBeforeTheHelpPage)
{
    // An empty answer stands for a cancelled dialog, so the save ends there and the test needs no
    // file.
    DialogAnswer = std::nullopt;
    KeyboardShortcuts::OnKeyDown(Qt::Key_S, false, true);
    ASSERT_EQ(Dialogs.size(), 1u);
    EXPECT_EQ(Dialogs[0].Title, "Save Talvermind book");
    KeyboardShortcuts::OnKeyDown(Qt::Key_S, true, true); // held: once
    EXPECT_EQ(Dialogs.size(), 1u);

    KeyboardShortcuts::OnKeyDown(Qt::Key_F1, false, false);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, "Web page opening");
    // The opener set in ShellTest records the address instead of starting a browser. The page
    // follows because the box was answered with OK.
    EXPECT_EQ(OpenedPages, std::vector<std::string>{WebPage::DefaultHelpWebPage});
    EXPECT_EQ(TheMenu::GetSelectedExpandedMenuId(), 0);
}

TEST_F(ShortcutTest, KeysReachingTheMainWindowUseTheTable)
{
    // Here the events go to the window instead of straight to KeyboardShortcuts, which tests the
    // path from the window's key handling to the table.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(PrimaryWindow::GetHwnd(), &press);
    // Delete acts on its release (the window had its press too).
    QKeyEvent deletePress(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // The press must add nothing, as the expected list holds a single "delete".
    QApplication::sendEvent(PrimaryWindow::GetHwnd(), &deletePress);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(PrimaryWindow::GetHwnd(), &release);
    EXPECT_EQ(Calls, (std::vector<std::string>{"copy", "delete"}));
}

TEST_F(ShortcutTest, KeysTypedIntoATextControlReachNoShortcut)
{
    PrimaryWindow::SetNoSHiftHint(true);
    QWidget* window = PrimaryWindow::GetHwnd();
    ASSERT_NE(window, nullptr);
    // The same keys given to the window itself all act.
    TypeTableKeys(window);
    EXPECT_EQ(Calls, (std::vector<std::string>{"delete", "copy size", "paste size", "copy format", "paste format",
                                               "animation auto 2d", "animation auto 3d", "animation user 2d",
                                               "full screen", "export"}));
    EXPECT_EQ(InteractionEngine::GetInteractionTool(), InteractionTool::PAN_AND_ZOOM);
    // The tool is put back to default, which TypeTableKeys never selects. If a text control later
    // lets one of the tool keys through, the tool changes and the check in the loop fails.
    QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
    ASSERT_EQ(InteractionEngine::GetInteractionTool(), InteractionTool::DEFAULT);

    // The General panel's box as one selected element shows it.
    TheWidget::GetTextBox()->GetHwnd()->show();
    GoodTextBox textBox;
    textBox.Show(window, 10, 10, 200, 30, true);
    auto* combo = new QComboBox(window);
    combo->setEditable(true);
    combo->show();
    // The combo box is a child of the window but is deleted here, at the end of the test. Qt
    // removes a deleted child from its parent, so the window will not delete it again.
    auto editableCombo = std::unique_ptr<QComboBox>(combo);
    const std::pair<const char*, QWidget*> controls[] = {
        {"the General panel's text box", TheWidget::GetTextBox()->GetHwnd()},
        {"a text box", textBox.GetHwnd()},
        {"an editable combo box", combo},
    };
    for (const auto& [name, control] : controls)
    {
        SCOPED_TRACE(name);
        ASSERT_NE(control, nullptr);
        Calls.clear();
        control->setFocus(Qt::OtherFocusReason);
        // The keys go to the focus: the control or the part of it that types.
        QWidget* receiver = window->focusWidget();
        // An inner editor may hold the focus in place of the control, so a descendant is accepted
        // too. Without this check the keys could go to an unrelated widget and the test would
        // prove nothing.
        ASSERT_TRUE(receiver == control || control->isAncestorOf(receiver));
        TypeTableKeys(receiver);
        EXPECT_EQ(Calls, std::vector<std::string>{});
        EXPECT_EQ(InteractionEngine::GetInteractionTool(), InteractionTool::DEFAULT);
    }

    // A focused button is no text control: the keys it leaves act.
    QPushButton button(window);
    button.show();
    button.setFocus(Qt::OtherFocusReason);
    Calls.clear();
    QTest::keyClick(&button, Qt::Key_Delete);
    EXPECT_EQ(Calls, std::vector<std::string>{"delete"});
}

// A click on any button of the title bar, the toolbar or the panels leaves
// the keyboard where it was: in the text box that had it (Y is typed there,
// Delete deletes no element), or with the editor's shortcuts when no control
// had it. The buttons' handlers are left out: only the click is tried.
TEST_F(ShortcutTest, AClickOnAButtonLeavesTheKeyboardWhereItWas)
{
    QWidget* window = PrimaryWindow::GetHwnd();
    ASSERT_NE(window, nullptr);
    window->show();
    window->activateWindow();
    // Keys given to the window handle later are routed by focus, which needs an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    GoodMultiLineTextBox* textBox = TheWidget::GetTextBox();
    textBox->GetHwnd()->show();
    std::vector<ButtonInfo*> buttons;
    // Takes the buttons that can really be clicked in this window: those with a widget that is no
    // window of its own, belongs to the main window and is not hidden.
    for (int group = 0; group < ButtonCreator::GetNumberOfGroups(); ++group)
        for (ButtonInfo* button : ButtonCreator::GetGroup(group))
            if (button->Hwnd && !button->Hwnd->isWindow() && button->Hwnd->window() == window &&
                button->Hwnd->isVisibleTo(window))
                buttons.push_back(button);
    // The title bar's, the toolbar's and the shown panel's.
    const auto has = [&buttons](const QWidget* parent) {
        return std::any_of(buttons.begin(), buttons.end(),
                           [parent](ButtonInfo* b) { return b->Hwnd->parentWidget() == parent; });
    };
    // These checks keep the long loop from passing on an incomplete list, for instance one without
    // the title bar's buttons.
    ASSERT_TRUE(has(PrimaryWindow::GetTitleBar()));
    ASSERT_TRUE(has(PrimaryWindow::GetToolbar()));
    ASSERT_TRUE(std::find(buttons.begin(), buttons.end(), TheToolbar::AddToolButton) != buttons.end());
    ASSERT_TRUE(std::any_of(buttons.begin(), buttons.end(), [](ButtonInfo* b) {
        return b->Hwnd->objectName() == QStringLiteral("CloseButton");
    }));
    ASSERT_TRUE(has(window)); // the panels' buttons sit on the window itself
    // Each button is tried twice, once with the focus in the text box and once with no focused
    // control.
    for (const bool textBoxHasTheKeyboard : {true, false})
        for (ButtonInfo* button : buttons)
        {
            SCOPED_TRACE(std::string(textBoxHasTheKeyboard ? "from the text box: " : "from no control: ") +
                         button->Hwnd->objectName().toStdString() + " \"" + button->Text + "\" \"" +
                         button->Tooltip + "\" group " + std::to_string(button->Group));
            // The text is reset for each click. With the cursor at its end, Y gives "TempY" and
            // the Delete that follows has nothing to remove, so the result shows that the typing
            // arrived.
            textBox->SetText("Temp");
            static_cast<QPlainTextEdit*>(textBox->GetHwnd())->moveCursor(QTextCursor::End);
            if (textBoxHasTheKeyboard)
                textBox->GetHwnd()->setFocus(Qt::MouseFocusReason);
            else if (QWidget* focused = window->focusWidget())
                focused->clearFocus();
            // The handler is taken out for the click alone and put back at once, as the same
            // button is used again in the second round. Otherwise a click could change the tool,
            // open a box or close the window.
            const ButtonClickCallBack handler = button->ClickCallBack;
            button->ClickCallBack = nullptr;
            QTest::mouseClick(button->Hwnd, Qt::LeftButton, Qt::NoModifier,
                              QPoint(button->Hwnd->width() / 2, button->Hwnd->height() / 2));
            button->ClickCallBack = handler;
            // Cleared after the click, so that what is compared comes from the two keys alone.
            Calls.clear();
            // The keys as the window system hands them to the window.
            QTest::keyClick(window->windowHandle(), 'Y');
            QTest::keyClick(window->windowHandle(), Qt::Key_Delete);
            if (textBoxHasTheKeyboard)
            {
                EXPECT_EQ(window->focusWidget(), textBox->GetHwnd());
                EXPECT_EQ(textBox->GetText(), "TempY");
                EXPECT_EQ(Calls, std::vector<std::string>{});
            }
            else
            {
                // With no control focused, Y must not reach the box, and Delete must run the
                // editor's command.
                EXPECT_EQ(textBox->GetText(), "Temp");
                EXPECT_EQ(Calls, std::vector<std::string>{"delete"});
            }
        }
}

TEST_F(ShortcutTest, AltF4ClosesTheWindowThroughItsCloseRequestAndRunsNoCommand)
{
    QWidget* window = PrimaryWindow::GetHwnd();
    ASSERT_NE(window, nullptr);
    QWidget* textBox = TheWidget::GetTextBox()->GetHwnd();
    textBox->show();
    // Closing asks its question because the book has unsaved changes. That question is the sign
    // that the close request was reached.
    CurrentBook()->SetIsDirty(true, true);
    struct Case
    {
        const char* Name;
        QWidget* Receiver;
        int Answer;
    };
    // Yes comes last because it posts the quit. The two No cases must first show that no quit is
    // posted, whether the key starts at the window or in the text box.
    for (const Case& c : {Case{"the window, No", window, MessageBox::ID_NO},
                          Case{"the text box, No", textBox, MessageBox::ID_NO},
                          Case{"the window, Yes", window, MessageBox::ID_YES}})
    {
        SCOPED_TRACE(c.Name);
        Boxes.clear();
        Calls.clear();
        Answer = c.Answer;
        if (c.Receiver != window)
            c.Receiver->setFocus(Qt::OtherFocusReason);
        else if (QWidget* focused = window->focusWidget())
            focused->clearFocus();
        QTest::keyClick(c.Receiver, Qt::Key_F4, Qt::AltModifier);
        // One box means that the key led to one close request, even when it had to pass from the
        // text box to the window.
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Caption, "Warning - Unsaved changes");
        // Plain F4 records "animation user 2d", so an empty list shows that Alt keeps the key away
        // from the table.
        EXPECT_EQ(Calls, std::vector<std::string>{});
        EXPECT_EQ(PrimaryWindow::IsQuitPosted(), c.Answer == MessageBox::ID_YES);
        // The window stays visible even after Yes: at this point the quit is posted and nothing
        // has been hidden yet.
        EXPECT_TRUE(window->isVisible());
    }

    // Other keys held with Alt are the system's: Alt+Delete deletes nothing.
    Calls.clear();
    if (QWidget* focused = window->focusWidget())
        focused->clearFocus();
    QTest::keyClick(window, Qt::Key_Delete, Qt::AltModifier);
    QTest::keyClick(window, Qt::Key_F2, Qt::AltModifier);
    EXPECT_EQ(Calls, std::vector<std::string>{});
    // The Yes case left the quit posted in PrimaryWindow, which is reached through static calls,
    // so it is taken back before the test ends.
    PrimaryWindow::ResetQuitMessage();
}
} // namespace
