/*
 * Turns a book into one text by walking its data sources, then its pages with their elements and
 * the connections into each, then its movements, passing the fields through a single Writer.
 * References between elements are written as positions in the page's list instead of addresses, so
 * separately built books can be compared. Hash reduces that text to 64 bits. The order of fields
 * is part of the format: adding, removing or moving one changes the text, and hashes kept from
 * before no longer match.
 */
#pragma once
// A text of everything a read book holds that reading computes: elements
// with their sizes, textures' sizes, areas, ids and nesting, every
// connection's route (points, sides, corners, rounded curves) and every label
// (text, style, size, place). Numbers are written exactly (hexadecimal
// floating point), so two dumps are equal only when the models are.
#include "BaseEngine/Book.h"
#include "BaseEngine/Data.h"
#include "BaseEngine/DataRow.h"
#include "BaseEngine/HyperConnection.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Navigation.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "ElementEngine/Element.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace modeldump
{
// Collects values as tokens, each followed by a space. The overloads return the writer so that
// calls can be chained, and the other types are reduced to the double and string overloads, which
// do the appending.
class Writer
{
public:
    Writer& operator<<(double value)
    {
        char buffer[64];
        // Without a precision, %a prints enough digits to restore the exact double, so even a
        // difference in the last bit shows, and -0.0 differs from 0.0. The longest result takes
        // far less than 64 characters.
        std::snprintf(buffer, sizeof buffer, "%a ", value);
        text_ += buffer;
        return *this;
    }
    Writer& operator<<(int value) { return *this << std::to_string(value); }
    Writer& operator<<(std::size_t value) { return *this << std::to_string(value); }
    Writer& operator<<(bool value) { return *this << std::string(value ? "t" : "f"); }
    // An empty string still adds its space, so the field leaves a trace in the text.
    Writer& operator<<(const std::string& value)
    {
        text_ += value;
        text_ += ' ';
        return *this;
    }
    // This overload is needed for literals: without it a const char* would convert to bool in
    // preference to std::string, and "page" would be written as "t".
    Writer& operator<<(const char* value) { return *this << std::string(value); }
    Writer& operator<<(std::pair<double, double> point) { return *this << point.first << point.second; }
    // The count comes first, so a list's end is known and an empty list still writes 0.
    Writer& operator<<(const std::vector<double>& values)
    {
        *this << values.size();
        for (double value : values)
            *this << value;
        return *this;
    }
    void Line() { text_ += '\n'; }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// Gives -1 for an element that is not in this page's list, null included. The search is linear and
// runs for each branch's source as well, so the cost grows with elements times branches.
inline int indexIn(const Page& page, const PageElement* element)
{
    for (std::size_t i = 0; i < page.PageElements.size(); ++i)
        if (page.PageElements[i].get() == element)
            return static_cast<int>(i);
    return -1;
}

inline std::string Dump(const Book& book)
{
    Writer out;
    for (const auto& data : book.GetData())
    {
        out << "data" << data->GetName() << data->GetRows().size();
        for (const auto& row : data->GetRows())
            out << row->Name << row->Value << row->CreationIndex;
        out.Line();
    }
    for (const auto& pageOwner : book.GetPages())
    {
        const Page& page = *pageOwner;
        out << "page" << page.GetName() << page.GetIsBlackBordersAndConnections() << page.PageElements.size();
        out.Line();
        for (const auto& elementOwner : page.PageElements)
        {
            const PageElement& element = *elementOwner;
            // An element without a shape is written as "-", which avoids following a null pointer.
            out << "element" << (element.TheElement ? element.TheElement->Name : std::string("-"))
                << element.GetText() << element.GetX() << element.GetY() << element.GetWidth()
                << element.GetHeight() << element.GetTextTextureWidth() << element.GetTextTextureHeight()
                << element.GetTextTextureScale() << element.GetArea() << element.GetElementId()
                << indexIn(page, element.NestedParent) << indexIn(page, element.GetJumpElement())
                << element.GetHasImage() << element.GetOutBranches().size();
            out.Line();
            // Connections are listed under the element they lead to, so the target needs no field
            // of its own. Outgoing branches are only counted above, as their details appear at
            // their targets.
            for (const HyperConnection* connection : element.GetInConnections())
            {
                out << "connection" << connection->GetTargetConnectionPoint() << connection->GetBranchingPoint()
                    << static_cast<int>(connection->GetTargetConnectionDirection()) << connection->ShowArrow
                    << connection->Branches.size();
                out.Line();
                for (const auto& branch : connection->Branches)
                {
                    // The direction and the label position are enums, cast to int so that they are
                    // written as numbers.
                    out << "branch" << indexIn(page, branch->Source) << branch->GetSourceConnectionPoint()
                        << static_cast<int>(branch->GetSourceConnectionDirection()) << branch->GetMidPoints()
                        << branch->GetMidPointsCurve() << branch->GetLabelText() << branch->LabelIsBold
                        << branch->LabelIsItalic << branch->LabelIsUnderline << branch->LabelIsStrikethrough
                        << static_cast<int>(branch->TheLabelPosition) << branch->GetLabelX() << branch->GetLabelY()
                        << branch->GetLabelWidth() << branch->GetLabelHeight() << branch->GetLabelTextureWidth()
                        << branch->GetLabelTextureHeight();
                    out.Line();
                }
            }
        }
    }
    for (const auto& navigation : book.GetNavigations())
    {
        out << "movement" << navigation->GetName() << navigation->GetPageElements().size()
            << navigation->GetDataRowIndex();
        out.Line();
    }
    // Text returns a reference into the local writer; returning by value copies the string before
    // the writer is destroyed.
    return out.Text();
}

// FNV-1a of the dump, for comparing with a kept value.
inline std::uint64_t Hash(const std::string& text)
{
    std::uint64_t hash = 1469598103934665603ULL;
    // Reading the characters as unsigned keeps bytes above 127 positive on every platform. A
    // signed char of byte 195 would become -61, and the xor would then change the upper bits too.
    // The multiplication wraps modulo 2^64, which is well defined for unsigned integers.
    for (unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ULL;
    return hash;
}
} // namespace modeldump
