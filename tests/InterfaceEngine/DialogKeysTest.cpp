// Alt+F4 as Qt hands it to the window that has the keyboard: every dialog of
// the program that has a close box closes, as its close box closes it, a
// message box gives the answer of its close box, a question without one and
// the video's wait window stay, and the presses a held key repeats close
// nothing. And a window that goes while it has the keyboard gives it back
// to the window that opened it, unless that one is minimised.
#include "tests/InterfaceEngine/DialogTestSupport.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

#include "InterfaceEngine/Dialogs/AboutWindow.h"
#include "InterfaceEngine/Dialogs/AdjustStopTimeWindow.h"
#include "InterfaceEngine/Dialogs/BackgroundsWindow.h"
#include "InterfaceEngine/Dialogs/ChangeOrderHintWindow.h"
#include "InterfaceEngine/Dialogs/CreditsWindow.h"
#include "InterfaceEngine/Dialogs/ExportToImageWindow.h"
#include "InterfaceEngine/Dialogs/JumpElementWindow.h"
#include "InterfaceEngine/Dialogs/LicenseAgreementWindow.h"
#include "InterfaceEngine/Dialogs/SelectColorWindow.h"
#include "InterfaceEngine/Dialogs/ShowElementIdWindow.h"
#include "InterfaceEngine/Dialogs/ThirdPartyLibrariesWindow.h"
#include "InterfaceEngine/Toolkit/CloseKey.h"
#include "InterfaceEngine/Toolkit/ModalFocus.h"
#include "InterfaceEngine/Toolkit/ThemedMessageBox.h"
#include "Platform/FileDialog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using dialogtest::DialogTest;

namespace
{
// A dialog of the program's own kind, owned by a window the test gives.
class OwnedDialog : public InterfaceWindow
{
public:
    void Show(QWidget* owner) { InterfaceWindow::Show(400, 200, "OwnedDialog", "Owned", owner, 100); }
};

class DialogKeysTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        CloseKey::Install();
        ModalFocus::Install();
        element_ = AddElement("Square");
        SelectOnly({element_});
    }

    // Alt+F4 as the window system hands it to the window: to the control
    // that has the focus; repeated: as a held key repeats it.
    static void PressCloseKey(QWidget* window, bool isRepeated = false)
    {
        const QPointer<QWindow> handle = window->windowHandle();
        QTest::simulateEvent(handle, true, Qt::Key_F4, Qt::AltModifier, QString(), isRepeated);
        // The window may be gone with the press.
        if (handle)
            QTest::simulateEvent(handle, false, Qt::Key_F4, Qt::AltModifier, QString(), isRepeated);
        Flush();
    }

    static bool IsActive(QWidget* window)
    {
        return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 10000);
    }

    PageElement* element_ = nullptr;
};

struct DialogCase
{
    const char* Name;
    // Opens the dialog and returns its window.
    std::function<QWidget*()> Open;
};

template <typename Dialog>
std::function<QWidget*()> opens()
{
    return [] {
        auto* dialog = new Dialog();
        dialog->Show();
        return dialog->GetHwnd();
    };
}

void onColorSelected(TalvermindColor*, InterfaceWindow*) {}

const std::vector<DialogCase>& dialogs()
{
    static const std::vector<DialogCase> cases = {
        {"About", opens<AboutWindow>()},
        {"Credits", opens<CreditsWindow>()},
        {"License agreement", opens<LicenseAgreementWindow>()},
        {"Third party libraries", opens<ThirdPartyLibrariesWindow>()},
        {"Adjust stop time", opens<AdjustStopTimeWindow>()},
        {"Change order hint", opens<ChangeOrderHintWindow>()},
        {"Element jump behaviour", opens<JumpElementWindow>()},
        {"Element ID", opens<ShowElementIdWindow>()},
        {"Page backgrounds", opens<BackgroundsWindow>()},
        {"Export to image options", opens<ExportToImageWindow>()},
        {"Select color",
         [] {
             auto* palette = new SelectColorWindow();
             palette->Show(onColorSelected, nullptr);
             return palette->GetHwnd();
         }},
    };
    return cases;
}
} // namespace

TEST_F(DialogKeysTest, AltF4ClosesEveryDialogAsItsCloseBoxDoesAndARepeatedPressClosesNothing)
{
    for (const DialogCase& c : dialogs())
    {
        SCOPED_TRACE(c.Name);
        const QPointer<QWidget> window = c.Open();
        ASSERT_TRUE(IsOpen(window));
        PressCloseKey(window, true);
        EXPECT_TRUE(IsOpen(window)) << "a repeated press closed the dialog";
        PressCloseKey(window);
        EXPECT_FALSE(IsOpen(window)) << "Alt+F4 did not close the dialog";
        CloseAllWindows();
    }
}

TEST_F(DialogKeysTest, AltF4AnswersAMessageBoxAsItsCloseBoxDoesAndLeavesAQuestionWithoutOne)
{
    QWidget owner;
    owner.show();
    struct BoxCase
    {
        const char* Name;
        unsigned Type;
        // The box's answer once Alt+F4 is pressed; 0: it is still open.
        int Answer;
    };
    for (const BoxCase& c : {BoxCase{"OK", MessageBox::OK, MessageBox::ID_OK},
                             BoxCase{"OK, Cancel", MessageBox::OK_CANCEL, MessageBox::ID_CANCEL},
                             BoxCase{"Yes, No, Cancel", MessageBox::YES_NO_CANCEL, MessageBox::ID_CANCEL},
                             BoxCase{"Yes, No", MessageBox::YES_NO, 0},
                             BoxCase{"Abort, Retry, Ignore", MessageBox::ABORT_RETRY_IGNORE, 0}})
    {
        SCOPED_TRACE(c.Name);
        ThemedMessageBox box(&owner, "Text", "Caption", c.Type);
        int answer = 0;
        QObject::connect(&box, &QDialog::finished, [&answer](int result) { answer = result; });
        box.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        PressCloseKey(&box);
        EXPECT_EQ(box.isVisible(), c.Answer == 0);
        EXPECT_EQ(answer, c.Answer);
        box.hide();
    }
}

TEST_F(DialogKeysTest, AltF4CancelsAFileDialog)
{
    QWidget owner;
    owner.show();
    QFileDialog dialog(&owner, QStringLiteral("Open"));
    FileDialog::Prepare(dialog);
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    PressCloseKey(&dialog);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Each kind of window closed while it has the keyboard, from a window the
// test made active: that window has the keyboard again.
TEST_F(DialogKeysTest, AWindowThatGoesGivesTheKeyboardBackToItsOwner)
{
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(IsActive(&owner));
    struct OwnedCase
    {
        const char* Name;
        // Opens a window owned by the owner and returns it, then closes it.
        std::function<QWidget*(QWidget*)> Open;
        std::function<void(QWidget*)> Close;
    };
    const std::vector<OwnedCase> cases = {
        {"dialog",
         [](QWidget* parent) {
             auto* dialog = new OwnedDialog();
             dialog->Show(parent);
             return dialog->GetHwnd();
         },
         [](QWidget* window) { window->close(); }},
        {"message box",
         [](QWidget* parent) {
             auto* box = new ThemedMessageBox(parent, "Text", "Caption", MessageBox::OK);
             box->setAttribute(Qt::WA_DeleteOnClose);
             box->open();
             return box;
         },
         [](QWidget* window) { static_cast<QDialog*>(window)->accept(); }},
        {"file dialog",
         [](QWidget* parent) {
             auto* dialog = new QFileDialog(parent, QStringLiteral("Open"));
             FileDialog::Prepare(*dialog);
             dialog->setAttribute(Qt::WA_DeleteOnClose);
             dialog->open();
             return dialog;
         },
         [](QWidget* window) { static_cast<QDialog*>(window)->reject(); }},
    };
    for (const OwnedCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        QWidget* window = c.Open(&owner);
        window->activateWindow();
        ASSERT_TRUE(IsActive(window)) << "the window did not take the keyboard";
        c.Close(window);
        EXPECT_TRUE(IsActive(&owner)) << "the owner did not get the keyboard back";
        Flush();
    }
}

// Minimised meanwhile: a window that goes leaves the program minimised, and
// the keyboard with the screen.
TEST_F(DialogKeysTest, AWindowThatGoesWhileItsOwnerIsMinimisedActivatesNothing)
{
    QWidget owner;
    owner.show();
    QDialog dialog(&owner);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(IsActive(&dialog));
    owner.setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(InterfaceWindow::IsMinimized(&dialog));
    dialog.hide();
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }, 10000))
        << "the minimised owner was activated";
}
