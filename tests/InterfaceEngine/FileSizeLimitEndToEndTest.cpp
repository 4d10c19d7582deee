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
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include "BaseEngine/BookFile.h"
#include "InterfaceEngine/Shell/FileCommands.h"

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
    }

    // Starts the program under the limit with the sample, until it takes input.
    void Start()
    {
        // The error box and the close question are shown, not answered here;
        // a save that wrongly succeeded goes on to the checks.
        const QString answers = QStringLiteral(
            "Sample Talvermind book=yes;In File menu=ok;Very important warning=ok;Update available=no;Successful=ok");
        ASSERT_TRUE(Editor.Start(endtoend::Program::Environment(home_.path() + QStringLiteral("/config"), answers),
                                 kFileSizeLimit));
        ASSERT_TRUE(Editor.WaitUntilReady());
    }

    // The text of the shown box, as its Ctrl+C copies it.
    QString CopiedText(std::uint32_t box) const
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear(QClipboard::Clipboard);
        QCoreApplication::processEvents();
        if (!Editor.Key(box, QStringLiteral("ctrl+c")))
            return {};
        QString text;
        endtoend::WaitFor([&] {
            QCoreApplication::processEvents();
            text = clipboard->text(QClipboard::Clipboard);
            return !text.isEmpty() || !Editor.IsRunning();
        });
        return text;
    }

    // Where the files go.
    QString Folder() const { return home_.path() + QStringLiteral("/files"); }

    endtoend::Program Editor;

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
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::uint32_t main = Editor.Main();

    // An edit (View > the borders item), so that the book has changes to save.
    ASSERT_TRUE(Editor.ChooseMenuItem(3, 625, 7)) << Editor.Describe();

    std::string dialog;
    if (c.IsExport)
    {
        ASSERT_TRUE(Editor.Key(main, QStringLiteral("F6")));
        const std::uint32_t options = Editor.WaitForWindow("Export to image options");
        ASSERT_NE(options, 0u) << "F6 did not open the export options; " << Editor.Describe();
        Editor.Click(Editor.Area(options).topLeft() + QPoint(400, 225)); // Ok
        dialog = "Export to image";
    }
    else
    {
        // The sample has no file yet: Ctrl+S asks for one.
        dialog = FileCommandTexts::SaveTitle;
        ASSERT_TRUE(Editor.Key(main, QStringLiteral("ctrl+s")));
        ASSERT_NE(Editor.WaitForWindow(dialog), 0u) << "Ctrl+S did not open the save dialog; " << Editor.Describe();
    }
    ASSERT_TRUE(endtoend::AnswerFileDialog(Editor, QString::fromStdString(dialog), folder,
                                           QString::fromLatin1(c.Typed), c.Kept))
        << "the dialog did not take the name; " << Editor.Describe();

    const std::uint32_t box = Editor.WaitForWindow("Error");
    ASSERT_NE(box, 0u) << "no error box; " << Editor.Describe() << "\n" << Editor.Output();
    const QString text = CopiedText(box);
    EXPECT_TRUE(text.contains(QString::fromLatin1(c.Message))) << text.toStdString();
    ASSERT_TRUE(Editor.Key(box, QStringLiteral("Return")));
    EXPECT_TRUE(Editor.WaitUntilGone("Error")) << "the error box stayed";
    ASSERT_TRUE(Editor.Sync()) << Editor.Describe() << "\n" << Editor.Output();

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
    const std::string question = FileCommandTexts::UnsavedCaption;
    ASSERT_TRUE(Editor.Key(main, QStringLiteral("alt+F4")));
    const std::uint32_t asking = Editor.WaitForWindow(question);
    ASSERT_NE(asking, 0u) << "closing did not ask about unsaved changes; " << Editor.Describe();
    ASSERT_TRUE(Editor.Key(asking, QStringLiteral("y")));
    EXPECT_TRUE(Editor.Ends()) << "Yes did not end the program";
}

INSTANTIATE_TEST_SUITE_P(Writes, FileSizeLimitEndToEndTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });
