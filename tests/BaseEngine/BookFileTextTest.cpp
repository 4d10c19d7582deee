// The text layer of documents: numbers, escaping, picture hexadecimal and the
// nesting check that guards the parser.
#include "BaseEngine/BookFileText.h"

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{
// Value is compared only in rows where Ok is true, so the 0 in the failing rows is just a filler.
struct IntegerCase
{
    const char* Text;
    bool Ok;
    std::int32_t Value;
};

TEST(BookFileTextTest, Integers)
{
    // Leading white space and one sign are accepted, and reading stops at the first character that
    // is no digit, so "3.9" gives 3 and "12abc" gives 12. A number outside 32 bits fails instead
    // of being clamped. The smallest value is spelled as a subtraction because 2147483648 does not
    // fit an int literal.
    const IntegerCase cases[] = {
        {"0", true, 0},
        {"-1", true, -1},
        {"  42", true, 42},
        {"\t\r\n7", true, 7},
        {"+5", true, 5},
        {"12abc", true, 12},
        {"3.9", true, 3},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"abc", false, 0},
        {"-", false, 0},
        {"+-3", false, 0},
        {"--3", false, 0},
    };
    for (const IntegerCase& c : cases)
    {
        // No row expects -99, so a call that reports success without storing a number fails the
        // comparison below.
        std::int32_t value = -99;
        EXPECT_EQ(BookFileText::ParseInteger(c.Text, value), c.Ok) << '"' << c.Text << '"';
        if (c.Ok)
        {
            EXPECT_EQ(value, c.Value) << c.Text;
        }
    }
}

struct RealCase
{
    const char* Text;
    bool Ok;
    double Value;
};

TEST(BookFileTextTest, Reals)
{
    // Too small and too large are treated differently: 1e-400 succeeds as 0, while 1e400 fails. A
    // comma never counts as the decimal point, so ",5" has no number to read.
    const RealCase cases[] = {
        {"189.375000", true, 189.375},
        {"-0.170000", true, -0.17},
        {" 1e9", true, 1e9},
        {"+2.5E-1", true, 0.25},
        {"7.5pt", true, 7.5},
        {".5", true, 0.5},
        {"5.", true, 5.0},
        {"1e-400", true, 0.0},
        {"1e400", false, 0},
        {"-1e400", false, 0},
        {"", false, 0},
        {"x1", false, 0},
        {"+-1", false, 0},
        {",5", false, 0},
    };
    for (const RealCase& c : cases)
    {
        double value = -99;
        EXPECT_EQ(BookFileText::ParseReal(c.Text, value), c.Ok) << '"' << c.Text << '"';
        if (c.Ok)
        {
            EXPECT_DOUBLE_EQ(value, c.Value) << c.Text;
        }
    }
    // The words inf and nan are accepted as numbers. They are checked apart from the table because
    // a NaN compares unequal even to itself.
    double value = 0;
    ASSERT_TRUE(BookFileText::ParseReal("inf", value));
    EXPECT_TRUE(std::isinf(value));
    ASSERT_TRUE(BookFileText::ParseReal("nan", value));
    EXPECT_TRUE(std::isnan(value));
}

struct WrittenReal
{
    double Value;
    const char* Text;
};

TEST(BookFileTextTest, RealsAreWrittenWithSixDigitsAndAPoint)
{
    // The notation is fixed, never exponential, so 1e9 is written out in full. Digits past the
    // sixth are rounded: 0.0000004 becomes 0.000000 and 2.5e-6 becomes 0.000003.
    const WrittenReal cases[] = {
        {189.375, "189.375000"}, {0.17, "0.170000"},          {1e9, "1000000000.000000"},
        {-1e9, "-1000000000.000000"}, {56.25, "56.250000"}, {0.0000004, "0.000000"},
        {2.5e-6, "0.000003"},     {-990000000, "-990000000.000000"},
    };
    for (const WrittenReal& c : cases)
    {
        std::string out;
        BookFileText::AppendReal(out, c.Value);
        EXPECT_EQ(out, c.Text);
    }
}

// Switches LC_ALL to a locale with a decimal comma: an installed one, or one
// compiled into a temporary folder. Empty when neither is possible.
std::string useCommaLocale(const std::string& folder)
{
    // A name that is not installed makes setlocale return null and leaves the locale as it was, so
    // the loop ends with the first installed one already in force.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "ru_RU.UTF-8"})
        if (std::setlocale(LC_ALL, name))
            return name;
    const std::string command = "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return {};
    // LOCPATH tells the C library where to look for locales, so it has to be set before the next
    // setlocale call can find the compiled one.
    setenv("LOCPATH", folder.c_str(), 1);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8"))
        return "de_DE.UTF-8 (compiled)";
    return {};
}

TEST(BookFileTextTest, NumbersIgnoreTheUsersLocale)
{
    QTemporaryDir folder;
    const std::string locale = useCommaLocale(folder.path().toStdString());
    char printed[32];
    // Printed while the locale is active, as proof that plain C formatting really gives "1,5" at
    // the moment the two functions under test run.
    std::snprintf(printed, sizeof(printed), "%.1f", 1.5);
    std::string out;
    BookFileText::AppendReal(out, 1.5);
    double value = 0;
    const bool parsed = BookFileText::ParseReal("2.25", value);
    // The locale and the environment belong to the whole process, so both are put back before any
    // check is made and later tests start from the C locale.
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    if (locale.empty())
        std::cout << "[          ] no decimal-comma locale available; checked in the C locale only\n";
    else
        EXPECT_STREQ(printed, "1,5") << locale; // the locale really is in force
    EXPECT_EQ(out, "1.500000");
    EXPECT_TRUE(parsed);
    EXPECT_EQ(value, 2.25);
}

TEST(BookFileTextTest, EscapingKeepsLineBreaksAndOtherCharacters)
{
    std::string out;
    // Only the double quote, the ampersand and the angle brackets are replaced. The apostrophe,
    // the line break and the two bytes of the accented letter pass through unchanged.
    BookFileText::AppendEscaped(out, "a \"b\" & <c>\r\n'd' \xC3\xA9");
    EXPECT_EQ(out, "a &quot;b&quot; &amp; &lt;c&gt;\r\n'd' \xC3\xA9");
}

std::string cryptoppHex(const std::vector<std::uint8_t>& bytes)
{
    std::string out;
    // Each Crypto++ filter owns the one attached to it, so the objects made with new are freed
    // along with source. The true argument pumps all input inside the constructor, which is why
    // out is complete right after it.
    CryptoPP::StringSource source(bytes.data(), bytes.size(), true,
                                  new CryptoPP::HexEncoder(new CryptoPP::StringSink(out)));
    return out;
}

std::vector<std::uint8_t> cryptoppBytes(const std::string& text)
{
    std::string out;
    CryptoPP::StringSource source(text, true, new CryptoPP::HexDecoder(new CryptoPP::StringSink(out)));
    return std::vector<std::uint8_t>(out.begin(), out.end());
}

TEST(BookFileTextTest, HexMatchesCryptoppBothWays)
{
    // The fixed seed gives the same bytes and the same noise in each run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round)
    {
        std::vector<std::uint8_t> bytes(random() % 300);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        std::string hex;
        BookFileText::AppendHex(hex, bytes.data(), bytes.size());
        EXPECT_EQ(hex, cryptoppHex(bytes));

        // Noise between the digits, lower case and an unpaired last digit.
        std::string noisy;
        for (char c : hex)
        {
            noisy += (random() % 2) ? static_cast<char>(std::tolower(c)) : c;
            // None of the seven characters is a hexadecimal digit, so the noise cannot change the
            // decoded bytes.
            if (random() % 5 == 0)
                noisy += " \r\n\tgz&"[random() % 7];
        }
        // The encoder writes two digits for each byte, so this extra F never finds a partner and
        // has to be dropped.
        noisy += "F";
        std::vector<std::uint8_t> decoded;
        ASSERT_TRUE(BookFileText::DecodeHex(noisy, decoded, 1000));
        EXPECT_EQ(decoded, bytes);
        EXPECT_EQ(decoded, cryptoppBytes(noisy));
    }
}

TEST(BookFileTextTest, HexDecodingStopsAtItsLimit)
{
    std::vector<std::uint8_t> bytes;
    // Seven digits make three whole bytes and a spare one, which just fits the limit of 3. Eight
    // digits make a fourth byte, so the second call fails and also empties the vector that still
    // held the first result.
    EXPECT_TRUE(BookFileText::DecodeHex("0102030", bytes, 3));
    EXPECT_EQ(bytes.size(), 3u);
    EXPECT_FALSE(BookFileText::DecodeHex("01020304", bytes, 3));
    EXPECT_TRUE(bytes.empty());
}

struct NestingCase
{
    std::string Text;
    bool Within;
};

std::string nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

TEST(BookFileTextTest, NestingIsFollowedAsTheParserReadsIt)
{
    // The first two rows pin the limit as inclusive. Besides depth, the check refuses text after
    // the root element and quotes or comments that are never closed, while an empty text passes.
    const NestingCase cases[] = {
        {nested(BookFileText::MAXIMUM_NESTING_DEPTH), true},
        {nested(BookFileText::MAXIMUM_NESTING_DEPTH + 1), false},
        // Markup inside attribute values, comments, CDATA and processing
        // instructions does not count, whichever quote is used.
        {"<r a=\"</x></x>\" b='/>'><c/></r>", true},
        {"<r><!-- </r></r> --><![CDATA[</r>]]><?p </r>?></r>", true},
        {"<?xml version=\"1.0\"?><!DOCTYPE r [<!ELEMENT r ANY>]><r>text &amp; more</r>", true},
        {"<r>" + std::string(70, '<'), false},
        {"<r></r>trailing", false},
        {"<r a=\"unclosed></r>", false},
        {"<r><!-- unclosed </r>", false},
        {"", true},
    };
    for (const NestingCase& c : cases)
        EXPECT_EQ(BookFileText::IsNestingWithin(c.Text.c_str()), c.Within) << c.Text.substr(0, 80);
    std::string deep;
    // These tags carry an attribute and a space before the bracket, unlike those of nested(), and
    // none is ever closed.
    for (int i = 0; i < 65; ++i)
        deep += "<a x=\"1\" >";
    EXPECT_FALSE(BookFileText::IsNestingWithin(deep.c_str()));
}
}
