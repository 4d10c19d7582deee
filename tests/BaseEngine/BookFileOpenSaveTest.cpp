// The editor's document operations: what the user is told, what the editor is
// handed, and that a failure leaves the current book and the file on disk as
// they were.
#include "BaseEngine/BookFile.h"
#include "BaseEngine/Navigation.h"
#include "BookFileTestSupport.h"
#include "support/FileSizeLimit.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace bookfiletest;

namespace
{
using Message = std::pair<std::string, std::string>;

class BookFileOpenSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The callback belongs to the class Book and not to one book, so it counts refreshes
        // raised by whichever book a test works on, including one that Open builds.
        Book::OnIsDirtyChanged = [this] { ++captionRefreshes; };
    }
    // The callback holds this fixture's address, so it must be cleared before the fixture is
    // destroyed; a book in a later test would otherwise call into freed memory.
    void TearDown() override { Book::OnIsDirtyChanged = nullptr; }

    std::string path(const std::string& name) const { return folder.filePath(QString::fromStdString(name)).toStdString(); }

    // A dirty, titled book already in the editor.
    Book* installCurrentBook()
    {
        auto book = std::make_unique<Book>();
        AddElement(*AddPage(*book, "current"), "Square", 0, 0, 100, 100, "mine");
        book->SetFileName("/somewhere/current.tbx");
        book->SetIsDirty(true, true);
        // Assigned directly instead of through an open, so installs.Installs stays 0 and a failed
        // open can be told from a successful one.
        installs.Current = std::move(book);
        return installs.Current.get();
    }

    // Checks both that the same object is still installed and that its contents are as
    // installCurrentBook set them. The address alone would miss a reader that filled the current
    // book in place.
    void expectCurrentUnchanged(Book* current)
    {
        EXPECT_EQ(installs.Current.get(), current);
        EXPECT_EQ(installs.Installs, 0);
        EXPECT_TRUE(current->GetIsDirty());
        EXPECT_EQ(current->GetFileName(), "/somewhere/current.tbx");
        ASSERT_EQ(current->GetPages().size(), 1u);
        EXPECT_EQ(current->GetPages()[0]->PageElements[0]->GetText(), "mine");
    }

    QTemporaryDir folder;
    MessageRecorder messages;
    BookInstallRecorder installs;
    int captionRefreshes = 0;
};

TEST_F(BookFileOpenSaveTest, AMissingFileIsReportedAndNotCreated)
{
    Book* current = installCurrentBook();
    BookFile::Open(path("missing.tbx"));
    EXPECT_EQ(messages.Messages, (std::vector<Message>{{"Error in opening the file", "Error"}}));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("missing.tbx"))));
    expectCurrentUnchanged(current);
}

// Gives 100000 opening tags with no closing tag, 300000 characters in all. A reader that recursed
// once per level without a bound could run out of stack before it reported anything.
std::string deepTags()
{
    std::string tags;
    for (int i = 0; i < 100000; ++i)
        tags += "<a>";
    return tags;
}

// The newest fixture with the first occurrence of one text replaced.
std::string fixtureWith(const std::string& from, const std::string& to)
{
    // The text sought must occur in the fixture. If it doesn't, find gives npos and replace throws
    // std::out_of_range, so the test fails instead of running on an unchanged document.
    std::string document = Fixture("same_AE.tbx");
    return document.replace(document.find(from), from.size(), to);
}

struct BadFileCase
{
    const char* Name;
    std::string Content;
    const char* Message;
};

TEST_F(BookFileOpenSaveTest, BadFilesLeaveTheCurrentBookAsItWas)
{
    // The duplicate id is made by turning Start's ei 5 into 2, which Read already holds. Only the
    // unknown version has a message of its own; the other cases share the general one.
    const BadFileCase cases[] = {
        {"empty", "", "Error in opening the file"},
        {"root in other case", "<talvermindbook TbxType=\"TBXT_ANIM_AE\"><AD/><Ps/><Ms/></talvermindbook>",
         "Error in opening the file"},
        {"unknown version", "<TalvermindBook TbxType=\"TBXT_ANIM_ZZ\"><AD/><Ps/><Ms/></TalvermindBook>",
         "The file content is not supported by this release of Talvermind Zavu."},
        {"two elements with one id", fixtureWith("ei=\"5\"", "ei=\"2\""), "Error in opening the file"},
        {"truncated", Fixture("same_AE.tbx").substr(0, 900), "Error in opening the file"},
        {"nested too deep", "<TalvermindBook TbxType=\"TBXT_ANIM_AE\">" + deepTags(), "Error in opening the file"},
        {"not a number", fixtureWith("x=\"10.000000\"", "x=\"ten\""), "Error in opening the file"},
    };
    Book* current = installCurrentBook();
    for (const BadFileCase& c : cases)
    {
        messages.Messages.clear();
        WriteWholeFile(path("bad.tbx"), c.Content);
        BookFile::Open(path("bad.tbx"));
        EXPECT_EQ(messages.Messages, (std::vector<Message>{{c.Message, "Error"}})) << c.Name;
        expectCurrentUnchanged(current);
    }
}

TEST_F(BookFileOpenSaveTest, TheSizeLimitIsInclusive)
{
    const std::string document = Fixture("same_AE.tbx");
    WriteWholeFile(path("a.tbx"), document);
    // The second argument is the largest size accepted: a limit equal to the document's size reads
    // it, one byte less refuses it.
    EXPECT_TRUE(BookFile::ReadFile(path("a.tbx"), document.size()));
    BookFile::ReadResult over = BookFile::ReadFile(path("a.tbx"), document.size() - 1);
    EXPECT_FALSE(over);
    EXPECT_EQ(over.Message, "File size too big");

    // The real limit, on a sparse file that is never read.
    QFile big(QString::fromStdString(path("big.tbx")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // resize sets the length without writing the bytes, here 629145601, one over the limit of 600
    // * 1024 * 1024.
    ASSERT_TRUE(big.resize(static_cast<qint64>(BookFile::MaximumFileSize) + 1));
    big.close();
    BookFile::Open(path("big.tbx"));
    EXPECT_EQ(messages.Messages, (std::vector<Message>{{"File size too big", "Error"}}));
    EXPECT_EQ(BookFile::MaximumFileSize, 629145600u);
}

TEST_F(BookFileOpenSaveTest, ADirectoryIsNotADocument)
{
    BookFile::Open(folder.path().toStdString());
    EXPECT_EQ(messages.Messages, (std::vector<Message>{{"Error in opening the file", "Error"}}));
    EXPECT_EQ(installs.Installs, 0);
}

TEST_F(BookFileOpenSaveTest, ASuccessfulOpenHandsOverACleanNamedBook)
{
    installCurrentBook();
    WriteWholeFile(path("same.tbx"), Fixture("same_AE.tbx"));
    // installCurrentBook may already have raised the callback, so counting restarts here and only
    // refreshes from Open are left.
    captionRefreshes = 0;
    BookFile::Open(path("same.tbx"));
    EXPECT_EQ(messages.Messages, (std::vector<Message>{{"File opened successfully", "Successful"}}));
    ASSERT_EQ(installs.Installs, 1);
    EXPECT_EQ(installs.Current->GetFileName(), path("same.tbx"));
    EXPECT_FALSE(installs.Current->GetIsDirty());
    // Building the pages and elements while reading must leave nothing to undo, or the user could
    // undo parts of the loading.
    EXPECT_TRUE(installs.Current->GetUndoAction()->IsNull);
    EXPECT_EQ(installs.Current->GetPages().size(), 2u);
    EXPECT_GE(captionRefreshes, 1);
}

TEST_F(BookFileOpenSaveTest, TheSampleOpensUntitledAndSilently)
{
    const std::string document = Fixture("same_AE.tbx");
    // OpenBuffer gets a pointer and no length, so the text must end with a zero; hence the extra
    // byte beyond document.size().
    std::unique_ptr<char[]> buffer(new char[document.size() + 1]);
    std::copy(document.begin(), document.end(), buffer.get());
    buffer[document.size()] = '\0';
    BookFile::OpenBuffer(std::move(buffer));
    EXPECT_TRUE(messages.Messages.empty());
    ASSERT_EQ(installs.Installs, 1);
    EXPECT_TRUE(installs.Current->GetFileName().empty());
    EXPECT_FALSE(installs.Current->GetIsDirty());
}

TEST_F(BookFileOpenSaveTest, ABrokenSampleIsReportedAsTheSample)
{
    Book* current = installCurrentBook();
    // An unclosed root; the four places not listed are zero as well. The null pointer below must
    // give the same message, not a crash.
    std::unique_ptr<char[]> buffer(new char[8]{'<', 'x', '>', '\0'});
    BookFile::OpenBuffer(std::move(buffer));
    BookFile::OpenBuffer(nullptr);
    EXPECT_EQ(messages.Messages, (std::vector<Message>{{"Error in opening the sample", "Error"},
                                                       {"Error in opening the sample", "Error"}}));
    expectCurrentUnchanged(current);
}

TEST_F(BookFileOpenSaveTest, ASaveNamesTheBookAndCleansIt)
{
    Book book;
    AddElement(*AddPage(book, "p"), "Square", 0, 0, 100, 100, "saved");
    ASSERT_TRUE(book.GetIsDirty());
    EXPECT_TRUE(BookFile::SaveWithTryCatch(book, path("saved.tbx")));
    EXPECT_EQ(messages.Messages, (std::vector<Message>{{"Saved successfully", "Successful"}}));
    EXPECT_EQ(book.GetFileName(), path("saved.tbx"));
    EXPECT_FALSE(book.GetIsDirty());
    // Writing again after the save must give the same bytes, so neither the new file name nor the
    // cleared flag may change the document.
    EXPECT_EQ(ReadWholeFile(path("saved.tbx")), BookFile::WriteDocument(book));
}

TEST_F(BookFileOpenSaveTest, SaveAsOfACleanBookRefreshesTheCaption)
{
    Book book;
    AddPage(book, "p");
    ASSERT_TRUE(BookFile::Save(book, path("one.tbx")));
    // The second save finds the book already clean, so the flag doesn't change and only the name
    // does. A caption refreshed solely on a change of the flag would keep showing one.tbx.
    captionRefreshes = 0;
    ASSERT_TRUE(BookFile::Save(book, path("two.tbx")));
    EXPECT_EQ(book.GetFileName(), path("two.tbx"));
    EXPECT_FALSE(book.GetIsDirty());
    EXPECT_GE(captionRefreshes, 1);
}

TEST_F(BookFileOpenSaveTest, ASaveIntoAMissingFolderChangesNothing)
{
    Book book;
    AddPage(book, "p");
    book.SetFileName(path("old.tbx"));
    // Saving doesn't create the missing folder, so the write can't begin and the book must keep
    // its old name and stay dirty.
    const std::string target = path("no such folder/new.tbx");
    EXPECT_FALSE(BookFile::SaveWithTryCatch(book, target));
    EXPECT_EQ(messages.Messages, (std::vector<Message>{{"Error in saving the file", "Error"}}));
    EXPECT_EQ(book.GetFileName(), path("old.tbx"));
    EXPECT_TRUE(book.GetIsDirty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(target)));
}

TEST_F(BookFileOpenSaveTest, AFailedSaveKeepsTheLastGoodCopy)
{
    WriteWholeFile(path("good.tbx"), "the last good copy");
    Book book;
    AddElement(*AddPage(book, "p"), "Square", 0, 0, 100, 100, "a");
    Book other;
    // Movements are stored by position, and an element of another book has no position in this
    // one. That makes the save fail on the document's content, with the disk in order.
    PageElement* foreign = AddElement(*AddPage(other, "q"), "Square", 0, 0, 100, 100, "b");
    book.AddNavigation(std::make_unique<Navigation>(&book))->SetPageElements({foreign});
    book.SetFileName(path("untouched name.tbx"));
    book.SetIsDirty(true, true);

    EXPECT_FALSE(BookFile::SaveWithTryCatch(book, path("good.tbx")));
    EXPECT_EQ(messages.Messages, (std::vector<Message>{{"Error in saving the file", "Error"}}));
    EXPECT_EQ(ReadWholeFile(path("good.tbx")), "the last good copy");
    EXPECT_EQ(book.GetFileName(), path("untouched name.tbx"));
    EXPECT_TRUE(book.GetIsDirty());
    // Nothing is left beside the document.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"good.tbx"});
}
}

namespace
{
TEST_F(BookFileOpenSaveTest, AFullDiskKeepsTheLastGoodCopy)
{
    // The sample (written in one piece, straight to the file) and a small
    // book (whose text stays in the file's buffer until the end).
    BookFile::ReadResult sample = BookFile::ReadText(ReadWholeFile(SourcePath("resources/sample.tbx")));
    ASSERT_TRUE(sample) << sample.Detail;
    Book small;
    AddElement(*AddPage(small, "p"), "Square", 0, 0, 100, 100, "a");

    // Each case names a book and turns the size of its written document into a room limit. For
    // 1000 bytes the three cases leave 0, 500 and 999.
    struct Case
    {
        const char* name;
        Book* book;
        // The room on the disk from the document's size where there is room.
        std::function<qint64(qint64)> room;
    };
    const Case cases[] = {
        {"no room at all", &small, [](qint64) { return 0; }},
        {"full half-way", sample.TheBook.get(), [](qint64 size) { return size / 2; }},
        // Every write but the last buffered one fits.
        {"full at the last bytes", &small, [](qint64 size) { return size - 1; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Written first without a limit to learn the document's size; room.tbx then stays in the
        // folder and is expected by the last check.
        ASSERT_TRUE(BookFile::WriteFile(*c.book, path("room.tbx")));
        const qint64 size = QFileInfo(QString::fromStdString(path("room.tbx"))).size();
        WriteWholeFile(path("good.tbx"), "the last good copy");
        c.book->SetFileName(path("untouched name.tbx"));
        c.book->SetIsDirty(true, true);
        messages.Messages.clear();
        bool saved = true;
        {
            // The block ends the limit before the checks and the next round's writes; saved is
            // declared outside so that the result outlives it.
            FileSizeLimit fullDisk(c.room(size));
            saved = BookFile::SaveWithTryCatch(*c.book, path("good.tbx"));
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(messages.Messages, (std::vector<Message>{{"Error in saving the file", "Error"}}));
        EXPECT_EQ(ReadWholeFile(path("good.tbx")), "the last good copy");
        EXPECT_EQ(c.book->GetFileName(), path("untouched name.tbx"));
        EXPECT_TRUE(c.book->GetIsDirty());
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"good.tbx", "room.tbx"}));
    }
}
}
