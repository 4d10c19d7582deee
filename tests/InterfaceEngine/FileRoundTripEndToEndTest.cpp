// The whole program driven with real mouse clicks and keys (xdotool): File >
// Open through the file dialog, an edit from the View menu, File > Save as
// under a new name, then File > Open of the new file; the saved document is
// the opened one with the edit.
#include <gtest/gtest.h>

#include "tests/InterfaceEngine/EndToEndSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "BaseEngine/Page.h"

#include <memory>
#include <string>

namespace
{
class FileRoundTripEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string missing = endtoend::Missing({"xdotool"}); !missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_TRUE(home_.isValid());
    }

    void Start(const QString& answers)
    {
        ASSERT_TRUE(Editor.Start(endtoend::Program::Environment(home_.path() + QStringLiteral("/config"), answers)));
        ASSERT_TRUE(Editor.WaitUntilReady());
    }

    void ChooseMenuItem(int id, int dropDownLeft, int item)
    {
        ASSERT_TRUE(Editor.ChooseMenuItem(id, dropDownLeft, item)) << "drop-down " << id << " did not open";
    }

    void AnswerFileDialog(const QString& title, const QString& name)
    {
        // Kept beside the tests for a look: the dialog as it is accepted.
        ASSERT_TRUE(endtoend::AnswerFileDialog(Editor, title, home_.path(), name, false, "end-to-end-dialog.png"))
            << "the dialog " << title.toStdString() << " did not take the name";
    }

    QString Path(const char* name) const { return home_.path() + QLatin1Char('/') + QLatin1String(name); }

    endtoend::Program Editor;

private:
    QTemporaryDir home_;
};

TEST_F(FileRoundTripEndToEndTest, OpenEditSaveAsAndReopen)
{
    // The document to open: the built-in sample, written to disk.
    const QString input = Path("input.tbx");
    {
        auto sample = BookFile::SampleBuffer();
        ASSERT_NE(sample, nullptr);
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sample.get());
    }
    BookFile::ReadResult original = BookFile::ReadFile(input.toStdString());
    ASSERT_NE(original.TheBook, nullptr) << original.Message;

    Start(QStringLiteral("Sample Talvermind book=no;In File menu=ok;Very important warning=ok;"
                         "Warning - Document closing=yes;Warning - Unsaved changes=yes;Warning - File closing=yes;"
                         "Successful=ok"));

    // File > Open, through the dialog.
    ChooseMenuItem(1, 350, 1);
    AnswerFileDialog(QStringLiteral("Open Talvermind book"), QStringLiteral("input.tbx"));
    ASSERT_TRUE(Editor.IsRunning());

    // The edit: View > the borders item switches the page's borders.
    ChooseMenuItem(3, 625, 7);

    // File > Save as, typed without the extension.
    ChooseMenuItem(1, 350, 3);
    AnswerFileDialog(QStringLiteral("Save Talvermind book as"), QStringLiteral("copy"));
    const QString saved = Path("copy.tbx");
    endtoend::WaitFor([&] { return QFileInfo::exists(saved) || !Editor.IsRunning(); });
    ASSERT_TRUE(QFileInfo::exists(saved)) << Editor.Output() << " in "
                                          << QDir(Path("")).entryList().join(' ').toStdString();

    // Reopen the new file in the program: it opens without an error.
    ChooseMenuItem(1, 350, 1);
    AnswerFileDialog(QStringLiteral("Open Talvermind book"), QStringLiteral("copy.tbx"));
    EXPECT_TRUE(Editor.Sync()) << Editor.Describe();
    const QString output = QString::fromStdString(Editor.Output());
    EXPECT_FALSE(output.contains(QStringLiteral("Error in opening the file"))) << output.toStdString();

    // The saved document is the opened one with the edit.
    BookFile::ReadResult copy = BookFile::ReadFile(saved.toStdString());
    ASSERT_NE(copy.TheBook, nullptr) << copy.Message;
    ASSERT_EQ(copy.TheBook->GetPages().size(), original.TheBook->GetPages().size());
    EXPECT_EQ(copy.TheBook->GetAllPageElementsCount(), original.TheBook->GetAllPageElementsCount());
    EXPECT_EQ(copy.TheBook->GetAllBranchesCount(), original.TheBook->GetAllBranchesCount());
    EXPECT_EQ(copy.TheBook->GetNavigations().size(), original.TheBook->GetNavigations().size());
    EXPECT_EQ(copy.TheBook->GetData().size(), original.TheBook->GetData().size());
    const Page& first = *copy.TheBook->GetPages().front();
    EXPECT_NE(first.GetIsBlackBordersAndConnections(),
              original.TheBook->GetPages().front()->GetIsBlackBordersAndConnections());
    for (std::size_t i = 1; i < copy.TheBook->GetPages().size(); ++i)
        EXPECT_EQ(copy.TheBook->GetPages()[i]->GetName(), original.TheBook->GetPages()[i]->GetName());
}
} // namespace
