// The image export options: the dialog opened by the View menu command (and
// F6), its background choice, the save dialog it asks, the export it starts
// with the chosen name (also a link in a shared folder), and a cancelled save
// dialog that leaves it open.
#include <GL/glew.h>

#include "tests/InterfaceEngine/DialogTestSupport.h"
#include "support/GlTestContext.h"
#include "support/PlantedLink.h"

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

// The chosen name is a link in a shared folder everyone may write to and that
// is sticky (/tmp): another user's link to one of the user's files is not
// followed, the export says its save failed and writes nothing anywhere;
// the user's own link is followed, the file it points to becomes the picture
// and the link stays.
TEST_F(ExportToImageWindowTest, AnExportFollowsALinkInASharedStickyFolderOnlyWhenItIsTheUsersOwn)
{
    struct Case {
        const char* name;
        uid_t linkOwner;
        bool exported;
        const char* message;
    };
    const Case cases[] = {
        {"another_users_link", PlantedLink::Other, false, "Error in saving the exported image"},
        {"the_users_own_link", ::geteuid(), true, "Exported to image successfully"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlantedLink planted(QStringLiteral("report.png"), QStringLiteral("secret.txt"), "secret", c.linkOwner);
        if (!planted.Missing().empty())
            GTEST_SKIP() << planted.Missing();
        const QStringList before = planted.Listing();
        Boxes.clear();
        answer_ = planted.Link();
        auto* dialog = new ExportToImageWindow();
        dialog->Show();
        Click(FindButton(dialog, "Ok"));
        Flush();
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes.front().Text, c.message);
        EXPECT_EQ(planted.Listing(), before) << "the link stays, and nothing else is left anywhere";
        if (c.exported) {
            EXPECT_EQ(QImage(QString::fromStdString(planted.File()), "PNG").width(), 141);
        } else {
            EXPECT_EQ(planted.FileBytes(), QByteArray("secret"));
        }
    }
}
