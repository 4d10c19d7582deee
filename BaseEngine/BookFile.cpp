/*
 * Turns document text into a new Book and passes it to an installer callback, and wraps saving
 * with the messages and state changes the user sees. Files, strings and the built-in sample all
 * end in ReadBuffer, which checks nesting, parses in place, picks a reader by the version tag and
 * reports failure as a ReadResult instead of throwing. The editor operations build on that: they
 * show the failure message, or install the book and then mark it clean. The installer is shared
 * state that has to be set before an opened book can reach the editor.
 */
#include "BaseEngine/BookFile.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/BookFileText.h"
#include "BaseEngine/Page.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/InterfaceToolbox.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "Platform/UserFile.h"

#include <QtCore/QFile>
#include <QtCore/qglobal.h>
#include <QtCore/QString>

#include <sys/mman.h>
#include <unistd.h>

#include <rapidxml/rapidxml.hpp>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>

// The sample lives in its own resource file (resources/sample.qrc), which a
// static library has to make known before first use.
static void initSampleResource()
{
    static const bool initialized = [] {
        // Q_INIT_RESOURCE declares an external function and so must be used outside any namespace.
        // The static initializer makes repeated calls register the resource once.
        Q_INIT_RESOURCE(sample);
        return true;
    }();
    (void)initialized;
}

namespace
{
std::function<void(std::unique_ptr<Book>)>& bookInstaller()
{
    // A static inside the function is built on first use, so the installer can be set during
    // start-up whatever the order of static initialization. Returning a reference lets the same
    // accessor read and replace it.
    static std::function<void(std::unique_ptr<Book>)> installer;
    return installer;
}

BookFile::ReadResult failure(const char* message, std::string detail)
{
    BookFile::ReadResult result;
    // TheBook is left null, which is what makes the result test as false.
    result.Message = message;
    result.Detail = std::move(detail);
    return result;
}

// The buffer a document is read into: size + 1 bytes. A large buffer is
// mapped on its own and asked for huge pages: first touching fresh memory page
// by page costs more than reading the file.
class FileBuffer
{
public:
    // The extra byte holds the terminating NUL, so an empty file still gets a one-byte buffer.
    explicit FileBuffer(std::size_t size) : size_(size + 1)
    {
        // The test includes the extra byte: a file of 1048575 bytes needs 1048576 and is mapped,
        // while one byte less comes from new.
        if (size_ >= LargeBuffer)
        {
            void* memory = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            // mmap signals failure with MAP_FAILED, not null. Throwing bad_alloc makes both ways
            // of allocating fail alike for the caller.
            if (memory == MAP_FAILED)
                throw std::bad_alloc();
            // This is only a hint, so its result is ignored: without huge pages the mapping works
            // the same.
            madvise(memory, size_, MADV_HUGEPAGE);
            data_ = static_cast<char*>(memory);
            mapped_ = true;
        }
        else
            data_ = new char[size_];
    }
    ~FileBuffer()
    {
        // Memory must go back the way it came, and munmap needs the same length that was mapped.
        if (mapped_)
            munmap(data_, size_);
        else
            delete[] data_;
    }
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    char* Data() const { return data_; }

private:
    static constexpr std::size_t LargeBuffer = 1 << 20;
    std::size_t size_;
    char* data_ = nullptr;
    bool mapped_ = false;
};

// Refreshes the title bar's file-name caption (the shell's hook).
void refreshCaption()
{
    // Called directly because SetIsDirty stays silent when the flag does not change, although the
    // file name in the caption may have.
    if (Book::OnIsDirtyChanged)
        Book::OnIsDirtyChanged();
}
}

BookFile::ReadResult BookFile::ReadFile(const std::string& fileName, std::size_t maximumFileSize)
{
    // Declared outside the block so that the text survives it while the file is closed before
    // parsing starts.
    std::unique_ptr<FileBuffer> buffer;
    {
        // Only a regular file is read: a pipe or a device is refused before
        // anything waits on it.
        const int descriptor = UserFile::OpenForReading(fileName);
        if (descriptor < 0)
            return failure(ErrorOpeningFile, "The file cannot be opened or is not a regular file");
        QFile file;
        // Once opened, QFile owns the descriptor and closes it on every return below. If opening
        // fails the descriptor still belongs to this function and is closed by hand.
        if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        {
            ::close(descriptor);
            return failure(ErrorOpeningFile, "The file cannot be opened");
        }
        const qint64 size = file.size();
        // A negative size has to be caught before the conversion to unsigned, where -1 would
        // become an enormous number.
        if (size < 0)
            return failure(ErrorOpeningFile, "The file size cannot be read");
        if (static_cast<std::uint64_t>(size) > maximumFileSize)
            return failure(FileSizeTooBig, "The file is too big");
        try
        {
            // Caught separately so that a lack of room for the text is reported as LowMemory.
            // Running out of memory later, while parsing, gives the general opening error.
            buffer = std::make_unique<FileBuffer>(static_cast<std::size_t>(size));
        }
        catch (const std::bad_alloc&)
        {
            return failure(LowMemory, "No memory for the file");
        }
        // A partial read counts as a failure, for instance when the file shrinks after its size
        // was taken.
        if (file.read(buffer->Data(), size) != size)
            return failure(ErrorOpeningFile, "The file cannot be read whole");
        buffer->Data()[size] = '\0';
    }
    return ReadBuffer(buffer->Data(), false);
}

BookFile::ReadResult BookFile::ReadText(const std::string& text, bool isSample)
{
    FileBuffer buffer(text.size());
    // The parser writes into its input, so the caller's constant string has to be copied.
    std::memcpy(buffer.Data(), text.data(), text.size());
    buffer.Data()[text.size()] = '\0';
    return ReadBuffer(buffer.Data(), isSample);
}

BookFile::ReadResult BookFile::ReadBuffer(char* buffer, bool isSample)
{
    const char* const failed = isSample ? ErrorOpeningSample : ErrorOpeningFile;
    if (!buffer)
        return failure(failed, "No document");
    try
    {
        // The parser recurses once per nesting level: refuse what no document
        // of the program has before it runs.
        if (!BookFileText::IsNestingWithin(buffer))
            return failure(failed, "Nesting too deep or not well-formed");
        // The rapidxml document carries a sizeable memory pool inside itself, so it is kept on the
        // heap rather than the stack.
        auto document = std::make_unique<rapidxml::xml_document<char>>();
        // Names and values in the tree point into the buffer, which must therefore outlive the
        // document.
        document->parse<0>(buffer);
        Node* root = document->first_node("TalvermindBook");
        if (!root)
            return failure(failed, "No TalvermindBook root");
        const auto* tag = root->first_attribute("TbxType");
        if (!tag)
            return failure(failed, "No TbxType");
        const std::string_view version(tag->value(), tag->value_size());
        std::unique_ptr<Book> book;
        // The tag must match exactly. Any other value gives NotSupported, for the sample as well
        // as for a file.
        if (version == "TBXT_ANIM_AA")
            book = open_AA(root);
        else if (version == "TBXT_ANIM_AB")
            book = open_AB(root);
        else if (version == "TBXT_ANIM_AC")
            book = open_AC(root);
        else if (version == "TBXT_ANIM_AD")
            book = open_AD(root);
        else if (version == "TBXT_ANIM_AE")
            book = open_AE(root);
        else
            return failure(NotSupported, "Unknown TbxType");
        // The tree is freed here, so root and tag must not be used after this line.
        document.reset();
        // File positions are resolved; now the drawing order.
        for (const auto& page : book->GetPages())
            page->SortPageElements();
        // Building the book through its own methods can mark it dirty, so the flag is cleared once
        // everything is in place.
        book->SetIsDirty(false, true);
        ReadResult result;
        result.TheBook = std::move(book);
        return result;
    }
    catch (const rapidxml::parse_error& error)
    {
        // parse_error and bad_alloc both derive from std::exception, so their handlers have to
        // stand before the general one or they would never be reached.
        return failure(failed, std::string("Not well-formed: ") + error.what());
    }
    catch (const std::bad_alloc&)
    {
        return failure(failed, "Out of memory");
    }
    catch (const std::exception& error)
    {
        return failure(failed, error.what());
    }
    catch (...)
    {
        return failure(failed, "Unknown failure");
    }
}

void BookFile::Open(const std::string& fileName)
{
    ReadResult result = ReadFile(fileName);
    if (!result)
    {
        showMessage(result.Message, CaptionError);
        return;
    }
    Book* book = result.TheBook.get();
    // Naming the book marks it dirty, which is why the flag is cleared again after the
    // installation.
    book->SetFileName(fileName);
    // Without an installer the function ends quietly, and the new book is freed along with the
    // result.
    if (!bookInstaller())
        return;
    // Ownership passes on here, but the raw pointer is used afterwards, so the installer must keep
    // the book alive.
    installBook(std::move(result.TheBook));
    book->SetIsDirty(false, true);
    refreshCaption();
    showMessage(FileOpened, CaptionSuccessful);
}

void BookFile::OpenBuffer(std::unique_ptr<char[]> buffer)
{
    ReadResult result = ReadBuffer(buffer.get(), true);
    // The text is gone from here on, so the book must hold its own copies of whatever it took from
    // it.
    buffer.reset();
    if (!result)
    {
        showMessage(result.Message, CaptionError);
        return;
    }
    Book* book = result.TheBook.get();
    if (!bookInstaller())
        return;
    installBook(std::move(result.TheBook));
    book->SetIsDirty(false, true);
    refreshCaption();
}

void BookFile::OpenSample()
{
    // If the resource is missing the null buffer goes through as well: ReadBuffer answers "No
    // document" and the user sees the sample's error message.
    OpenBuffer(SampleBuffer());
}

std::unique_ptr<char[]> BookFile::SampleBuffer()
{
    initSampleResource();
    return InterfaceToolbox::SampleResourceToBuffer(SampleResourceId);
}

bool BookFile::Save(Book& book, const std::string& fileName)
{
    // Name and flag change only after the write has succeeded, so a failed save leaves unsaved
    // changes marked as such.
    if (!WriteFile(book, fileName))
    {
        showMessage(ErrorSavingFile, CaptionError);
        return false;
    }
    // The name comes before the clean flag because SetFileName sets the book dirty. In the
    // opposite order a book saved under a new name would still show as unsaved.
    if (fileName != book.GetFileName())
        book.SetFileName(fileName);
    book.SetIsDirty(false, true);
    refreshCaption();
    showMessage(SavedSuccessfully, CaptionSuccessful);
    return true;
}

bool BookFile::SaveWithTryCatch(Book& book, const std::string& fileName)
{
    try
    {
        // WriteFile can throw when the model is inconsistent. Here such an exception ends in the
        // same message and false result as a failed write.
        return Save(book, fileName);
    }
    catch (...)
    {
        showMessage(ErrorSavingFile, CaptionError);
        return false;
    }
}

int BookFile::FindPageIndex(const Book& book, const Page* page)
{
    const auto& pages = book.GetPages();
    for (int i = 0; i < static_cast<int>(pages.size()); ++i)
        if (pages[i].get() == page)
            return i;
    return -1;
}

void BookFile::SetBookInstaller(std::function<void(std::unique_ptr<Book>)> installer)
{
    bookInstaller() = std::move(installer);
}

void BookFile::installBook(std::unique_ptr<Book> book)
{
    // Calling an empty std::function throws, hence the test. With no installer the book is freed
    // when this function returns.
    if (bookInstaller())
        bookInstaller()(std::move(book));
}

void BookFile::showMessage(const std::string& text, const std::string& caption)
{
    // The main window owns the message (none before it exists).
    MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), text, caption, MessageBox::OK);
}
