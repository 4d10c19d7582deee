#pragma once
// The real main window with its title bar, menu and toolbar (no OpenGL view)
// at a chosen DPI, with message boxes and file dialogs answered by the test
// and the per-user settings in a temporary folder.
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "BaseEngine/Book.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Shell/ShellSlots.h"
#include "InterfaceEngine/Shell/TheMenu.h"
#include "InterfaceEngine/Toolkit/ButtonInfo.h"
#include "InterfaceEngine/Toolkit/Images.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "Platform/FileDialog.h"
#include "Platform/Settings.h"
#include "Platform/WebPage.h"

#include <optional>
#include <string>
#include <vector>

namespace shelltest
{
struct ShownBox
{
    QWidget* Owner;
    std::string Text;
    std::string Caption;
    unsigned Type;
};

class ShellTest : public ::testing::Test
{
protected:
    // The DPI the window is made at (th 50 at 192, th 37 at 144 and below).
    virtual double Dpi() const { return 192.0; }

    void SetUp() override
    {
        ASSERT_TRUE(settingsFolder_.isValid());
        Settings::SetFolder(settingsFolder_.path().toStdString());
        MessageBox::SetAnswerer([this](QWidget* owner, const std::string& text, const std::string& caption,
                                       unsigned type) {
            Boxes.push_back({owner, text, caption, type});
            return Answer;
        });
        FileDialog::SetAnswerer([this](QWidget* owner, const FileDialog::Request& request) {
            Dialogs.push_back(request);
            DialogOwners.push_back(owner);
            return DialogAnswer;
        });
        WebPage::SetOpener([this](const std::string& address) {
            OpenedPages.push_back(address);
            return true;
        });
        Images::Initialize();
        PrimaryWindow::SetDpiForTesting(Dpi(), 1920, 1040);
        PrimaryWindow::CreateWindowAndInterface();
    }

    void TearDown() override
    {
        PrimaryWindow::Destroy();
        MessageBox::SetAnswerer({});
        FileDialog::SetAnswerer({});
        WebPage::SetOpener({});
        ShellSlots::ShowAnimationSettings = nullptr;
        ShellSlots::ShowExportToImage = nullptr;
        Settings::SetFolder("");
    }

    // A left click in the middle of a button, as the mouse gives it.
    static void Click(ButtonInfo* button)
    {
        const QPointF centre(button->Width / 2.0, button->Height / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, centre, button->Hwnd->mapToGlobal(centre), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, button->Hwnd->mapToGlobal(centre), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button->Hwnd, &press);
        QApplication::sendEvent(button->Hwnd, &release);
    }

    // A button's rectangle in the main window's pixels.
    static QRect InMainWindow(const ButtonInfo* button)
    {
        const QWidget* window = button->Hwnd;
        if (window->isWindow())
            return QRect(window->pos() - PrimaryWindow::GetHwnd()->mapToGlobal(QPoint(0, 0)), window->size());
        return QRect(window->mapTo(PrimaryWindow::GetHwnd(), QPoint(0, 0)), window->size());
    }

    static Book* CurrentBook() { return InteractionEngine::GetBook(); }

    std::vector<ShownBox> Boxes;
    int Answer = MessageBox::ID_YES;
    std::vector<FileDialog::Request> Dialogs;
    std::vector<QWidget*> DialogOwners;
    std::optional<std::string> DialogAnswer;
    std::vector<std::string> OpenedPages;
    QTemporaryDir Folder;

private:
    QTemporaryDir settingsFolder_;
};
} // namespace shelltest
