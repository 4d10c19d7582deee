// The image export options: the dialog opened by the View menu command (and
// F6), its background choice, the save dialog it asks, the export it starts
// with the chosen name, and a cancelled save dialog that leaves it open.
#include <GL/glew.h>

#include "tests/InterfaceEngine/DialogTestSupport.h"
#include "support/GlTestContext.h"

#include "InterfaceEngine/Dialogs/DialogLookup.h"
#include "InterfaceEngine/Dialogs/ExportToImageWindow.h"
#include "InterfaceEngine/OutputWindows/HiddenRenderWindow.h"
#include "InterfaceEngine/Shell/ExportToImageCommand.h"
#include "InterfaceEngine/Shell/MenuCommands.h"
#include "InterfaceEngine/Shell/ShellSlots.h"
#include "InterfaceEngine/Toolkit/GoodRadioButton.h"
#include "Platform/FileDialog.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include <optional>
#include <string>
#include <vector>

using dialogtest::DialogTest;

namespace
{
class ExportToImageWindowTest : public DialogTest
{
protected:
    void SetUp() override
    {
        REQUIRE_GL_CONTEXT(context, 16, 16);
        editor_ = std::move(context);
        ASSERT_TRUE(files_.isValid());
        DialogTest::SetUp();
        HiddenRenderWindow::InstallHooks();
        InstallExportToImageSlot();
        AddElement("Square", "A", 0.0);
        FileDialog::SetAnswerer([this](QWidget* owner, const FileDialog::Request& request) {
            owners_.push_back(owner);
            requests_.push_back(request);
            return answer_;
        });
    }

    void TearDown() override
    {
        FileDialog::SetAnswerer({});
        ShellSlots::ShowExportToImage = nullptr;
        DialogTest::TearDown();
        editor_.reset();
    }

    // A click on a radio button's circle, where the user clicks (the button
    // is wider than its text, and only the circle and text take clicks).
    static void ClickRadio(GoodRadioButton* radio)
    {
        QWidget* widget = radio->GetHwnd();
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(8, widget->height() / 2));
        QCoreApplication::processEvents();
    }

    // The options dialog that the command opened.
    static ExportToImageWindow* OpenedDialog()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                if (auto* dialog = dialoglookup::FromHwnd<ExportToImageWindow>(widget))
                    return dialog;
        return nullptr;
    }

    std::unique_ptr<OpenGlContext> editor_;
    QTemporaryDir files_;
    std::vector<FileDialog::Request> requests_;
    std::vector<QWidget*> owners_;
    std::optional<std::string> answer_;
};
}

TEST_F(ExportToImageWindowTest, TheCommandOpensTheOptionsOnTheCurrentBackground)
{
    OnExportToImageMenuClick(nullptr);
    ExportToImageWindow* dialog = OpenedDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetHwnd()->windowTitle(), "Export to image options");
    EXPECT_EQ(dialog->GetHwnd()->objectName(), "ExportToImageWindow");
    EXPECT_TRUE(dialog->GetCurrentRadioButton()->GetIsSelected());
    EXPECT_FALSE(dialog->GetTransparentRadioButton()->GetIsSelected());
    EXPECT_NE(FindButton(dialog, "Ok"), nullptr);
}

TEST_F(ExportToImageWindowTest, ACancelledSaveDialogKeepsTheOptionsAndTheChoice)
{
    auto* dialog = new ExportToImageWindow();
    dialog->Show();
    ClickRadio(dialog->GetTransparentRadioButton());
    answer_.reset();
    Click(FindButton(dialog, "Ok"));
    ASSERT_EQ(requests_.size(), 1u);
    const FileDialog::Request& request = requests_.front();
    EXPECT_EQ(owners_.front(), dialog->GetHwnd());
    EXPECT_TRUE(request.IsSave);
    EXPECT_EQ(request.Title, "Export to image");
    EXPECT_EQ(request.FilterDescription, "PNG files");
    EXPECT_EQ(request.FilterPattern, "*.png");
    EXPECT_EQ(request.DefaultExtension, "png");
    EXPECT_EQ(request.AcceptLabel, "Export");
    EXPECT_EQ(request.FileTypeLabel, "File type");
    EXPECT_TRUE(IsOpen(dialog->GetHwnd()));
    EXPECT_TRUE(dialog->GetTransparentRadioButton()->GetIsSelected());
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(ExportToImageWindowTest, AChosenNameClosesTheOptionsAndExportsWithTheChosenBackground)
{
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent" : "current");
        Boxes.clear();
        const std::string file = (files_.path() + (transparent ? "/clear.png" : "/current.png")).toStdString();
        answer_ = file;
        auto* dialog = new ExportToImageWindow();
        dialog->Show();
        if (transparent)
            ClickRadio(dialog->GetTransparentRadioButton());
        Click(FindButton(dialog, "Ok"));
        Flush();
        EXPECT_EQ(OpenedDialog(), nullptr) << "the options dialog is gone";
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes.front().Text, "Exported to image successfully");
        const QImage image = QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull());
        // A 100 x 100 element with the margin of 20 on each side.
        EXPECT_EQ(image.width(), 141);
        EXPECT_EQ(image.height(), 141);
        EXPECT_EQ(qAlpha(image.pixel(2, 2)), transparent ? 0 : 255);
        if (!transparent)
        {
            EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(73, 73, 73));
        }
        EXPECT_EQ(qAlpha(image.pixel(70, 70)), 255) << "the element is opaque";
    }
}
