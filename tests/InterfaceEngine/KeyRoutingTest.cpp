// Which keys reaching the real main window run its shortcut table: not those
// typed into a text control of the window (the General panel's box, a text
// box, a combo box's edit field), which Qt passes on to the window when the
// control leaves them; and never a key held with Alt, where Alt+F4 closes
// the window through its close request instead of running F4's command.
#include "ShellTestSupport.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include "InterfaceEngine/Panel/TheWidget.h"
#include "InterfaceEngine/Toolkit/GoodMultiLineTextBox.h"
#include "InterfaceEngine/Toolkit/GoodTextBox.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

using shelltest::ShellTest;

namespace
{
// What the shortcut table reached, recorded through the slots and the tool.
class KeyRoutingTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ShellSlots::DeleteSelected = [this] { Calls.push_back("delete"); };
        ShellSlots::CopySize = [this] { Calls.push_back("copy size"); };
        ShellSlots::PasteSize = [this] { Calls.push_back("paste size"); };
        ShellSlots::CopyFormat = [this] { Calls.push_back("copy format"); };
        ShellSlots::PasteFormat = [this] { Calls.push_back("paste format"); };
        ShellSlots::ShowAnimationSettings = [this](bool isUserDefined, bool is3d) {
            Calls.push_back(std::string("animation ") + (isUserDefined ? "user" : "auto") + (is3d ? " 3d" : " 2d"));
        };
        ShellSlots::ShowFullScreen = [this](int) { Calls.push_back("full screen"); };
        ShellSlots::ShowExportToImage = [this] { Calls.push_back("export"); };
        PrimaryWindow::SetNoSHiftHint(true);
        PrimaryWindow::ResetQuitMessage();
    }
    void TearDown() override
    {
        PrimaryWindow::ResetQuitMessage();
        ShellTest::TearDown();
    }

    // Keys that the table acts on, each pressed and released on the widget:
    // Delete (on release), the tools, size and format, the F keys.
    void TypeTableKeys(QWidget* widget)
    {
        QTest::keyClick(widget, Qt::Key_Delete);
        for (Qt::Key key : {Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_E, Qt::Key_Q, Qt::Key_R, Qt::Key_W})
            QTest::keyClick(widget, key, Qt::ControlModifier);
        for (Qt::Key key : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6})
            QTest::keyClick(widget, key);
    }

    std::vector<std::string> Calls;
};

const std::vector<std::string> kAllCalls{"delete",         "copy size",         "paste size", "copy format",
                                         "paste format",   "animation auto 2d", "animation auto 3d",
                                         "animation user 2d", "full screen",    "export"};
} // namespace

TEST_F(KeyRoutingTest, KeysTypedIntoATextControlReachNoShortcut)
{
    QWidget* window = PrimaryWindow::GetHwnd();
    ASSERT_NE(window, nullptr);
    // The same keys given to the window itself all act.
    TypeTableKeys(window);
    EXPECT_EQ(Calls, kAllCalls);
    EXPECT_EQ(InteractionEngine::GetInteractionTool(), InteractionTool::PAN_AND_ZOOM);
    QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
    ASSERT_EQ(InteractionEngine::GetInteractionTool(), InteractionTool::DEFAULT);

    // The General panel's box as one selected element shows it.
    TheWidget::GetTextBox()->GetHwnd()->show();
    GoodTextBox textBox;
    textBox.Show(window, 10, 10, 200, 30, true);
    auto* combo = new QComboBox(window);
    combo->setEditable(true);
    combo->show();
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

TEST_F(KeyRoutingTest, AltF4ClosesTheWindowThroughItsCloseRequestAndRunsNoCommand)
{
    QWidget* window = PrimaryWindow::GetHwnd();
    ASSERT_NE(window, nullptr);
    QWidget* textBox = TheWidget::GetTextBox()->GetHwnd();
    textBox->show();
    CurrentBook()->SetIsDirty(true, true);
    struct Case
    {
        const char* Name;
        QWidget* Receiver;
        int Answer;
    };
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
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Caption, "Warning - Unsaved changes");
        EXPECT_EQ(Calls, std::vector<std::string>{});
        EXPECT_EQ(PrimaryWindow::IsQuitPosted(), c.Answer == MessageBox::ID_YES);
        EXPECT_TRUE(window->isVisible());
    }

    // Other keys held with Alt are the system's: Alt+Delete deletes nothing.
    Calls.clear();
    if (QWidget* focused = window->focusWidget())
        focused->clearFocus();
    QTest::keyClick(window, Qt::Key_Delete, Qt::AltModifier);
    QTest::keyClick(window, Qt::Key_F2, Qt::AltModifier);
    EXPECT_EQ(Calls, std::vector<std::string>{});
}
