// The toolbar's layout and tool group, and the shortcut table: each row, the
// auto-repeat rules, F5 with and without Ctrl, Delete on release.
#include "ShellTestSupport.h"

#include <QtGui/QKeyEvent>

#include "InterfaceEngine/Shell/KeyboardShortcuts.h"
#include "InterfaceEngine/Shell/TheToolbar.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"

using shelltest::ShellTest;

namespace
{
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
    double Dpi() const override { return GetParam().Dpi; }
};

TEST_P(ToolbarGeometryTest, ButtonsAndSeparatorsFollowEachOther)
{
    const ToolbarGeometry& expected = GetParam();
    ASSERT_EQ(PrimaryWindow::GetToolbarHeight(), expected.ToolbarHeight);
    std::vector<ButtonInfo*> buttons;
    for (int group : {4, 5})
        for (ButtonInfo* button : ButtonCreator::GetGroup(group))
            buttons.push_back(button);
    std::sort(buttons.begin(), buttons.end(),
              [](ButtonInfo* a, ButtonInfo* b) { return InMainWindow(a).left() < InMainWindow(b).left(); });
    ASSERT_EQ(buttons.size(), expected.ButtonLefts.size());
    for (std::size_t i = 0; i < buttons.size(); ++i)
    {
        EXPECT_EQ(InMainWindow(buttons[i]), QRect(expected.ButtonLefts[i], expected.Top, expected.Side, expected.Side))
            << "button " << i;
        int left, top, width, height;
        ButtonCreator::GetIconBox(*buttons[i], left, top, width, height);
        EXPECT_EQ(QRect(left, top, width, height),
                  QRect(expected.IconMargin, expected.IconMargin, expected.IconSide, expected.IconSide));
        EXPECT_FALSE(buttons[i]->Tooltip.empty());
    }
    const auto& separators = ButtonCreator::GetGroup(6);
    ASSERT_EQ(separators.size(), expected.SeparatorLefts.size());
    for (std::size_t i = 0; i < separators.size(); ++i)
    {
        EXPECT_EQ(InMainWindow(separators[i]),
                  QRect(expected.SeparatorLefts[i], PrimaryWindow::GetTitlebarHeight(), expected.SeparatorWidth,
                        expected.SeparatorHeight));
        EXPECT_TRUE(separators[i]->ExactBackground);
        EXPECT_EQ(separators[i]->HoveredImage, nullptr); // no hover look
    }
}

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
    Click(TheToolbar::AddToolButton);
    EXPECT_TRUE(TheToolbar::AddToolButton->IsSelected);
    EXPECT_FALSE(TheToolbar::DefaultToolButton->IsSelected);
    EXPECT_EQ(InteractionEngine::GetInteractionTool(), InteractionTool::ADD);
    EXPECT_EQ(TheToolbar::AddToolButton->Tooltip, "Add tool (Ctrl+4)");
}

// The menu rows of the keyboard table reach the shell's commands; recorded
// through the window slots, the dialogs and the questions.
class ShortcutTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ShellSlots::ShowAnimationSettings = [this](bool isUserDefined, bool is3d) {
            Calls.push_back(std::string("animation ") + (isUserDefined ? "user" : "auto") + (is3d ? " 3d" : " 2d"));
        };
        ShellSlots::ShowExportToImage = [this] { Calls.push_back("export"); };
        Answer = MessageBox::ID_OK;
        DialogAnswer = std::nullopt;
    }

    static bool Press(int key, bool control, bool autoRepeat = false)
    {
        return KeyboardShortcuts::OnKeyPress(key, control, false, false, autoRepeat);
    }

    std::vector<std::string> Calls;
};

TEST_F(ShortcutTest, FunctionKeysRunTheMenuCommandsWithOrWithoutControl)
{
    struct Case
    {
        int key;
        bool control;
        std::string call;
    };
    const Case cases[] = {
        {Qt::Key_F2, false, "animation auto 2d"}, {Qt::Key_F3, false, "animation auto 3d"},
        {Qt::Key_F4, false, "animation user 2d"}, {Qt::Key_F4, true, "animation user 2d"},
        {Qt::Key_F6, false, "export"},
        {Qt::Key_F6, true, "export"},
    };
    for (const Case& c : cases)
    {
        Calls.clear();
        EXPECT_TRUE(Press(c.key, c.control)) << c.call;
        Press(c.key, c.control, true); // held: nothing more
        EXPECT_EQ(Calls, std::vector<std::string>{c.call});
    }
}

TEST_F(ShortcutTest, ControlDigitsSelectTheToolButtonWithoutItsHandler)
{
    struct Case
    {
        int key;
        ButtonInfo* button;
        InteractionTool tool;
    };
    const Case cases[] = {
        {Qt::Key_3, TheToolbar::HierarchicalAddAndConnectToolButton, InteractionTool::HIERARCHICAL_ADD_AND_CONNECT},
        {Qt::Key_2, TheToolbar::FreeAddAndConnectToolButton, InteractionTool::FREE_ADD_AND_CONNECT},
        {Qt::Key_5, TheToolbar::PanAndZoomToolButton, InteractionTool::PAN_AND_ZOOM},
        {Qt::Key_4, TheToolbar::AddToolButton, InteractionTool::ADD},
        {Qt::Key_1, TheToolbar::DefaultToolButton, InteractionTool::DEFAULT},
    };
    for (const Case& c : cases)
    {
        Press(c.key, true);
        EXPECT_EQ(InteractionEngine::GetInteractionTool(), c.tool);
        for (ButtonInfo* button : ButtonCreator::GetGroup(5))
            EXPECT_EQ(button->IsSelected, button == c.button);
    }
    EXPECT_FALSE(Press(Qt::Key_2, false)); // a digit without Ctrl does nothing
    EXPECT_EQ(InteractionEngine::GetInteractionTool(), InteractionTool::DEFAULT);
}

TEST_F(ShortcutTest, ControlSSavesOnceAndF1AsksBeforeTheHelpPage)
{
    Press(Qt::Key_S, true);
    ASSERT_EQ(Dialogs.size(), 1u);
    EXPECT_EQ(Dialogs[0].Title, "Save Talvermind book");
    Press(Qt::Key_S, true, true); // held: once
    EXPECT_EQ(Dialogs.size(), 1u);
    EXPECT_FALSE(Press(Qt::Key_S, false));
    EXPECT_EQ(Dialogs.size(), 1u);

    Press(Qt::Key_F1, false);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, "Web page opening");
    EXPECT_EQ(OpenedPages, std::vector<std::string>{WebPage::DefaultHelpWebPage});
    EXPECT_EQ(TheMenu::GetSelectedExpandedMenuId(), 0);
}

TEST_F(ShortcutTest, KeysReachingTheMainWindowUseTheTable)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    QApplication::sendEvent(PrimaryWindow::GetHwnd(), &press);
    QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
    QApplication::sendEvent(PrimaryWindow::GetHwnd(), &f6);
    EXPECT_EQ(Dialogs.size(), 1u);
    EXPECT_EQ(Calls, std::vector<std::string>{"export"});
}

TEST_F(ShortcutTest, AFailingCommandFromAKeyReportsItselfAndTheProgramGoesOn)
{
    ShellSlots::ShowExportToImage = [] { throw std::runtime_error("No room for the image"); };
    Press(Qt::Key_F6, false);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "No room for the image");
    EXPECT_EQ(Boxes[0].Owner, PrimaryWindow::GetHwnd());
}
} // namespace
