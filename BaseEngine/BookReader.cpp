// The version readers: build a complete new book from a parsed document or
// throw. They touch nothing but the book they build; a failure frees it whole.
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
#include "ElementEngine/StandardLibrary/StandardElementLibrary.h"
#include "InterfaceEngine/Toolkit/InterfaceToolbox.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"

#include <rapidxml/rapidxml.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace
{
using Node = rapidxml::xml_node<char>;

// The order carries meaning: the reader compares versions with >= and <=, so a new version must be
// added at the end with a higher number.
enum Version
{
    AA = 0,
    AB = 1,
    AC = 2,
    AD = 3,
    AE = 4,
};

// Document limits.
constexpr int MaximumDataSources = 100;
// Like the other count limits, this is tested before an item is added, so the maximum itself is
// allowed: the 10th row is accepted and the 11th refused.
constexpr int MaximumRows = 10;
constexpr int MaximumPages = 100;
constexpr int MaximumElements = 1000;
constexpr int MaximumBranches = 5000;
constexpr int MaximumNavigations = 100;
constexpr int MaximumNavigationElements = 100;
// Text limits are compared with the result of Utf8WideStringLength, not with the number of bytes.
constexpr std::uint64_t MaximumNameUnits = 20;
constexpr std::uint64_t MaximumElementTextUnits = 100;
constexpr std::uint64_t MaximumNoteUnits = 25;
// The editors keep labels to 100 characters; a label far beyond that is not a
// document the program wrote and would only cost time to measure and draw.
constexpr std::uint64_t MaximumLabelUnits = 1000;
constexpr double MaximumRowValue = 1000000000.0;
constexpr double PositionLimit = 990000000.0;
constexpr double PositionRefusal = 990000001.0;
constexpr double SizeTolerance = 1.0;
// The first fill colour of a brush that has none: the editor's preset colour.
constexpr double DefaultFillHue = 0.17;
constexpr double DefaultFillSaturation = 0.24;
constexpr double DefaultFillBrightness = 0.72;

// Raised when a required node or attribute is missing, a code is unknown or an element id occurs
// twice. Being noreturn, it lets callers end a function or use a pointer after the check without a
// further return.
[[noreturn]] void xmlError()
{
    throw std::runtime_error(BookFile::XmlError);
}

// Raised when a value can be read but breaks a limit, a range or an index bound.
[[noreturn]] void contentError()
{
    throw std::runtime_error(BookFile::ContentError);
}

[[noreturn]] void numberError()
{
    throw std::runtime_error("Number error");
}

using Attribute = rapidxml::xml_attribute<char>;

// The first attribute of each name of one node, found by a table built in one
// pass over the node's attributes instead of a walk through them for every
// name asked for (an element has some thirty). Names of up to seven bytes are
// kept; longer ones and crowded nodes are looked up by walking.
class AttributeTable
{
public:
    // Forgets the node indexed last: nodes of a freed document may come back
    // at the same addresses in the next.
    void Reset()
    {
        // No real node equals null, so the next Find builds the table again.
        node_ = nullptr;
    }

    // Asking for several attributes of the same node in a row costs one indexing pass. Switching
    // to another node and back indexes again, because only the latest node is remembered.
    Attribute* Find(Node* node, std::string_view name)
    {
        const std::size_t size = name.size();
        if (node != node_)
            index(node);
        if (!indexed_ || size > kMaximumNameSize)
            return node->first_attribute(name.data(), size);
        const std::uint64_t key = keyOf(name.data(), size);
        // Linear probing: the search moves on from the key's home slot until it meets the key or a
        // slot without the current stamp. Such a slot proves the name absent, since insertion
        // would have used it.
        for (std::size_t slot = slotOf(key);; slot = (slot + 1) % kSlots)
        {
            const Slot& entry = slots_[slot];
            if (entry.Stamp != stamp_)
                return nullptr;
            if (entry.Key == key)
                return entry.TheAttribute;
        }
    }

private:
    static constexpr std::size_t kMaximumNameSize = 7;
    static constexpr std::size_t kSlots = 128;
    // At most half the slots are filled, so every probe ends soon.
    static constexpr std::size_t kMaximumAttributes = kSlots / 2;

    struct Slot
    {
        std::uint64_t Key = 0;
        // The slot counts as filled only while this equals the table's stamp_. Zero is never a
        // current stamp during a search, so fresh slots are empty.
        std::uint32_t Stamp = 0;
        Attribute* TheAttribute = nullptr;
    };

    // The name's bytes and its size in one number: equal names, equal keys.
    static std::uint64_t keyOf(const char* name, std::size_t size)
    {
        // The size takes the lowest byte and the characters the seven above it, which is why
        // longer names cannot be kept. "id2" gives 0x32646903: size 3, then 'i', 'd' and '2'
        // upwards.
        std::uint64_t key = size;
        for (std::size_t i = 0; i < size; ++i)
            key |= static_cast<std::uint64_t>(static_cast<unsigned char>(name[i])) << (8 * (i + 1));
        return key;
    }

    static std::size_t slotOf(std::uint64_t key)
    {
        // Multiplying spreads the key's bits into the top of the product, and the shift by 57
        // keeps the upper 7 bits, a number from 0 to 127 that matches the 128 slots.
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 57) % kSlots;
    }

    void index(Node* node)
    {
        node_ = node;
        // A new stamp empties every slot at once.
        if (++stamp_ == 0)
        {
            // After the 32-bit counter wraps, old slots could carry a stamp that comes into use
            // again, so they are cleared and counting restarts at 1.
            slots_.fill(Slot());
            stamp_ = 1;
        }
        indexed_ = false;
        std::size_t count = 0;
        for (Attribute* attribute = node->first_attribute(); attribute; attribute = attribute->next_attribute())
        {
            if (attribute->name_size() > kMaximumNameSize)
                continue;
            // Leaves indexed_ false, so Find ignores the partly filled table and walks this node's
            // attributes. Names over seven bytes are not counted, as they take no slot.
            if (++count > kMaximumAttributes)
                return;
            const std::uint64_t key = keyOf(attribute->name(), attribute->name_size());
            std::size_t slot = slotOf(key);
            while (slots_[slot].Stamp == stamp_ && slots_[slot].Key != key)
                slot = (slot + 1) % kSlots;
            // The first attribute of a name is the one found.
            if (slots_[slot].Stamp != stamp_)
                slots_[slot] = {key, stamp_, attribute};
        }
        indexed_ = true;
    }

    std::array<Slot, kSlots> slots_{};
    std::uint32_t stamp_ = 0;
    Node* node_ = nullptr;
    bool indexed_ = false;
};

// One reader runs at a time on a thread; it resets the table as it starts
// and ends.
thread_local AttributeTable attributeTable;

Attribute* findAttribute(Node* node, std::string_view name)
{
    return attributeTable.Find(node, name);
}

// The result is a view of the attribute's own characters, without a copy, so it must not be used
// after the document is gone.
std::string_view requiredValue(Node* node, std::string_view name)
{
    const auto* attribute = findAttribute(node, name);
    if (!attribute)
        xmlError();
    return std::string_view(attribute->value(), attribute->value_size());
}

Node* requiredChild(Node* node, const char* name)
{
    Node* child = node->first_node(name, std::strlen(name));
    if (!child)
        xmlError();
    return child;
}

// A text value; it ends at its first NUL, as every text of the program does.
std::string readText(Node* node, std::string_view name, std::uint64_t maximumUnits)
{
    std::string_view value = requiredValue(node, name);
    // Without a NUL, find returns npos and substr keeps the whole value. The cut comes before the
    // length test, so only the part that is kept counts towards the limit.
    value = value.substr(0, value.find('\0'));
    if (InterfaceToolbox::Utf8WideStringLength(value) > maximumUnits)
        contentError();
    return std::string(value);
}

int readInteger(Node* node, std::string_view name)
{
    std::int32_t value = 0;
    // Characters after the digits are ignored, so "12abc" reads as 12; no digits or a value beyond
    // 32 bits is a number error.
    if (!BookFileText::ParseInteger(requiredValue(node, name), value))
        numberError();
    return value;
}

// Both bounds are allowed values. A text that is no number fails as a number error before the
// range is looked at.
int readInteger(Node* node, std::string_view name, int minimum, int maximum)
{
    const int value = readInteger(node, name);
    if (value < minimum || value > maximum)
        contentError();
    return value;
}

bool readFlag(Node* node, std::string_view name)
{
    // Nonzero integers all mean true, including "-1" and "2"; a word such as "true" is a number
    // error.
    return readInteger(node, name) != 0;
}

// The items of a container: the first child named itemName and then every
// following sibling, whatever it is (anything else in a container fails on
// its missing attributes).
template <class F>
void forEachItem(Node* container, const char* itemName, F&& read)
{
    for (Node* item = container->first_node(itemName, std::strlen(itemName)); item; item = item->next_sibling())
        read(item);
}

// Codes must match exactly, including case. An unknown one is an XML error rather than a fallback
// to some default style.
GradientStyle readGradientStyle(std::string_view value)
{
    if (value == "LD")
        return GradientStyle::LINEAR_DOWN;
    if (value == "LU")
        return GradientStyle::LINEAR_UP;
    if (value == "LR")
        return GradientStyle::LINEAR_RIGHT;
    if (value == "LL")
        return GradientStyle::LINEAR_LEFT;
    if (value == "RI")
        return GradientStyle::RADIAL_IN;
    if (value == "RO")
        return GradientStyle::RADIAL_OUT;
    if (value == "S")
        return GradientStyle::SOLID;
    if (value == "E")
        return GradientStyle::EMPTY;
    xmlError();
}

PageElementAlignment readAlignment(std::string_view value)
{
    if (value == "L")
        return PageElementAlignment::LEFT;
    if (value == "C")
        return PageElementAlignment::CENTER;
    if (value == "R")
        return PageElementAlignment::RIGHT;
    xmlError();
}

}

// Carries one document through one reading: the root to read from, the version that decides which
// attributes are expected, and the book being filled. Failures leave as exceptions, and the
// unfinished book then goes with the reader, which owns it until Read returns.
class BookFile::Reader
{
public:
    Reader(Node* root, int version) : root_(root), version_(version) {}

    std::unique_ptr<Book> Read()
    {
        // The attribute table never outlives the document it indexed.
        struct TableScope
        {
            // Done in a constructor and destructor so that the table is also cleared when reading
            // throws.
            TableScope() { attributeTable.Reset(); }
            ~TableScope() { attributeTable.Reset(); }
        } tableScope;
        book_ = std::make_unique<Book>();
        // The order is needed: elements refer to data sources by index, and navigations refer to
        // pages and their elements by index, so the things referred to must already exist.
        readDataSources(requiredChild(root_, "AD"));
        readPages(requiredChild(root_, "Ps"));
        // From this version on ids come from the document, so they can be checked only once the
        // elements of all pages are loaded.
        if (version_ >= AD)
            BookFile::checkElementIdsAndFixQueue(*book_);
        readNavigations(requiredChild(root_, "Ms"));
        // Hands the book to the caller and leaves book_ empty, so a reader serves for one reading.
        return std::move(book_);
    }

private:
    static double parseReal(std::string_view text)
    {
        double value = 0;
        if (!BookFileText::ParseReal(text, value))
            numberError();
        // ParseReal lets "inf" and "nan" through. They are stopped here because a NaN would slip
        // past later range tests: each comparison with it is false.
        BookFile::checkDoubleOpen(value);
        return value;
    }

    static double readReal(Node* node, std::string_view name)
    {
        return parseReal(requiredValue(node, name));
    }

    static std::unique_ptr<TalvermindColor> readColor(Node* node, std::string_view hue, std::string_view saturation,
                                                      std::string_view brightness)
    {
        // All three parts are required; a colour with one of them missing is an XML error.
        const double h = readReal(node, hue);
        const double s = readReal(node, saturation);
        const double b = readReal(node, brightness);
        return std::make_unique<TalvermindColor>(h, s, b, 255);
    }

    // x or y in points: refused beyond +-990,000,001, clamped to +-990,000,000.
    static double readPosition(Node* node, std::string_view name)
    {
        double value = readReal(node, name);
        // Values slightly over the limit are tolerated and clamped, larger ones are not:
        // 990000000.5 becomes 990000000, while 990000002 is refused. The refusal has to come
        // first, since clamping would hide how far out the value was.
        if (value < -PositionRefusal || value > PositionRefusal)
            contentError();
        if (value > PositionLimit)
            value = PositionLimit;
        if (value < -PositionLimit)
            value = -PositionLimit;
        return PrimaryWindow::PointToPixel(value);
    }

    static double readSize(Node* node, std::string_view name)
    {
        // Zero is accepted. The upper bound is left to limitSize, because it depends on the shape,
        // which is not known yet.
        const double value = readReal(node, name);
        if (value < 0)
            contentError();
        return value;
    }

    // A size in points against the shape's maximum: up to one point above it is
    // clamped, more is refused. Returns pixels.
    static double limitSize(double value, double maximum)
    {
        // With a maximum of 191, a size of 191.6 becomes 191 and 192.5 is refused. Both
        // comparisons are made in points, before the conversion to pixels.
        if (value > maximum + SizeTolerance)
            contentError();
        return PrimaryWindow::PointToPixel(std::min(value, maximum));
    }


    void readDataSources(Node* container)
    {
        forEachItem(container, "D", [this](Node* d) {
            if (static_cast<int>(book_->GetData().size()) >= MaximumDataSources)
                contentError();
            // The book owns the source before it is filled, so a failure in a later row frees it
            // with the book.
            Data* data = book_->AddData(std::make_unique<Data>(book_.get()));
            data->SetName(readText(d, "n", MaximumNameUnits));
            forEachItem(requiredChild(d, "DRs"), "DR", [data](Node* row) {
                if (static_cast<int>(data->GetRows().size()) >= MaximumRows)
                    contentError();
                std::string name = readText(row, "n", MaximumNameUnits);
                const std::string_view valueText = requiredValue(row, "v");
                if (InterfaceToolbox::Utf8WideStringLength(valueText) > MaximumNameUnits)
                    contentError();
                // Parsed from the same text whose length was just limited, so a number written
                // with more than 20 units is refused whatever its value.
                const double value = parseReal(valueText);
                if (value < -MaximumRowValue || value > MaximumRowValue)
                    contentError();
                data->AddRow(name, value);
            });
        });
    }

    void readPages(Node* container)
    {
        forEachItem(container, "P", [this](Node* p) {
            if (static_cast<int>(book_->GetPages().size()) >= MaximumPages)
                contentError();
            Page* page = book_->AddPage(std::make_unique<Page>(book_.get()));
            page->SetName(readText(p, "n", MaximumNameUnits));
            // Older versions have no such attributes, and asking for them would fail as an XML
            // error.
            if (version_ >= AD)
                readPageLook(p, page);
            // Elements come first because jumps and connections name them by their position in
            // this page's list. A jump may point to an element further on, so jumps are resolved
            // only after the last one is read.
            forEachItem(requiredChild(p, "PEs"), "PE", [this, page](Node* pe) { readElement(pe, page); });
            if (version_ >= AD)
                resolveJumps(page);
            forEachItem(requiredChild(p, "Cs"), "C", [this, page](Node* c) { readConnection(c, page); });
            routeConnections(page);
        });
    }

    void readPageLook(Node* p, Page* page)
    {
        std::unique_ptr<TalvermindColor> editorColor;
        // When the flag is set, no colour attributes are read. Version AD then gets a fixed
        // colour, while later versions pass a null pointer on to the page.
        if (readFlag(p, "id2"))
        {
            if (version_ == AD)
                editorColor = std::make_unique<TalvermindColor>(0.0, 0.0, 0.29, 255);
        }
        else
            editorColor = readColor(p, "b2h", "b2s", "b2b");
        std::unique_ptr<TalvermindColor> threedColor;
        if (!readFlag(p, "id3"))
            threedColor = readColor(p, "b3h", "b3s", "b3b");
        page->SetEditorAnd2dBackgroundColor(std::move(editorColor));
        page->SetThreedBackgroundColor(std::move(threedColor));
        page->SetIsBlackBordersAndConnections(readFlag(p, "ibb"));
    }

    void readElement(Node* pe, Page* page)
    {
        // The count is kept by the book and not by the page, so the limit of 1000 covers the
        // elements of all pages together.
        if (book_->GetAllPageElementsCount() >= MaximumElements)
            contentError();
        book_->AddToAllPageElementsCount(1);

        const double x = readPosition(pe, "x");
        const double y = readPosition(pe, "y");
        const double widthPoints = readSize(pe, "w");
        const double heightPoints = readSize(pe, "h");
        const std::string shapeName(requiredValue(pe, "en"));
        Element* shape = StandardElementLibrary::Instance().GetElementByName(shapeName);
        if (!shape)
            xmlError();
        // Limits in points: 191 by 191 for an ordinary shape, 1534 by 1534 for a folder and 733 by
        // 550 for a shape that requires data. The folder test comes first and wins if both apply.
        double maximumWidth = 191;
        double maximumHeight = 191;
        if (shape->IsFolder())
            maximumWidth = maximumHeight = 1534;
        else if (shape->RequiresData)
        {
            maximumWidth = 733;
            maximumHeight = 550;
        }
        const double width = limitSize(widthPoints, maximumWidth);
        const double height = limitSize(heightPoints, maximumHeight);
        const std::string text = readText(pe, "t", MaximumElementTextUnits);

        page->PageElements.push_back(std::make_unique<PageElement>(
            shape, x, y, width, height, std::make_unique<PageElementFormat>(), text, page, false));
        // The page's list owns the element; this plain pointer is for filling it in below. Its
        // position in the list is the index that jumps, connections and navigations use.
        PageElement* element = page->PageElements.back().get();
        // Documents up to AC carry no ids, so the book assigns one. Later versions read theirs
        // from "ei" further down.
        if (version_ <= AC)
            book_->AssignPageElementId(element);

        PageElementFormat* format = element->GetFormat();
        format->IsBold = readFlag(pe, "tb");
        format->IsItalic = readFlag(pe, "ti");
        format->IsUnderline = readFlag(pe, "tu");
        format->IsStrikethrough = readFlag(pe, "ts");
        format->TheAlignment = readAlignment(requiredValue(pe, "ta"));
        format->Background = std::make_unique<TalvermindBrush>(GradientStyle::EMPTY, nullptr, nullptr);
        TalvermindBrush* brush = format->Background.get();
        brush->TheGradientStyle = readGradientStyle(requiredValue(pe, "bgs"));
        // The hue decides whether the colour is present. Once it is there, saturation and
        // brightness are required too.
        if (findAttribute(pe, "bh1"))
            brush->FirstColor = readColor(pe, "bh1", "bs1", "bb1");
        if (findAttribute(pe, "bh2"))
            brush->SecondColor = readColor(pe, "bh2", "bs2", "bb2");
        // A solid fill needs the first colour and a gradient needs both. This has to be tested
        // before the preset colour is filled in, which would hide a missing first colour.
        switch (brush->TheGradientStyle)
        {
        case GradientStyle::EMPTY:
            break;
        case GradientStyle::SOLID:
            if (!brush->FirstColor)
                xmlError();
            break;
        default:
            if (!brush->FirstColor || !brush->SecondColor)
                xmlError();
            break;
        }
        // Drawing takes the text colour from the first colour: an empty fill
        // without colours gets the editor's preset one.
        if (!brush->FirstColor)
            brush->FirstColor = std::make_unique<TalvermindColor>(DefaultFillHue, DefaultFillSaturation,
                                                                  DefaultFillBrightness, 255);

        Data* data = nullptr;
        if (findAttribute(pe, "d"))
        {
            // The index is checked even for a shape that takes no data, but only a shape that
            // requires data is linked to the source.
            const int index = readInteger(pe, "d");
            const auto& sources = book_->GetData();
            if (index < 0 || index >= static_cast<int>(sources.size()))
                contentError();
            if (shape->RequiresData)
            {
                data = sources[index].get();
                // The link runs both ways: the source lists the element here, and the element gets
                // the source through SetData below.
                data->PageElements.push_back(element);
            }
        }

        element->SetSize(width, height);
        element->SetText(text);
        element->SetData(data);
        element->ComputeArea();

        // The version is tested first, so an AA document is not asked for "hi". The value is the
        // word "Yes", not a numeric flag; anything else means no picture.
        if (version_ >= AB && requiredValue(pe, "hi") == "Yes")
        {
            Node* picture = requiredChild(pe, "PEI");
            // The limit passed below is one byte above what the text can decode to, so size alone
            // does not refuse a picture: 10 characters yield at most 5 bytes against a limit of 6.
            // An empty result leaves the element without an image.
            std::vector<std::uint8_t> bytes;
            // A picture larger than the program stores (from elsewhere) is
            // kept as it is, unshown, so saving writes it back unchanged.
            if (BookFileText::DecodeHex(std::string_view(picture->value(), picture->value_size()), bytes,
                                        picture->value_size() / 2 + 1) &&
                !bytes.empty())
            {
                element->SetImage(std::move(bytes));
                element->SetText(text);
            }
        }

        if (version_ >= AC)
        {
            // The minutes and seconds must be present and within 0 to 59 even when this flag is
            // set.
            const bool useDefault = readFlag(pe, "uad");
            const int minutes = readInteger(pe, "am", 0, 59);
            const int seconds = readInteger(pe, "as", 0, 59);
            element->SetAnimationStopTime(useDefault, minutes, seconds);
        }

        if (version_ >= AD)
        {
            element->SetChangeOrderHint(readInteger(pe, "coh", -10, 10));
            // Only the range is checked here; whether two elements share an id is found out by
            // checkElementIdsAndFixQueue.
            element->SetElementId(readInteger(pe, "ei", 1, Book::MaximumPageElementId));
            // -1 stands for no jump. Other values are stored unchecked, as the target may not be
            // loaded yet, and resolveJumps refuses those outside the page.
            const int jump = readInteger(pe, "ji");
            if (jump == -1)
                element->SetJumpElement(nullptr);
            else
                element->TempJumpIndex = jump;
        }
    }

    static void resolveJumps(Page* page)
    {
        const auto& elements = page->PageElements;
        for (const auto& element : elements)
        {
            // An index counts within the same page, so a jump cannot lead to an element of another
            // page. An element may name itself, as only the bounds are tested.
            const int index = element->TempJumpIndex;
            if (index == -1)
                continue;
            if (index < 0 || index >= static_cast<int>(elements.size()))
                contentError();
            element->SetJumpElement(elements[index].get());
            // Back to the value for no pending jump, so the temporary index does not outlive the
            // loading.
            element->TempJumpIndex = -1;
        }
    }

    // Turns an index from the document into an element. Connections and navigations both go
    // through it, so a bad index ends as a content error instead of a read outside the list.
    static PageElement* elementAt(Page* page, int index)
    {
        if (index < 0 || index >= static_cast<int>(page->PageElements.size()))
            contentError();
        return page->PageElements[index].get();
    }

    void readConnection(Node* c, Page* page)
    {
        PageElement* target = elementAt(page, readInteger(c, "t"));
        auto& inConnections = target->GetInConnections();
        // Makes room before the connection exists. If push_back had to allocate and threw after
        // release(), nothing would own the connection any more.
        inConnections.reserve(inConnections.size() + 1);
        auto owned = std::make_unique<HyperConnection>(target);
        HyperConnection* connection = owned.get();
        // The page owns the connections listed by their targets.
        inConnections.push_back(owned.release());
        connection->ShowArrow = readFlag(c, "sa");
        forEachItem(requiredChild(c, "Bs"), "B", [this, page, connection](Node* b) {
            // Counted over the whole book, so many connections with few branches each can reach
            // the limit too.
            if (book_->GetAllBranchesCount() >= MaximumBranches)
                contentError();
            book_->AddToAllBranchesCount(1);
            // The branch names its source by index in the same page as the target, so a connection
            // does not cross pages.
            PageElement* source = elementAt(page, readInteger(b, "s"));
            HyperConnectionBranch* branch = connection->AddBranch(source);
            // An element is never connected to itself.
            if (!branch)
                contentError();
            // The style comes first: the label's texture is drawn with it.
            branch->LabelIsBold = readFlag(b, "lb");
            branch->LabelIsItalic = readFlag(b, "li");
            branch->LabelIsUnderline = readFlag(b, "lu");
            branch->LabelIsStrikethrough = readFlag(b, "ls");
            const std::string_view position = requiredValue(b, "lp");
            if (position == "B")
                branch->TheLabelPosition = LabelPosition::BEGINNING;
            else if (position == "E")
                branch->TheLabelPosition = LabelPosition::END;
            else
                xmlError();
            branch->SetLabelText(readText(b, "lt", MaximumLabelUnits), false);
        });
    }

    // Routes every connection of the page once all of them are known. The
    // first pass fixes every connection's sides (they depend only on the
    // elements' boxes), the second places the ends knowing all sides; the
    // same result as re-routing after each branch, without its cost on pages
    // with many branches. Labels depend only on their own branch's final
    // route: they are placed in the second pass.
    static void routeConnections(Page* page)
    {
        // Connections are reached through the elements they lead to, so each is visited once per
        // pass. The two passes must stay separate, or ends would be placed while other connections
        // still lacked their sides.
        for (const auto& element : page->PageElements)
            for (HyperConnection* connection : element->GetInConnections())
                connection->RecalculateSides();
        for (const auto& element : page->PageElements)
            for (HyperConnection* connection : element->GetInConnections())
                connection->RecalculatePoints(true);
    }

    void readNavigations(Node* container)
    {
        forEachItem(container, "M", [this](Node* m) {
            if (static_cast<int>(book_->GetNavigations().size()) >= MaximumNavigations)
                contentError();
            Navigation* navigation = book_->AddNavigation(std::make_unique<Navigation>(book_.get()));
            navigation->SetName(readText(m, "n", MaximumNameUnits));
            // The minute and second values are each limited to 0 to 59, so 90 seconds has to be
            // written as 1 minute and 30 seconds.
            navigation->SetTransitionMinutes(readInteger(m, "tm", 0, 59));
            navigation->SetTransitionSeconds(readInteger(m, "ts", 0, 59));
            navigation->SetStopMinutes(readInteger(m, "sm", 0, 59));
            navigation->SetStopSeconds(readInteger(m, "ss", 0, 59));
            navigation->SetNote(readText(m, "n2", MaximumNoteUnits));
            // Gathered here and handed over in one go, in document order. The limit therefore
            // counts this navigation's entries alone, and an element listed twice takes two
            // places.
            std::vector<PageElement*> elements;
            forEachItem(requiredChild(m, "PEs"), "PE", [this, navigation, &elements](Node* pe) {
                if (static_cast<int>(elements.size()) >= MaximumNavigationElements)
                    contentError();
                const int elementIndex = readInteger(pe, "i");
                const int pageIndex = readInteger(pe, "pi");
                const int dataRowIndex = readInteger(pe, "dri");
                navigation->SetDataRowIndex(dataRowIndex);
                const auto& pages = book_->GetPages();
                // The page index is checked before it is used, and elementAt then checks the
                // element index against that page, since pages differ in length.
                if (pageIndex < 0 || pageIndex >= static_cast<int>(pages.size()))
                    contentError();
                elements.push_back(elementAt(pages[pageIndex].get(), elementIndex));
            });
            navigation->SetPageElements(std::move(elements));
        });
    }

    // Borrowed from the parsed document, which must stay alive until Read returns.
    Node* root_;
    int version_;
    std::unique_ptr<Book> book_;
};

// The reader is a temporary, so its working state is gone on return and only the finished book
// remains. The open_ functions differ solely in the version they pass.
std::unique_ptr<Book> BookFile::openVersion(Node* root, int version)
{
    return Reader(root, version).Read();
}

std::unique_ptr<Book> BookFile::open_AA(Node* root)
{
    return openVersion(root, AA);
}

std::unique_ptr<Book> BookFile::open_AB(Node* root)
{
    return openVersion(root, AB);
}

std::unique_ptr<Book> BookFile::open_AC(Node* root)
{
    return openVersion(root, AC);
}

std::unique_ptr<Book> BookFile::open_AD(Node* root)
{
    return openVersion(root, AD);
}

std::unique_ptr<Book> BookFile::open_AE(Node* root)
{
    return openVersion(root, AE);
}

void BookFile::checkDoubleOpen(double value)
{
    // Refuses infinities as well as NaN, so code that receives a value from parseReal can compare
    // it with limits in the usual way.
    if (!std::isfinite(value))
        contentError();
}

void BookFile::checkElementIdsAndFixQueue(Book& book)
{
    // One entry more than the highest id, so that an id serves directly as the index; entry 0
    // stays unused.
    std::vector<bool> used(Book::MaximumPageElementId + 1, false);
    for (const auto& page : book.GetPages())
        for (const auto& element : page->PageElements)
        {
            const int id = element->GetElementId();
            // Must come before the lookup, because an id outside the range would index beyond the
            // vector.
            if (id < 1 || id > Book::MaximumPageElementId)
                contentError();
            // Uniqueness holds across the whole book: the same id on two different pages is
            // refused as well.
            if (used[id])
                xmlError();
            used[id] = true;
        }
    // The ids not taken, in ascending order. If a document uses 1, 2 and 4, the queue starts with
    // 3 and goes on with 5; a book using every id gets an empty one.
    std::deque<int> freeIds;
    for (int id = 1; id <= Book::MaximumPageElementId; ++id)
        if (!used[id])
            freeIds.push_back(id);
    book.SetFreePageElementIds(std::move(freeIds));
}
