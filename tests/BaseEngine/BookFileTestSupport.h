#pragma once
// Documents and seams shared by the document-file tests: fixture files, a
// small builder of newest-version documents, and recorders for the message
// box and the editor's book hand-over.
#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"

#include <QtCore/QTemporaryDir>

#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace bookfiletest
{
// ZAVU_SOURCE_DIR has to be defined as a string literal when the tests are compiled.
inline std::string SourcePath(const std::string& relative)
{
    return std::string(ZAVU_SOURCE_DIR) + "/" + relative;
}

// Binary mode keeps line ends as they are, which byte-for-byte comparisons rely on. A file that
// cannot be opened gives an empty string, not an error.
inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the former content entirely; binary mode again keeps "\r\n" and "\n" apart.
inline void WriteWholeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// tests/BaseEngine/documents/<name>
inline std::string Fixture(const std::string& name)
{
    return ReadWholeFile(SourcePath("tests/BaseEngine/documents/" + name));
}

// Attributes in writing order with their values; an override replaces a
// value, adds an attribute (at the end) or, with nullopt, removes it.
using Overrides = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Returns only the opening tag; the caller adds children and the closing tag. Values are inserted
// without escaping, so a test passes them in the form they should have in the XML.
inline std::string Tag(const std::string& name, std::vector<std::pair<std::string, std::string>> attributes,
                       const Overrides& overrides)
{
    // Overrides apply in order, so a later one for the same key wins. For the element tag, {"t",
    // "A"} replaces "Text", {"t", nullopt} drops the attribute, and an unknown key with a value
    // goes to the end.
    for (const auto& [key, value] : overrides)
    {
        bool found = false;
        for (auto it = attributes.begin(); it != attributes.end(); ++it)
            if (it->first == key)
            {
                found = true;
                if (value)
                    it->second = *value;
                else
                    attributes.erase(it);
                // Leaving the loop is required after erase, which invalidates the iterator.
                break;
            }
        // Removing an attribute that is not there does nothing.
        if (!found && value)
            attributes.emplace_back(key, *value);
    }
    std::string tag = "<" + name;
    for (const auto& [key, value] : attributes)
        tag += " " + key + "=\"" + value + "\"";
    return tag + ">\n";
}

// A page element: a 100 by 50 point "Square" with a solid fill.
inline std::string ElementXml(const Overrides& overrides = {}, const std::string& children = "")
{
    // The children land between the tag and its end. Overrides reach the element's own attributes
    // only, not those of the children.
    return Tag("PE",
               {{"x", "10.000000"}, {"y", "20.000000"}, {"w", "100.000000"}, {"h", "50.000000"}, {"en", "Square"},
                {"t", "Text"}, {"tb", "0"}, {"ti", "0"}, {"tu", "0"}, {"ts", "0"}, {"ta", "C"}, {"bgs", "S"},
                {"bh1", "0.500000"}, {"bs1", "0.500000"}, {"bb1", "0.500000"}, {"hi", "No"}, {"uad", "1"},
                {"am", "0"}, {"as", "3"}, {"coh", "0"}, {"ei", "1"}, {"ji", "-1"}},
               overrides) +
           children + "</PE>\n";
}

// The source number is written as given, without a check, so a test can also refer to an element
// that does not exist.
inline std::string Branch(int source, const Overrides& overrides = {})
{
    return Tag("B",
               {{"s", std::to_string(source)}, {"lt", ""}, {"lb", "0"}, {"li", "0"}, {"lu", "0"}, {"ls", "0"},
                {"lp", "B"}},
               overrides) +
           "</B>\n";
}

// Takes finished branches: Connection(2, Branch(0) + Branch(1)) gives one "C" with t="2" and two
// "B" entries inside its "Bs".
inline std::string Connection(int target, const std::string& branches, const Overrides& overrides = {})
{
    return Tag("C", {{"t", std::to_string(target)}, {"sa", "1"}}, overrides) + "<Bs>\n" + branches +
           "</Bs>\n</C>\n";
}

inline std::string PageXml(const std::string& elements, const std::string& connections = "",
                           const Overrides& overrides = {})
{
    // Both containers are written even when they are empty.
    return Tag("P", {{"n", "Page"}, {"id2", "1"}, {"id3", "1"}, {"ibb", "0"}}, overrides) + "<PEs>\n" + elements +
           "</PEs>\n<Cs>\n" + connections + "</Cs>\n</P>\n";
}

inline std::string Row(const Overrides& overrides = {})
{
    return Tag("DR", {{"n", "Row"}, {"v", "1.000000"}}, overrides) + "</DR>\n";
}

inline std::string Source(const std::string& rows, const Overrides& overrides = {})
{
    return Tag("D", {{"n", "Source"}}, overrides) + "<DRs>\n" + rows + "</DRs>\n</D>\n";
}

// A data row of -1 is the default for entries that name a whole element.
inline std::string MovementElement(int element, int page, int dataRow = -1)
{
    return Tag("PE", {{"i", std::to_string(element)}, {"pi", std::to_string(page)}, {"dri", std::to_string(dataRow)}},
               {}) +
           "</PE>\n";
}

// Expects the joined results of MovementElement, which it places inside "PEs".
inline std::string Movement(const std::string& elements, const Overrides& overrides = {})
{
    return Tag("M", {{"n", "Move"}, {"tm", "0"}, {"ts", "1"}, {"sm", "0"}, {"ss", "2"}, {"n2", "Note"}}, overrides) +
           "<PEs>\n" + elements + "</PEs>\n</M>\n";
}

inline std::string Document(const std::string& sources, const std::string& pages, const std::string& movements = "",
                            const std::string& version = "TBXT_ANIM_AE")
{
    // The three sections stand in a fixed order: sources, pages, movements. The version goes into
    // TbxType unchecked, so other format names can be tried.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TalvermindBook TbxType=\"" + version + "\" >\n<AD>\n" +
           sources + "</AD>\n<Ps>\n" + pages + "</Ps>\n<Ms>\n" + movements + "</Ms>\n</TalvermindBook>\n";
}

// A document of one page holding one element.
inline std::string OneElement(const Overrides& overrides = {}, const std::string& children = "")
{
    return Document("", PageXml(ElementXml(overrides, children)));
}

// The element of a page whose text is text, or null.
inline PageElement* FindElement(const Book& book, int page, const std::string& text)
{
    // The page index is checked by at(), which throws when it is out of range. The text must match
    // exactly, including "\r\n", and the first match wins. The book keeps ownership of the
    // element.
    for (const auto& element : book.GetPages().at(page)->PageElements)
        if (element->GetText() == text)
            return element.get();
    return nullptr;
}

// Records every message box instead of showing it, answering OK.
class MessageRecorder
{
public:
    MessageRecorder()
    {
        // The callback captures this, which is why the class cannot be copied and the destructor
        // has to remove the callback.
        MessageBox::SetAnswerer([this](QWidget*, const std::string& text, const std::string& caption, unsigned) {
            Messages.emplace_back(text, caption);
            return static_cast<int>(MessageBox::ID_OK);
        });
    }
    // Clears the answerer instead of restoring an earlier one, so two recorders should not
    // overlap.
    ~MessageRecorder() { MessageBox::SetAnswerer({}); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // Text first, caption second, in the order in which the boxes came up.
    std::vector<std::pair<std::string, std::string>> Messages;
};

// Stands in for the editor: keeps the book handed over by Open and OpenBuffer.
class BookInstallRecorder
{
public:
    BookInstallRecorder()
    {
        BookFile::SetBookInstaller([this](std::unique_ptr<Book> book) {
            ++Installs;
            // Takes ownership; a second hand-over destroys the book kept before, while Installs
            // still counts both.
            Current = std::move(book);
        });
    }
    ~BookInstallRecorder() { BookFile::SetBookInstaller({}); }
    BookInstallRecorder(const BookInstallRecorder&) = delete;
    BookInstallRecorder& operator=(const BookInstallRecorder&) = delete;

    std::unique_ptr<Book> Current;
    int Installs = 0;
};
}

#include "BaseEngine/TalvermindBrush.h"
#include "ElementEngine/StandardLibrary/StandardElementLibrary.h"

namespace bookfiletest
{
// A new element of a library shape on the page of the book, with its id and
// counted, as the editor adds one.
inline PageElement* AddElement(Page& page, const std::string& shape, double x, double y, double width,
                               double height, const std::string& text,
                               std::unique_ptr<TalvermindBrush> brush = nullptr)
{
    // The page must already belong to a book, since the book supplies the id and holds the count.
    Book& book = *page.GetBook();
    auto format = std::make_unique<PageElementFormat>();
    // Without a brush the element gets a plain grey one that has no second colour.
    format->Background = brush ? std::move(brush)
                               : std::make_unique<TalvermindBrush>(
                                     GradientStyle::SOLID, std::make_unique<TalvermindColor>(0.5, 0.5, 0.5, 255),
                                     nullptr);
    Element* kind = StandardElementLibrary::Instance().GetElementByName(shape);
    page.PageElements.push_back(
        std::make_unique<PageElement>(kind, x, y, width, height, std::move(format), text, &page, true));
    // The pointer stays valid when further elements are added: the list may move its unique_ptrs,
    // but not the elements they own.
    PageElement* element = page.PageElements.back().get();
    book.AssignPageElementId(element);
    // Adding to PageElements directly bypasses any counting, so the book's total is raised here.
    book.AddToAllPageElementsCount(1);
    element->ComputeArea();
    return element;
}

inline Page* AddPage(Book& book, const std::string& name)
{
    // The book owns the page; callers only borrow the pointer.
    Page* page = book.AddPage(std::make_unique<Page>(&book));
    page->SetName(name);
    return page;
}

// Connects the sources into the target, counting the branches.
inline HyperConnection* Connect(const std::vector<PageElement*>& sources, PageElement* target, bool showArrow = true)
{
    HyperConnection* connection = target->AddConnectionFrom(sources, showArrow);
    // Counts branches, not connections: four sources joined to one target add 4.
    target->GetPage()->GetBook()->AddToAllBranchesCount(static_cast<int>(connection->Branches.size()));
    return connection;
}

// Write, read, write: the two documents.
inline std::pair<std::string, std::string> WriteReadWrite(Book& book)
{
    std::string first = BookFile::WriteDocument(book);
    BookFile::ReadResult again = BookFile::ReadText(first);
    // A failed read puts its reason in the second half, so a comparison of the two fails and shows
    // why.
    if (!again)
        return {first, "unreadable: " + again.Detail};
    return {first, BookFile::WriteDocument(*again.TheBook)};
}
}
