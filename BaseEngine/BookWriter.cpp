// The writer: the book as a document of the newest version, produced in one
// pass and written to a temporary file that replaces the target only when it
// is complete (Platform/FileReplacement).
#include "BaseEngine/BookFile.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/BookFileText.h"
#include "BaseEngine/Data.h"
#include "BaseEngine/HyperConnection.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Navigation.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "ElementEngine/Element.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "Platform/FileReplacement.h"

#include <QtCore/QIODevice>

#include <functional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace
{
// Where an element stands in the document: its page and its place there.
struct Location
{
    // Both count from 0: the third element of the first page is Page 0, Index 2.
    int Page = 0;
    int Index = 0;
};

// Ends the writing by exception instead of leaving a dangling reference in the document. With a
// sink, earlier pieces may already have been handed over, so what the sink received before the
// exception is not a whole document.
[[noreturn]] void missingObject(const char* what)
{
    throw std::runtime_error(std::string("Document refers to ") + what + " that is not in the book");
}

// Thrown by a file sink whose write failed.
struct WriteFailed
{
};

// Builds the document by appending to out_. Objects refer to each other in the text by position,
// not by pointer, so the two maps from object to position are filled first and consulted while
// pages and movements are written. The book must not change while Write runs, or the positions no
// longer match. One Writer serves one document.
class Writer
{
public:
    // Without a sink the whole document is collected in memory; with one, the
    // text is handed to it in pieces of about FlushSize bytes.
    using Sink = std::function<void(const std::string&)>;
    // 1 << 20 is 1,048,576 bytes. The size is tested only after a whole element or connection, so
    // a piece can be larger: 1,000,000 bytes waiting plus an element of 300,000 go out as one
    // piece of 1,300,000.
    static constexpr std::size_t FlushSize = 1 << 20;

    Writer(Book& book, Sink sink = nullptr) : book_(book), sink_(std::move(sink)) {}

    std::string Write()
    {
        // With a sink the buffer gets twice the flush size, which leaves room for the element that
        // carries it past the limit. Without one the whole text has to fit.
        out_.reserve(sink_ ? 2 * FlushSize : estimateSize());
        out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        out_ += "<TalvermindBook TbxType=\"TBXT_ANIM_AE\" >\n";
        // The order matters. Elements name their data source by the index assigned here, and
        // connections, jumps and movements need the place of elements that may stand later in the
        // book, so both maps must be complete before writePages starts.
        writeDataSources();
        indexElements();
        writePages();
        writeNavigations();
        out_ += "</TalvermindBook>\n";
        // Hands over what has gathered since the last flush; a small book reaches the sink only
        // here, in a single piece.
        if (sink_)
        {
            sink_(out_);
            out_.clear();
        }
        // The text is moved out, not copied. With a sink it has just been cleared, so the caller
        // gets an empty string.
        return std::move(out_);
    }

private:
    void flushIfFull()
    {
        if (sink_ && out_.size() >= FlushSize)
        {
            sink_(out_);
            out_.clear();
        }
    }

    // A guess for reserve, so a low result costs only a reallocation. Image bytes count double
    // because they are written as hex, two characters each: an element with a 1,000-byte image and
    // 20 bytes of text counts 400 + 2,000 + 20 = 2,420.
    std::size_t estimateSize() const
    {
        std::size_t size = 4096;
        for (const auto& page : book_.GetPages())
            for (const auto& element : page->PageElements)
                size += 400 + 2 * static_cast<std::size_t>(element->GetImageSize()) + element->GetText().size();
        return size + 200 * static_cast<std::size_t>(book_.GetAllBranchesCount());
    }

    // Leaves the tag open for attributes; endStartTag must close it before any content or end tag
    // is appended.
    void startTag(const char* name)
    {
        out_ += '<';
        out_ += name;
    }
    void endStartTag() { out_ += ">\n"; }
    void endTag(const char* name)
    {
        out_ += "</";
        out_ += name;
        out_ += ">\n";
    }
    void emptyElement(const char* name)
    {
        out_ += '<';
        out_ += name;
        out_ += ">\n</";
        out_ += name;
        out_ += ">\n";
    }
    void attributeName(const char* name)
    {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
    }
    void text(const char* name, std::string_view value)
    {
        attributeName(name);
        BookFileText::AppendEscaped(out_, value);
        out_ += '"';
    }
    // Appends the value unescaped, so it is meant for the fixed words of this class. Text that
    // comes from the book goes through text().
    void word(const char* name, const char* value)
    {
        attributeName(name);
        out_ += value;
        out_ += '"';
    }
    void integer(const char* name, std::int64_t value)
    {
        attributeName(name);
        BookFileText::AppendInteger(out_, value);
        out_ += '"';
    }
    void flag(const char* name, bool value) { word(name, value ? "1" : "0"); }
    void real(const char* name, double value)
    {
        attributeName(name);
        BookFileText::AppendReal(out_, value);
        out_ += '"';
    }
    void color(const char* hue, const char* saturation, const char* brightness, const TalvermindColor& c)
    {
        real(hue, c.Hue);
        real(saturation, c.Saturation);
        real(brightness, c.Brightness);
    }

    void writeDataSources()
    {
        out_ += "<AD>\n";
        int index = 0;
        for (const auto& data : book_.GetData())
        {
            data->SetTempIndex(index);
            // The position is kept in the map as well as in the source itself, because only the
            // map can tell that a source does not belong to this book.
            dataIndexes_[data.get()] = index++;
            startTag("D");
            text("n", data->GetName());
            endStartTag();
            out_ += "<DRs>\n";
            // Rows go out in list order; rowPosition counts along the same list, so a movement's
            // row number matches the row's place here.
            for (const auto& row : data->GetRows())
            {
                startTag("DR");
                text("n", row->Name);
                real("v", row->Value);
                endStartTag();
                endTag("DR");
            }
            out_ += "</DRs>\n";
            endTag("D");
        }
        out_ += "</AD>\n";
    }

    // Numbers pages and elements from 0 in the order in which writePages emits them. Both loops
    // must keep the same order, or the written references would point at other elements.
    void indexElements()
    {
        const auto& pages = book_.GetPages();
        for (int p = 0; p < static_cast<int>(pages.size()); ++p)
        {
            pages[p]->SetTempIndex(p);
            const auto& elements = pages[p]->PageElements;
            for (int e = 0; e < static_cast<int>(elements.size()); ++e)
            {
                elements[e]->SetTempIndex(e);
                locations_[elements[e].get()] = Location{p, e};
            }
        }
    }

    // The place of an element of page pageIndex; throws for any other element.
    int indexOnPage(const PageElement* element, int pageIndex) const
    {
        // A null pointer is handled like a foreign one: it is not among the keys, so the lookup
        // fails and the exception follows.
        const auto found = locations_.find(element);
        if (found == locations_.end() || found->second.Page != pageIndex)
            missingObject("an element of another page");
        return found->second.Index;
    }

    void writePages()
    {
        out_ += "<Ps>\n";
        const auto& pages = book_.GetPages();
        for (int p = 0; p < static_cast<int>(pages.size()); ++p)
        {
            const Page& page = *pages[p];
            startTag("P");
            text("n", page.GetName());
            const TalvermindColor* editorColor = page.GetEditorAnd2dBackgroundColor();
            // 1 means that the page has no colour of its own; the three colour attributes are then
            // left out. The 3D background below follows the same pattern.
            flag("id2", editorColor == nullptr);
            if (editorColor)
                color("b2h", "b2s", "b2b", *editorColor);
            const TalvermindColor* threedColor = page.GetThreedBackgroundColor();
            flag("id3", threedColor == nullptr);
            if (threedColor)
                color("b3h", "b3s", "b3b", *threedColor);
            flag("ibb", page.GetIsBlackBordersAndConnections());
            endStartTag();
            out_ += "<PEs>\n";
            for (const auto& element : page.PageElements)
                writeElement(*element, p);
            out_ += "</PEs>\n<Cs>\n";
            // Connections are gathered from the incoming side only, so one is not written again
            // for the elements its branches start from. Null entries and previews are skipped.
            for (const auto& element : page.PageElements)
                for (const HyperConnection* connection : element->GetInConnections())
                    if (connection && !connection->IsPreview)
                        writeConnection(*connection, p);
            out_ += "</Cs>\n";
            endTag("P");
        }
        out_ += "</Ps>\n";
    }

    void writeElement(const PageElement& element, int pageIndex)
    {
        // Tested before the tag is opened, since the shape's name is read further down.
        if (!element.TheElement)
            missingObject("an element without a shape");
        startTag("PE");
        real("x", PrimaryWindow::PixelToPoint(element.GetX()));
        real("y", PrimaryWindow::PixelToPoint(element.GetY()));
        real("w", PrimaryWindow::PixelToPoint(element.GetWidth()));
        real("h", PrimaryWindow::PixelToPoint(element.GetHeight()));
        text("en", element.TheElement->Name);
        text("t", element.GetText());
        const PageElementFormat* format = element.GetFormat();
        // Stands in for an element without a format, so that the attributes below are written in
        // either case. It must live as long as format points to it.
        const PageElementFormat defaults;
        if (!format)
            format = &defaults;
        flag("tb", format->IsBold);
        flag("ti", format->IsItalic);
        flag("tu", format->IsUnderline);
        flag("ts", format->IsStrikethrough);
        switch (format->TheAlignment)
        {
        case PageElementAlignment::CENTER: word("ta", "C"); break;
        case PageElementAlignment::RIGHT: word("ta", "R"); break;
        default: word("ta", "L"); break;
        }
        const TalvermindBrush* brush = format->Background.get();
        // E is written both for a missing brush and for a style that styleName does not list.
        word("bgs", brush ? styleName(brush->TheGradientStyle) : "E");
        if (brush && brush->FirstColor)
            color("bh1", "bs1", "bb1", *brush->FirstColor);
        if (brush && brush->SecondColor)
            color("bh2", "bs2", "bb2", *brush->SecondColor);
        if (const Data* data = element.GetData())
        {
            // Unlike a jump, which is dropped when its target is elsewhere, a source that is not
            // in the book stops the writing. An element without a source gets no d attribute at
            // all.
            const auto found = dataIndexes_.find(data);
            if (found == dataIndexes_.end())
                missingObject("a data source");
            integer("d", found->second);
        }
        word("hi", element.GetHasImage() ? "Yes" : "No");
        flag("uad", element.IsUseAnimationDefaultStopTime());
        integer("am", element.GetAnimationStopMinutes());
        integer("as", element.GetAnimationStopSeconds());
        integer("coh", element.GetChangeOrderHint());
        integer("ei", element.GetElementId());
        // -1 stands for no jump, because 0 is the place of the page's first element.
        int jump = -1;
        if (const PageElement* target = element.GetJumpElement())
        {
            // A jump names an element of the same page; anything else is dropped.
            const auto found = locations_.find(target);
            if (found != locations_.end() && found->second.Page == pageIndex)
                jump = found->second.Index;
        }
        integer("ji", jump);
        endStartTag();
        if (element.GetHasImage())
        {
            out_ += "<PEI>";
            BookFileText::AppendHex(out_, element.GetImage(), static_cast<std::size_t>(element.GetImageSize()));
            out_ += "</PEI>";
        }
        endTag("PE");
        flushIfFull();
    }

    static const char* styleName(GradientStyle style)
    {
        switch (style)
        {
        case GradientStyle::SOLID: return "S";
        case GradientStyle::LINEAR_LEFT: return "LL";
        case GradientStyle::LINEAR_RIGHT: return "LR";
        case GradientStyle::LINEAR_UP: return "LU";
        case GradientStyle::LINEAR_DOWN: return "LD";
        case GradientStyle::RADIAL_IN: return "RI";
        case GradientStyle::RADIAL_OUT: return "RO";
        default: return "E";
        }
    }

    void writeConnection(const HyperConnection& connection, int pageIndex)
    {
        startTag("C");
        // The target and the source of each branch must be on the page being written, as only the
        // index is stored and no page number goes with it.
        integer("t", indexOnPage(connection.Target, pageIndex));
        flag("sa", connection.ShowArrow);
        endStartTag();
        out_ += "<Bs>\n";
        for (const auto& branch : connection.Branches)
        {
            startTag("B");
            integer("s", indexOnPage(branch->Source, pageIndex));
            text("lt", branch->GetLabelText());
            flag("lb", branch->LabelIsBold);
            flag("li", branch->LabelIsItalic);
            flag("lu", branch->LabelIsUnderline);
            flag("ls", branch->LabelIsStrikethrough);
            word("lp", branch->TheLabelPosition == LabelPosition::END ? "E" : "B");
            endStartTag();
            endTag("B");
        }
        out_ += "</Bs>\n";
        endTag("C");
        flushIfFull();
    }

    void writeNavigations()
    {
        out_ += "<Ms>\n";
        for (const auto& navigation : book_.GetNavigations())
        {
            startTag("M");
            text("n", navigation->GetName());
            integer("tm", navigation->GetTransitionMinutes());
            integer("ts", navigation->GetTransitionSeconds());
            integer("sm", navigation->GetStopMinutes());
            integer("ss", navigation->GetStopSeconds());
            text("n2", navigation->GetNote());
            endStartTag();
            out_ += "<PEs>\n";
            const auto& elements = navigation->GetPageElements();
            for (const PageElement* element : elements)
            {
                // The element is looked up before it is used: a movement that
                // names an element of no page cannot be written.
                const auto found = locations_.find(element);
                if (found == locations_.end())
                    missingObject("an element of no page");
                // Stays -1 unless the movement shows exactly one element and that element has a
                // data source; only then does a highlighted row have a meaning.
                int row = -1;
                if (elements.size() == 1 && element->GetData())
                    row = rowPosition(*element->GetData(), navigation->GetDataRowIndex());
                startTag("PE");
                integer("i", found->second.Index);
                integer("pi", found->second.Page);
                integer("dri", row);
                endStartTag();
                endTag("PE");
            }
            out_ += "</PEs>\n";
            endTag("M");
        }
        out_ += "</Ms>\n";
    }

    // The position of the row with that creation index, or -1.
    int rowPosition(const Data& data, int creationIndex) const
    {
        if (dataIndexes_.find(&data) == dataIndexes_.end())
            missingObject("a data source");
        const auto& rows = data.GetRows();
        // Turns the row's lasting identity into its present place. With rows whose CreationIndex
        // is 0, 3 and 1, a movement holding 3 gets position 1; one holding 7 gets -1.
        for (int i = 0; i < static_cast<int>(rows.size()); ++i)
            if (rows[i]->CreationIndex == creationIndex)
                return i;
        return -1;
    }

    Book& book_;
    Sink sink_;
    std::string out_;
    // Keyed by address and not owning: the entries are valid only while the book keeps these
    // objects.
    std::unordered_map<const Data*, int> dataIndexes_;
    std::unordered_map<const PageElement*, Location> locations_;
};
}

std::string BookFile::WriteDocument(Book& book)
{
    return Writer(book).Write();
}

bool BookFile::writeString(QIODevice& file, const std::string& text)
{
    // QIODevice::write returns the number of bytes taken, or -1 on an error, so a partial write
    // counts as a failure too.
    return file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

bool BookFile::WriteFile(Book& book, const std::string& fileName)
{
    return FileReplacement::Write(fileName, [&book](QIODevice& file) {
        try
        {
            Writer(book, [&file](const std::string& piece) {
                // The sink returns nothing, so an exception is its way to stop the Writer at the
                // first failed piece.
                if (!writeString(file, piece))
                    throw WriteFailed();
            }).Write();
        }
        catch (const WriteFailed&)
        {
            // Only the failed write becomes false. The runtime_error of missingObject is not
            // caught here and leaves this function object as an exception.
            return false;
        }
        return true;
    });
}
