#pragma once
// The document file (".tbx"): opening files and the built-in sample, the five
// version readers, and saving in the newest version.
//
// Two layers:
// - ReadFile / ReadBuffer / ReadText and WriteDocument / WriteFile never show
//   anything: they return the new book or the message a user would see. Tests
//   and tools use them.
// - Open, OpenBuffer, Save and SaveWithTryCatch are the editor's operations:
//   they report to the user through the themed message box
//   (InterfaceEngine/Toolkit/MessageBox.h, whose answerer seam tests use), hand an opened
//   book to the editor (SetBookInstaller) and keep the book's file name and
//   unsaved flag.
//
// Whatever goes wrong while opening, the current book is never touched: a
// document is read into a new book, which is handed over only when the whole
// document was read. A save writes a temporary file beside the target and
// replaces the target only when the whole document was written.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace rapidxml
{
template <class Ch>
class xml_node;
}

class Book;
class Page;
class QIODevice;

class BookFile
{
public:
    BookFile() = delete;

    // Messages shown to the user (caption "Error" unless noted).
    static constexpr const char* ErrorOpeningFile = "Error in opening the file";
    static constexpr const char* ErrorOpeningSample = "Error in opening the sample";
    static constexpr const char* FileSizeTooBig = "File size too big";
    static constexpr const char* LowMemory = "Low memory on reading the file";
    static constexpr const char* NotSupported =
        "The file content is not supported by this release of Talvermind Zavu.";
    static constexpr const char* FileOpened = "File opened successfully"; // caption "Successful"
    static constexpr const char* ErrorSavingFile = "Error in saving the file";
    static constexpr const char* SavedSuccessfully = "Saved successfully"; // caption "Successful"
    static constexpr const char* CaptionError = "Error";
    static constexpr const char* CaptionSuccessful = "Successful";

    // Reader failures inside (never shown to the user).
    static constexpr const char* XmlError = "XML error";
    static constexpr const char* ContentError = "Content error";

    // Largest document file that is read (600 MiB; equal is accepted).
    static constexpr std::size_t MaximumFileSize = 629145600;
    // Built-in sample document resource id.
    static constexpr int SampleResourceId = 207;

    // The outcome of reading a document. On success TheBook holds the new book
    // (clean, untitled, its pages sorted) and Message is empty; on failure
    // TheBook is null, Message is what the user is shown and Detail tells why
    // ("XML error", "Content error", the parser's text, ...).
    struct ReadResult
    {
        std::unique_ptr<Book> TheBook;
        std::string Message;
        std::string Detail;
        explicit operator bool() const { return TheBook != nullptr; }
    };

    // ---- Without dialogs ----
    // Reads a document file (fileName UTF-8).
    static ReadResult ReadFile(const std::string& fileName, std::size_t maximumFileSize = MaximumFileSize);
    // Reads a NUL-terminated document in place (the buffer is parsed
    // destructively). isSample selects the sample's failure message.
    static ReadResult ReadBuffer(char* buffer, bool isSample);
    // Reads a copy of the text.
    static ReadResult ReadText(const std::string& text, bool isSample = false);

    // The document text of the book in the newest version. Sets the temporary
    // indexes of data sources, pages and elements. Throws std::runtime_error
    // when the model names an object that is not in the book (a movement
    // showing an element of no page, a branch from another page, an element
    // showing a data source of another book), and std::bad_alloc.
    static std::string WriteDocument(Book& book);
    // Writes the document to fileName through a temporary file that replaces
    // the target only when complete. False (target untouched) when the file
    // cannot be written; the book's file name and unsaved flag are not touched.
    // Throws as WriteDocument.
    static bool WriteFile(Book& book, const std::string& fileName);

    // ---- The editor's operations (report through the themed message box) ----
    // Opens a document file and hands the new book to the editor; the current
    // book stays as it was on any failure.
    static void Open(const std::string& fileName);
    // Opens the document held in a NUL-terminated buffer (the built-in sample),
    // as an untitled clean book, without a message on success.
    static void OpenBuffer(std::unique_ptr<char[]> buffer);
    // Opens the built-in sample.
    static void OpenSample();
    // The built-in sample document, NUL-terminated, or null when the program's
    // resources lack it.
    static std::unique_ptr<char[]> SampleBuffer();
    // Saves the book to fileName: on success the book takes the name, becomes
    // clean (its undo step dropped), the caption is refreshed and "Saved
    // successfully" is shown; on failure "Error in saving the file" is shown
    // and the book keeps its name and unsaved flag. Exceptions pass on.
    static bool Save(Book& book, const std::string& fileName);
    // Save, with every exception caught and reported as a failed save.
    static bool SaveWithTryCatch(Book& book, const std::string& fileName);

    // Position of the page in the book's page list, or -1.
    static int FindPageIndex(const Book& book, const Page* page);

    // ---- Links to the editor ----
    // Called with a successfully opened book (the interaction engine's
    // SetBook, which frees the previous book). Without an installer the
    // opened book is dropped.
    static void SetBookInstaller(std::function<void(std::unique_ptr<Book>)> installer);

private:
    using Node = rapidxml::xml_node<char>;
    class Reader;

    static std::unique_ptr<Book> open_AA(Node* root);
    static std::unique_ptr<Book> open_AB(Node* root);
    static std::unique_ptr<Book> open_AC(Node* root);
    static std::unique_ptr<Book> open_AD(Node* root);
    static std::unique_ptr<Book> open_AE(Node* root);
    // The reader of every version; version 0 is "TBXT_ANIM_AA" .. 4 "TBXT_ANIM_AE".
    static std::unique_ptr<Book> openVersion(Node* root, int version);

    // Throws "Content error" for NaN and infinity.
    static void checkDoubleOpen(double value);
    // Throws "XML error" when two elements share an id; then the free-id pool
    // holds exactly the ids no element has, ascending.
    static void checkElementIdsAndFixQueue(Book& book);
    // Writes all bytes of the text; false when the write failed or was short.
    static bool writeString(QIODevice& file, const std::string& text);

    static void showMessage(const std::string& text, const std::string& caption);
    static void installBook(std::unique_ptr<Book> book);
};
