/*
 * Converts between stored text and in-memory values, and checks how deeply a document nests before
 * it is parsed. Number parsing skips what from_chars does not accept, then lets from_chars do the
 * work, so the process locale has no influence. The Append methods add to the end of the caller's
 * string, so a document can be built by successive calls. Character tests are table lookups, and
 * those for XML use rapidxml's own tables, so IsNestingWithin splits text where the parser does.
 * The parsing and checking methods report failure by returning false, and a number output is
 * written only on success.
 */
#include "BaseEngine/BookFileText.h"

#include <rapidxml/rapidxml.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <locale.h>
#include <system_error>

namespace
{
// The same set that isspace accepts in the C locale, spelled out so that a locale change cannot
// alter what counts as blank.
bool isCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Position after leading whitespace and an optional '+' (from_chars takes '-'
// itself but not '+'); npos when a '+' is followed by another sign.
std::size_t numberStart(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isCSpace(text[i]))
        ++i;
    if (i < text.size() && text[i] == '+')
    {
        ++i;
        // With the '+' consumed, from_chars would happily take the '-' of "+-5" and return -5, so
        // a second sign has to be refused here.
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            return std::string_view::npos;
    }
    return i;
}

// Value of a hexadecimal digit, or -1.
struct HexTable
{
    signed char Values[256];
    constexpr HexTable() : Values()
    {
        for (int i = 0; i < 256; ++i)
            Values[i] = -1;
        for (int i = 0; i < 10; ++i)
            Values['0' + i] = static_cast<signed char>(i);
        for (int i = 0; i < 6; ++i)
        {
            Values['A' + i] = static_cast<signed char>(10 + i);
            Values['a' + i] = static_cast<signed char>(10 + i);
        }
    }
};
constexpr HexTable hexTable;

inline int hexValue(char c)
{
    // The cast matters where char is signed: a byte such as 0xC3 would otherwise become a negative
    // index.
    return hexTable.Values[static_cast<unsigned char>(c)];
}

using Lookup = rapidxml::internal::lookup_tables<0>;

bool isXmlSpace(char c)
{
    return Lookup::lookup_whitespace[static_cast<unsigned char>(c)] != 0;
}
bool isNodeNameChar(char c)
{
    return Lookup::lookup_node_name[static_cast<unsigned char>(c)] != 0;
}
bool isAttributeNameChar(char c)
{
    return Lookup::lookup_attribute_name[static_cast<unsigned char>(c)] != 0;
}

// Advances p past the next occurrence of terminator; false at the end of text.
bool skipPast(const char*& p, const char* terminator)
{
    // strstr needs a NUL-terminated text. When nothing is found, p keeps its position.
    const char* found = std::strstr(p, terminator);
    if (!found)
        return false;
    p = found + std::strlen(terminator);
    return true;
}
}

bool BookFileText::ParseInteger(std::string_view text, std::int32_t& value)
{
    const std::size_t start = numberStart(text);
    // An empty or wholly blank text leaves start equal to the size, which means there is no
    // number.
    if (start == std::string_view::npos || start >= text.size())
        return false;
    // Parsed into a local, so the caller's value survives a failure. "12px" gives 12, while
    // "2147483648" is one above the range and fails.
    std::int32_t result = 0;
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), result, 10);
    if (error != std::errc())
        return false;
    (void)end;
    value = result;
    return true;
}

bool BookFileText::ParseReal(std::string_view text, double& value)
{
    const std::size_t start = numberStart(text);
    if (start == std::string_view::npos || start >= text.size())
        return false;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    double result = 0;
    const auto [end, error] = std::from_chars(first, last, result, std::chars_format::general);
    if (error == std::errc::result_out_of_range)
    {
        // Too large fails; too small becomes zero. The C library's conversion
        // in the C locale tells the two apart.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        // Even for an out-of-range result, end points just past the number, so the copy holds the
        // number alone, with the NUL that strtod_l needs. "1e999" becomes infinite and is refused;
        // "1e-999" rounds to zero and is accepted.
        const std::string number(first, end);
        const double rounded = strtod_l(number.c_str(), nullptr, cLocale);
        if (std::isinf(rounded))
            return false;
        value = rounded;
        return true;
    }
    if (error != std::errc())
        return false;
    value = result;
    return true;
}

void BookFileText::AppendReal(std::string& out, double value)
{
    // Fixed notation of the largest double has 309 integer digits.
    char buffer[400];
    // The longest result is a sign, 309 digits, the point and 6 decimals, 317 characters, so the
    // buffer suffices. 0.5 is written as "0.500000".
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    if (error != std::errc())
        return;
    out.append(buffer, end);
}

void BookFileText::AppendInteger(std::string& out, std::int64_t value)
{
    // The longest 64-bit value, the minimum, takes 20 characters with its sign, so the conversion
    // cannot run out of room.
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    (void)error;
    out.append(buffer, end);
}

void BookFileText::AppendEscaped(std::string& out, std::string_view text)
{
    // Start of the stretch not copied yet. For "R&D" the loop appends "R" and the escape, sets
    // plain to 2, and the append after the loop adds "D".
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char* replacement = nullptr;
        switch (text[i])
        {
        case '&': replacement = "&amp;"; break;
        case '<': replacement = "&lt;"; break;
        case '>': replacement = "&gt;"; break;
        case '"': replacement = "&quot;"; break;
        // Continues the for loop, not the switch, so an ordinary character just lengthens the
        // pending stretch.
        default: continue;
        }
        out.append(text.data() + plain, i - plain);
        out.append(replacement);
        plain = i + 1;
    }
    out.append(text.data() + plain, text.size() - plain);
}

void BookFileText::AppendHex(std::string& out, const std::uint8_t* bytes, std::size_t size)
{
    static const char digits[] = "0123456789ABCDEF";
    const std::size_t start = out.size();
    // Grown once and then filled in place, high digit first: the byte 0x3F becomes "3F".
    out.resize(start + 2 * size);
    char* p = out.data() + start;
    for (std::size_t i = 0; i < size; ++i)
    {
        *p++ = digits[bytes[i] >> 4];
        *p++ = digits[bytes[i] & 0x0F];
    }
}

bool BookFileText::DecodeHex(std::string_view text, std::vector<std::uint8_t>& bytes, std::size_t maximumBytes)
{
    bytes.clear();
    // Half the length is the most bytes the text can yield, a cheap first test. With a limit of 1,
    // "A-B-" fails it (4 / 2 = 2) but holds only two digits, so it is still accepted.
    if (text.size() / 2 > maximumBytes)
    {
        // Only a text long enough to exceed the limit needs its digits counted.
        std::size_t digits = 0;
        for (const char c : text)
            digits += hexValue(c) >= 0 ? 1 : 0;
        if (digits / 2 > maximumBytes)
            return false;
    }
    // Room for the largest possible result: each byte uses up two characters, so out cannot pass
    // the end.
    bytes.resize(text.size() / 2);
    std::uint8_t* out = bytes.data();
    const char* p = text.data();
    const char* const end = p + text.size();
    int high = -1;
    while (p < end)
    {
        // Documents written by the program hold nothing but digit pairs.
        if (high < 0 && end - p >= 2)
        {
            const int a = hexValue(p[0]);
            const int b = hexValue(p[1]);
            // A -1 has its sign bit set, so the combined value is negative if either character is
            // not a digit.
            if ((a | b) >= 0)
            {
                *out++ = static_cast<std::uint8_t>((a << 4) | b);
                p += 2;
                continue;
            }
        }
        // One character at a time, with high holding an unpaired digit across skipped characters:
        // "4 1" still decodes to 0x41.
        const int v = hexValue(*p++);
        if (v < 0)
            continue;
        if (high < 0)
            high = v;
        else
        {
            *out++ = static_cast<std::uint8_t>((high << 4) | v);
            high = -1;
        }
    }
    // Cuts off the unused room. A digit still waiting in high was never written and so is dropped.
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    return true;
}

bool BookFileText::IsNestingWithin(const char* text, int maximumDepth)
{
    // Mirrors the lexer of the XML parser (default flags): the declaration,
    // processing instructions, comments, CDATA sections and the document type
    // are skipped; an element is a name, attributes with quoted values, and
    // either "/>" or ">" with contents up to "</name>". Only the depth counter
    // is kept, so the check itself never recurses.
    const char* p = text;
    // Each comparison runs only if the one before matched, so a text shorter than three bytes is
    // not read past its NUL.
    if (static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
        static_cast<unsigned char>(p[2]) == 0xBF)
        p += 3;
    int depth = 0;
    while (true)
    {
        const char* contentsStart = p;
        while (isXmlSpace(*p))
            ++p;
        if (*p == '\0')
            return depth == 0;
        if (*p != '<')
        {
            if (depth == 0)
                return false;
            // Character data up to the next tag.
            p = strchrnul(contentsStart, '<');
            continue;
        }
        ++p;
        // At depth 0 a closing tag falls through to the element branch, which refuses it because
        // '/' cannot start a name.
        if (*p == '/' && depth > 0)
        {
            ++p;
            // The name is not compared with the opening one; only the depth matters here.
            while (isNodeNameChar(*p))
                ++p;
            while (isXmlSpace(*p))
                ++p;
            if (*p != '>')
                return false;
            ++p;
            --depth;
            continue;
        }
        if (*p == '?')
        {
            ++p;
            if (!skipPast(p, "?>"))
                return false;
            continue;
        }
        if (*p == '!')
        {
            if (p[1] == '-' && p[2] == '-')
            {
                p += 3;
                if (!skipPast(p, "-->"))
                    return false;
                continue;
            }
            if (std::strncmp(p + 1, "[CDATA[", 7) == 0)
            {
                p += 8;
                if (!skipPast(p, "]]>"))
                    return false;
                continue;
            }
            // A full match of the seven letters proves that p[8] is still inside the buffer.
            if (std::strncmp(p + 1, "DOCTYPE", 7) == 0 && isXmlSpace(p[8]))
            {
                p += 9;
                while (*p != '>')
                {
                    if (*p == '\0')
                        return false;
                    if (*p == '[')
                    {
                        ++p;
                        // A '>' between the brackets does not end the document type, so the
                        // bracketed part is skipped whole, nested brackets included.
                        int brackets = 1;
                        while (brackets > 0)
                        {
                            if (*p == '\0')
                                return false;
                            if (*p == '[')
                                ++brackets;
                            else if (*p == ']')
                                --brackets;
                            ++p;
                        }
                    }
                    else
                        ++p;
                }
                ++p;
                continue;
            }
            ++p;
            while (*p != '>')
            {
                if (*p == '\0')
                    return false;
                ++p;
            }
            ++p;
            continue;
        }
        // An element.
        const char* name = p;
        while (isNodeNameChar(*p))
            ++p;
        if (p == name)
            return false;
        while (isXmlSpace(*p))
            ++p;
        while (isAttributeNameChar(*p))
        {
            ++p;
            while (isAttributeNameChar(*p))
                ++p;
            while (isXmlSpace(*p))
                ++p;
            if (*p != '=')
                return false;
            ++p;
            while (isXmlSpace(*p))
                ++p;
            const char quote = *p;
            if (quote != '"' && quote != '\'')
                return false;
            // Values are short: a plain walk to the closing quote.
            ++p;
            // A '>' or '/' inside the quotes belongs to the value and must not end the tag.
            while (*p != quote && *p != '\0')
                ++p;
            if (*p == '\0')
                return false;
            ++p;
            while (isXmlSpace(*p))
                ++p;
        }
        if (*p == '>')
        {
            ++p;
            // Only an element with separate opening and closing tags adds a level. With a maximum
            // of 2, the third one opened inside the others returns false.
            if (++depth > maximumDepth)
                return false;
        }
        else if (p[0] == '/' && p[1] == '>')
            p += 2;
        else
            return false;
    }
}
