#pragma once
// The text layer of the document file: numbers in the C locale, escaping,
// the hexadecimal picture text and the nesting pre-check that
// keeps the XML parser's recursion bounded. No model types here.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class BookFileText
{
public:
    // Deepest element nesting a document may have; real documents use 7.
    static constexpr int MAXIMUM_NESTING_DEPTH = 64;

    // An integer: leading whitespace, an optional sign, the longest run of
    // decimal digits; trailing characters are ignored. False when there are no
    // digits or the value is outside the 32-bit signed range.
    static bool ParseInteger(std::string_view text, std::int32_t& value);
    // A real: leading whitespace, then the longest prefix that is a decimal or
    // exponent number, "inf" or "nan"; trailing characters are ignored. False
    // when there is no number or its magnitude is too large for a double
    // (a magnitude too small becomes zero). Infinity and NaN are returned as
    // such: the caller decides about them.
    static bool ParseReal(std::string_view text, double& value);

    // "%f": six fractional digits, '.' as the decimal point, whatever the locale.
    static void AppendReal(std::string& out, double value);
    static void AppendInteger(std::string& out, std::int64_t value);
    // Escapes '&', '<', '>' and '"'; everything else is copied as it stands.
    static void AppendEscaped(std::string& out, std::string_view text);

    // Two upper-case hexadecimal digits per byte, no separators.
    static void AppendHex(std::string& out, const std::uint8_t* bytes, std::size_t size);
    // Decodes hexadecimal text: both cases, every other character skipped, a
    // final unpaired digit dropped. False (and bytes left empty) when the
    // result would exceed maximumBytes.
    static bool DecodeHex(std::string_view text, std::vector<std::uint8_t>& bytes, std::size_t maximumBytes);


    // Follows the XML lexer over a NUL-terminated buffer and tells whether its
    // element nesting stays within maximumDepth. A buffer that is not
    // well-formed enough to be followed also answers false; the parser would
    // refuse it anyway.
    static bool IsNestingWithin(const char* text, int maximumDepth = MAXIMUM_NESTING_DEPTH);
};
