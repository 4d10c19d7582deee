// The File commands through the real main window: the question asked before
// the current book is closed, for each command, clean or dirty book and each
// answer; Save with and without a file name; Save as through a link in a
// shared folder; Summary; a failed Open; Exit, the close button and a close
// request from the system.
#include "ShellTestSupport.h"

#include <QtCore/QFile>
#include <QtGui/QCloseEvent>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BaseEngine/BookFile.h"
#include "BaseEngine/Page.h"
#include "InterfaceEngine/Shell/FileCommands.h"
#include "InterfaceEngine/Shell/MainWindow.h"
#include "InterfaceEngine/Shell/TheToolbar.h"
#include "support/PlantedLink.h"

using shelltest::ShellTest;
using namespace FileCommandTexts;

namespace
{
// Each test has the same shape: set the reply to the question (Answer) and to the file dialog
// (DialogAnswer), call a command handler directly, then read what was shown from Boxes and
// Dialogs, which grow in the order of showing.
class FileCommandsTest : public ShellTest
{
protected:
    // Marks the book that is current at the moment of the call. A successful save or a new book is
    // clean again, so a test that goes on after one has to call this again.
    void MakeDirty() { CurrentBook()->SetIsDirty(true, true); }

    // Puts the built-in sample into the test's folder and returns its full path, ready to be a
    // DialogAnswer. The checks are EXPECT because ASSERT needs a function that returns void.
    std::string WriteSampleFile(const std::string& name)
    {
        const std::string path = Folder.filePath(QString::fromStdString(name)).toStdString();
        auto buffer = BookFile::SampleBuffer();
        EXPECT_NE(buffer, nullptr);
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Writes up to the buffer's terminating zero. The file is closed, and so flushed, when the
        // function returns, before a command reads it.
        file.write(buffer.get());
        return path;
    }
};

// One row: a command, the book's state, the user's answer and the outcome. The last three flags
// say what the command does if it goes on, whatever the answer in the row, so a NO row keeps them
// true and the test combines them with the answer.
struct QuestionCase
{
    const char* command;
    void (*handler)(ButtonInfo*);
    bool dirty;
    // Set in rows without a question too, where it must make no difference: Exit on a clean book
    // quits although the row says NO.
    int answer;
    const char* caption; // null: no question
    const char* text;
    bool replacesBook;   // the current book object changes (New, Open sample)
    bool showsDialog;    // Open and Save as go on to their dialog
    bool quits;
};

// Every row runs on a fixture of its own, so no book, message or dialog carries over from one row
// to the next.
class CloseQuestionTest : public FileCommandsTest, public ::testing::WithParamInterface<QuestionCase>
{
};

TEST_P(CloseQuestionTest, AsksTheRightQuestionAndGoesOnOnlyOnYes)
{
    const QuestionCase& c = GetParam();
    if (c.dirty)
        MakeDirty();
    Answer = c.answer;
    DialogAnswer = std::nullopt; // a dialog, when shown, is cancelled
    // Kept only to compare addresses afterwards. It must not be dereferenced once the handler has
    // run, as the command may have replaced the book.
    Book* before = CurrentBook();
    c.handler(nullptr);

    if (c.caption)
    {
        // At least one, as a command that goes on may show more messages after the question.
        // ASSERT ends the test before Boxes[0] is read from an empty list.
        ASSERT_GE(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Caption, c.caption);
        EXPECT_EQ(Boxes[0].Text, c.text);
        EXPECT_EQ(Boxes[0].Type & MessageBox::BUTTONS_MASK, MessageBox::YES_NO);
        EXPECT_EQ(Boxes[0].Owner, PrimaryWindow::GetHwnd());
    }
    else
        EXPECT_TRUE(Boxes.empty());
    // A command that asks nothing counts as answered with yes. Exit on a clean book has no
    // caption, so goesOn is true and the quit is expected; New on a dirty book with NO gives
    // false, so the same book, no dialog and no quit are expected.
    const bool goesOn = !c.caption || c.answer == MessageBox::ID_YES;
    // Comparing the two truth values checks both directions: the book changes when it should and
    // stays when it should not. Open keeps its book even on YES, because its dialog is cancelled
    // here.
    EXPECT_EQ(CurrentBook() != before, goesOn && c.replacesBook);
    EXPECT_EQ(Dialogs.size(), goesOn && c.showsDialog ? 1u : 0u);
    EXPECT_EQ(PrimaryWindow::IsQuitPosted(), goesOn && c.quits);
    // Checked only after a refusal: a command that went on may have put a new book in place, whose
    // flag says nothing about the old one.
    if (!goesOn)
    {
        EXPECT_EQ(CurrentBook()->GetIsDirty(), c.dirty);
    }
}

constexpr int YES = MessageBox::ID_YES;
constexpr int NO = MessageBox::ID_NO;

// New, Open, Open sample and Save as ask even when the book is clean, with another text than for a
// dirty one; Exit and the close button ask only when changes would be lost. New and Open appear
// with both of their handlers, so both ways into the command are held to the same question.
INSTANTIATE_TEST_SUITE_P(
    Commands, CloseQuestionTest,
    ::testing::Values(
        QuestionCase{"New", OnNewMenuClick, false, YES, DocumentClosingCaption, DocumentClosingText, true, false, false},
        QuestionCase{"New", OnNewMenuClick, false, NO, DocumentClosingCaption, DocumentClosingText, true, false, false},
        QuestionCase{"New", OnNewClick, true, YES, UnsavedCaption, UnsavedLostText, true, false, false},
        QuestionCase{"New", OnNewMenuClick, true, NO, UnsavedCaption, UnsavedLostText, true, false, false},
        QuestionCase{"Open", OnOpenMenuClick, false, YES, DocumentClosingCaption, DocumentClosingText, false, true,
                     false},
        QuestionCase{"Open", OnOpenClick, false, NO, DocumentClosingCaption, DocumentClosingText, false, true, false},
        QuestionCase{"Open", OnOpenMenuClick, true, YES, UnsavedCaption, UnsavedLostText, false, true, false},
        QuestionCase{"Open", OnOpenMenuClick, true, NO, UnsavedCaption, UnsavedLostText, false, true, false},
        QuestionCase{"Sample", OnOpenSampleMenuClick, false, YES, DocumentClosingCaption, DocumentClosingText, true,
                     false, false},
        QuestionCase{"Sample", OnOpenSampleMenuClick, true, NO, UnsavedCaption, UnsavedLostText, true, false, false},
        QuestionCase{"SaveAs", OnSaveAsMenuClick, false, YES, FileClosingCaption, FileClosingText, false, true, false},
        QuestionCase{"SaveAs", OnSaveAsMenuClick, false, NO, FileClosingCaption, FileClosingText, false, true, false},
        QuestionCase{"SaveAs", OnSaveAsMenuClick, true, YES, UnsavedCaption, UnsavedSaveAsText, false, true, false},
        QuestionCase{"SaveAs", OnSaveAsMenuClick, true, NO, UnsavedCaption, UnsavedSaveAsText, false, true, false},
        QuestionCase{"Exit", OnExitMenuClick, false, NO, nullptr, nullptr, false, false, true},
        QuestionCase{"Exit", OnExitMenuClick, true, YES, UnsavedCaption, UnsavedLostText, false, false, true},
        QuestionCase{"Exit", OnExitMenuClick, true, NO, UnsavedCaption, UnsavedLostText, false, false, true},
        QuestionCase{"Close", OnCloseButtonClicked, true, NO, UnsavedCaption, UnsavedLostText, false, false, true},
        QuestionCase{"Close", OnCloseButtonClicked, false, NO, nullptr, nullptr, false, false, true}));

// The book is made dirty first, so the clean flag at the end can only come from the command having
// gone on. The question is answered by the fixture's default answer.
TEST_F(FileCommandsTest, NewGivesAnUntitledCleanBookWithItsFirstPage)
{
    MakeDirty();
    OnNewMenuClick(nullptr);
    Book* book = CurrentBook();
    ASSERT_EQ(book->GetPages().size(), 1u);
    EXPECT_EQ(book->GetPages()[0]->GetName(), "First Page");
    // The editor has to work on the new book's page; a pointer left from before would belong to
    // the closed book.
    EXPECT_EQ(InteractionEngine::GetPage(), book->GetPages()[0].get());
    EXPECT_FALSE(book->GetIsDirty());
    EXPECT_TRUE(book->GetFileName().empty());
}

TEST_F(FileCommandsTest, SaveOfAnUntitledBookAsksForANameAddsTheExtensionAndThenSavesInPlace)
{
    // Typed without an extension: "plan" has to become "plan.tbx" both on disk and as the book's
    // name.
    const std::string typed = Folder.filePath("plan").toStdString();
    DialogAnswer = typed;
    OnSaveMenuClick(nullptr);
    ASSERT_EQ(Dialogs.size(), 1u);
    EXPECT_TRUE(Dialogs[0].IsSave);
    EXPECT_EQ(Dialogs[0].Title, "Save Talvermind book");
    EXPECT_EQ(Dialogs[0].FilterDescription, "Talvermind book files");
    EXPECT_EQ(Dialogs[0].FilterPattern, "*.tbx");
    EXPECT_EQ(Dialogs[0].FileTypeLabel, "File type");
    EXPECT_EQ(DialogOwners[0], PrimaryWindow::GetHwnd());
    EXPECT_EQ(CurrentBook()->GetFileName(), typed + ".tbx");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(typed + ".tbx")));
    ASSERT_FALSE(Boxes.empty());
    EXPECT_EQ(Boxes.back().Text, "Saved successfully");
    EXPECT_EQ(Boxes.back().Owner, PrimaryWindow::GetHwnd());

    // The next Save writes there without a dialog.
    MakeDirty();
    OnSaveMenuClick(nullptr);
    // Dialogs still holds only the one from the first Save. The book was made dirty again, so the
    // clean flag below shows that this second Save did write.
    EXPECT_EQ(Dialogs.size(), 1u);
    EXPECT_FALSE(CurrentBook()->GetIsDirty());
}

TEST_F(FileCommandsTest, CancelledSaveDialogChangesNothing)
{
    MakeDirty();
    // No value stands for a cancelled dialog. A cancel is not an error, so no message may follow
    // it.
    DialogAnswer = std::nullopt;
    OnSaveClick(nullptr);
    EXPECT_EQ(Dialogs.size(), 1u);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(CurrentBook()->GetIsDirty());
    EXPECT_TRUE(CurrentBook()->GetFileName().empty());
}

TEST_F(FileCommandsTest, TooLongPathEndsTheCommandAsACancel)
{
    // The file name has 300 + 4 = 304 characters, more than the 255 bytes that the usual Linux
    // file systems allow for one name.
    DialogAnswer = Folder.path().toStdString() + "/" + std::string(300, 'a') + ".tbx";
    OnSaveMenuClick(nullptr);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(CurrentBook()->GetFileName().empty());
}

TEST_F(FileCommandsTest, SaveAsNamesTheBookAfterTheNewFile)
{
    // The name already ends in ".tbx" and must be taken as it is, without a second extension.
    DialogAnswer = Folder.filePath("copy.tbx").toStdString();
    OnSaveAsMenuClick(nullptr);
    ASSERT_EQ(Dialogs.size(), 1u);
    EXPECT_EQ(Dialogs[0].Title, "Save Talvermind book as");
    EXPECT_EQ(CurrentBook()->GetFileName(), *DialogAnswer);
}

// The current book may be given up only once the new one has been read, so after a failure the
// same object must still be there with its unsaved changes.
TEST_F(FileCommandsTest, OpenThatFailsKeepsTheUnsavedBookCurrentAndDirty)
{
    Book* before = CurrentBook();
    MakeDirty();
    const std::string broken = Folder.filePath("broken.tbx").toStdString();
    QFile file(QString::fromStdString(broken));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A tag that is never closed, so the content cannot be parsed as XML.
    file.write("<not a book");
    file.close();
    DialogAnswer = broken;
    OnOpenMenuClick(nullptr);
    ASSERT_EQ(Dialogs.size(), 1u);
    EXPECT_FALSE(Dialogs[0].IsSave);
    EXPECT_EQ(Dialogs[0].Title, "Open Talvermind book");
    EXPECT_EQ(CurrentBook(), before);
    EXPECT_TRUE(CurrentBook()->GetIsDirty());
    // The first message is the question about the unsaved changes, the second the error.
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[1].Text, "Error in opening the file");
    EXPECT_EQ(Boxes[1].Owner, PrimaryWindow::GetHwnd());
}

TEST_F(FileCommandsTest, OpenOfANamedPipeIsRefusedAtOnce)
{
    Book* before = CurrentBook();
    MakeDirty();
    const std::string pipe = Folder.filePath("x.tbx").toStdString();
    // Opening a pipe for reading normally blocks until someone opens it for writing, so a plain
    // open of this path would stop the program.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    DialogAnswer = pipe;

    // Should the open wait on the pipe, a writer comes after five seconds and
    // goes at once, so that the test ends (and fails) instead of hanging.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool hadToWrite = false;
    std::thread writer([&] {
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is tested before the wait begins, so a command that finishes before this
        // thread starts is not missed. False means that five seconds passed without the command
        // returning.
        if (finished.wait_for(lock, std::chrono::seconds(5), [&] { return done; }))
            return;
        hadToWrite = true;
        // Without O_NONBLOCK this open would itself wait for a reader; with it, it fails at once
        // when there is none. Closing straight away gives a waiting reader the end of the file.
        const int descriptor = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (descriptor >= 0)
            ::close(descriptor);
    });
    OnOpenMenuClick(nullptr);
    {
        // The lock must be released before the join below: the writer needs the mutex to come out
        // of its wait.
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_one();
    // Joined before the checks: hadToWrite can then be read without the lock, and a failing ASSERT
    // cannot leave the function while the thread is still joinable, which would end the process.
    writer.join();

    EXPECT_FALSE(hadToWrite) << "the open waited for something to write to the pipe";
    EXPECT_EQ(CurrentBook(), before);
    EXPECT_TRUE(CurrentBook()->GetIsDirty());
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[1].Text, "Error in opening the file");
    EXPECT_EQ(Boxes[1].Caption, "Error");
    // The pipe is still a pipe.
    struct stat status;
    ASSERT_EQ(::stat(pipe.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST_F(FileCommandsTest, OpenReadsTheChosenFile)
{
    DialogAnswer = WriteSampleFile("sample.tbx");
    OnOpenMenuClick(nullptr);
    EXPECT_EQ(CurrentBook()->GetFileName(), *DialogAnswer);
    // A new book has no elements, so a count above zero shows that the content was read, not just
    // the name taken over.
    EXPECT_GT(CurrentBook()->GetAllPageElementsCount(), 0);
    EXPECT_FALSE(CurrentBook()->GetIsDirty());
}

TEST_F(FileCommandsTest, SummaryOfANewBookAndOfASavedOne)
{
    OnSummaryMenuClick(nullptr);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, "Summary");
    EXPECT_EQ(Boxes[0].Type & MessageBox::BUTTONS_MASK, MessageBox::OK);
    EXPECT_EQ(Boxes[0].Text, "Location: this Talvermind book is not saved.\r\n\r\n"
                             "Number of pages: 1\r\n\r\n"
                             "Number of elements: 0\r\n\r\n"
                             "Number of branches: 0\r\n\r\n"
                             "Number of user-defined movements: 0\r\n\r\n"
                             "Number of data sources: 0\r\n\r\n");

    DialogAnswer = WriteSampleFile("sample.tbx");
    OnOpenMenuClick(nullptr);
    const Book* book = CurrentBook();
    // Built directly instead of through the command, which showed its text in a message above;
    // both start from the current book.
    const std::string text = MakeSummaryText(book);
    // A search backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind("Location: " + *DialogAnswer + "\r\n\r\n", 0), 0u);
    // The line end belongs to the search: without it, a count of 12 would also be found in 123.
    EXPECT_NE(text.find("Number of elements: " + std::to_string(book->GetAllPageElementsCount()) + "\r\n"),
              std::string::npos);
    EXPECT_FALSE(book->GetIsDirty()); // Summary changes nothing
}

TEST_F(FileCommandsTest, CloseRequestFromTheSystemAsksLikeTheCloseButton)
{
    MakeDirty();
    Answer = MessageBox::ID_NO;
    QCloseEvent close;
    // sendEvent returns after the window has handled the event, so the question and its result can
    // be checked on the next lines.
    QApplication::sendEvent(PrimaryWindow::GetHwnd(), &close);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, UnsavedCaption);
    EXPECT_FALSE(PrimaryWindow::IsQuitPosted());
    EXPECT_TRUE(PrimaryWindow::GetHwnd()->isVisible());

    Answer = MessageBox::ID_YES;
    QCloseEvent again;
    QApplication::sendEvent(PrimaryWindow::GetHwnd(), &again);
    EXPECT_TRUE(PrimaryWindow::IsQuitPosted());
    EXPECT_EQ(PrimaryWindow::GetQuitCode(), 0);
}

// A user saves as a file of a shared folder everyone may write to and that is
// sticky (/tmp), where another user put a link to one of the user's files:
// the save is refused with its usual message and writes nothing anywhere
// (the user's file, the link and the folders as they were; the book keeps
// its name and its unsaved changes). A link of the user's own there is
// followed: the file it points to is saved over and the link stays.
TEST_F(FileCommandsTest, SaveAsFollowsALinkInASharedStickyFolderOnlyWhenItIsTheUsersOwn)
{
    struct Case
    {
        const char* name;
        uid_t linkOwner;
        bool saved;
        const char* caption;
        const char* message;
    };
    const Case cases[] = {
        {"another_users_link", PlantedLink::Other, false, "Error", "Error in saving the file"},
        {"the_users_own_link", ::geteuid(), true, "Successful", "Saved successfully"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const PlantedLink planted(QStringLiteral("report.tbx"), QStringLiteral("secret.tbx"), "secret", c.linkOwner);
        // A skip leaves the whole test, so the remaining case does not run either.
        if (!planted.Missing().empty())
            GTEST_SKIP() << planted.Missing();
        const QStringList before = planted.Listing();
        // A copy, to compare with after the command. The refused case comes first, while the book
        // is still untitled; the saved case then gives it a name.
        const std::string name = CurrentBook()->GetFileName();
        MakeDirty();
        // Both cases share one fixture, so messages of the case before must go, or the last one
        // could be an old one.
        Boxes.clear();
        Answer = MessageBox::ID_YES;
        DialogAnswer = planted.Link();
        OnSaveAsMenuClick(nullptr);

        ASSERT_FALSE(Boxes.empty());
        EXPECT_EQ(Boxes.back().Caption, c.caption);
        EXPECT_EQ(Boxes.back().Text, c.message);
        EXPECT_EQ(planted.Listing(), before) << "the link stays, and nothing else is left anywhere";
        if (c.saved)
        {
            EXPECT_TRUE(planted.FileBytes().startsWith("<?xml")) << planted.FileBytes().left(64).toStdString();
            // The book takes the name the user chose, the link, not the path of the file it points
            // to.
            EXPECT_EQ(CurrentBook()->GetFileName(), planted.Link());
            EXPECT_FALSE(CurrentBook()->GetIsDirty());
        }
        else
        {
            EXPECT_EQ(planted.FileBytes(), QByteArray("secret"));
            EXPECT_EQ(CurrentBook()->GetFileName(), name);
            EXPECT_TRUE(CurrentBook()->GetIsDirty());
        }
    }
}
} // namespace
