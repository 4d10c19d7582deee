// The program under a file-size limit (`ulimit -f`, a login's or a service's
// limit), with the signal the system sends for a write past it at its
// default, which would end the program: the user edits the sample and saves
// it with Ctrl+S into a file larger than the limit, new or one of theirs, or
// exports its first page as PNG with F6. The write fails, and the program
// stays up, says so in its error box, keeps the book unsaved (closing it asks
// about the unsaved changes) and leaves nothing beside the target; a file of
// the user's keeps its bytes.
#include <gtest/gtest.h>

#include "tests/InterfaceEngine/EndToEndSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include "BaseEngine/BookFile.h"
#include "InterfaceEngine/Shell/FileCommands.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"

#include <memory>
#include <string>

namespace
{
// Room for the program's settings; not for the sample (about 48 KB) nor for
// the picture of its first page.
constexpr rlim_t kFileSizeLimit = 16 * 1024;

// The error the page export gives when its file cannot be written.
const char* const kExportSaveFailedText = "Error in saving the exported image";

struct Case
{
    const char* Name;
    bool IsExport;       // F6 and the export's save dialog, else Ctrl+S
    const char* Typed;   // into the save dialog
    const char* Target;  // the file the program writes (the extension added)
    const char* Kept;    // what a file of the user's there held before, or null
    const char* Message; // the error box's text
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.Name;
}

const Case kCases[] = {
    {"SavingAsANewFile", false, "book", "book.tbx", nullptr, BookFile::ErrorSavingFile},
    {"SavingOverTheUsersFile", false, "mine.tbx", "mine.tbx", "the book the user had saved before",
     BookFile::ErrorSavingFile},
    {"ExportingThePage", true, "page", "page.png", nullptr, kExportSaveFailedText},
    {"ExportingOverTheUsersPicture", true, "mine.png", "mine.png", "the picture the user had exported before",
     kExportSaveFailedText},
};

class FileSizeLimitEndToEndTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        if (const std::string missing = endtoend::Missing({"xdotool"}); !missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(QDir(home_.path()).mkdir(QStringLiteral("files")));
        // The program's layout on this screen, as it computes it.
        PrimaryWindow::SetPixelScale();
        PrimaryWindow::SetLayoutMetrics();
    }

    void TearDown() override
    {
        if (!editor_)
            return;
        editor_->kill();
        editor_->waitForFinished(5000);
    }

    // Starts the program under the limit with the sample; the main window's id.
    QString Start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/config"));
        // The error box and the close question are shown, not answered here;
        // a save that wrongly succeeded goes on to the checks.
        environment.insert(QStringLiteral("TALVERMIND_ZAVU_TEST_ANSWERS"),
                           QStringLiteral("Sample Talvermind book=yes;In File menu=ok;Very important warning=ok;"
                                          "Update available=no;Successful=ok"));
        editor_ = std::make_unique<QProcess>();
        editor_->setProcessEnvironment(environment);
        editor_->setProcessChannelMode(QProcess::MergedChannels);
        endtoend::LimitFileSize(*editor_, kFileSizeLimit);
        editor_->start(endtoend::ProgramPath(), {});
        if (!editor_->waitForStarted(10000))
            return {};
        const QString main = endtoend::WaitForWindow(QStringLiteral("Talvermind Zavu"), 120000, editor_.get());
        // The sample is open once the first frames are drawn.
        QThread::msleep(3000);
        return main;
    }

    // The text of the shown box, as its Ctrl+C copies it.
    static QString CopiedText(const QString& box)
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear(QClipboard::Clipboard);
        QCoreApplication::processEvents();
        endtoend::Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
        endtoend::Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+c")});
        QThread::msleep(500);
        QCoreApplication::processEvents();
        return clipboard->text(QClipboard::Clipboard);
    }

    // Where the files go.
    QString Folder() const { return home_.path() + QStringLiteral("/files"); }
    std::string Output() const { return editor_ ? editor_->readAll().toStdString() : std::string(); }

    std::unique_ptr<QProcess> editor_;

private:
    QTemporaryDir home_;
};
} // namespace

TEST_P(FileSizeLimitEndToEndTest, AWritePastTheLimitFailsAndTheProgramGoesOn)
{
    const Case& c = GetParam();
    const QString folder = Folder();
    const QString target = folder + QLatin1Char('/') + QString::fromLatin1(c.Target);
    if (c.Kept)
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.Kept);
    }
    const QString main = Start();
    ASSERT_FALSE(main.isEmpty()) << endtoend::Describe(*editor_) << "\n" << Output();

    // An edit (View > the borders item), so that the book has changes to save.
    ASSERT_TRUE(endtoend::ChooseMenuItem(*editor_, 3, 625, 7)) << endtoend::Describe(*editor_);

    QString dialog;
    if (c.IsExport)
    {
        const QString options =
            endtoend::PressUntilShown(main, QStringLiteral("F6"), QStringLiteral("Export to image options"));
        ASSERT_FALSE(options.isEmpty()) << "F6 did not open the export options; " << endtoend::Describe(*editor_);
        endtoend::ClickInWindow(options, 400, 225); // Ok
        dialog = QStringLiteral("Export to image");
    }
    else
    {
        // The sample has no file yet: Ctrl+S asks for one.
        dialog = QString::fromLatin1(FileCommandTexts::SaveTitle);
        ASSERT_FALSE(endtoend::PressUntilShown(main, QStringLiteral("ctrl+s"), dialog).isEmpty())
            << "Ctrl+S did not open the save dialog; " << endtoend::Describe(*editor_);
    }
    ASSERT_TRUE(endtoend::AnswerFileDialog(*editor_, dialog, folder, QString::fromLatin1(c.Typed), c.Kept))
        << "the dialog did not take the name; " << endtoend::Describe(*editor_);

    const QString box = endtoend::WaitForWindow(QStringLiteral("Error"), 120000, editor_.get());
    ASSERT_FALSE(box.isEmpty()) << "no error box; " << endtoend::Describe(*editor_) << "\n" << Output();
    const QString text = CopiedText(box);
    EXPECT_TRUE(text.contains(QString::fromLatin1(c.Message))) << text.toStdString();
    endtoend::Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(endtoend::WaitUntilGone(QStringLiteral("Error"), 20000)) << "the error box stayed";
    QThread::msleep(1000);
    ASSERT_TRUE(endtoend::IsRunning(*editor_)) << endtoend::Describe(*editor_) << "\n" << Output();

    // Nothing beside the target; a file of the user's as it was.
    const QStringList left =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_EQ(left, c.Kept ? QStringList{QString::fromLatin1(c.Target)} : QStringList{});
    if (c.Kept)
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the user's file is gone";
        EXPECT_EQ(file.readAll(), QByteArray(c.Kept));
    }

    // The book is still open with its changes unsaved: closing asks, and Yes
    // ends the program.
    const QString question = QString::fromLatin1(FileCommandTexts::UnsavedCaption);
    ASSERT_FALSE(endtoend::PressUntilShown(main, QStringLiteral("alt+F4"), question).isEmpty())
        << "closing did not ask about unsaved changes; " << endtoend::Describe(*editor_);
    endtoend::Xdotool({QStringLiteral("key"), QStringLiteral("y")});
    EXPECT_TRUE(editor_->waitForFinished(40000)) << "Yes did not end the program";
}

INSTANTIATE_TEST_SUITE_P(Writes, FileSizeLimitEndToEndTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });
