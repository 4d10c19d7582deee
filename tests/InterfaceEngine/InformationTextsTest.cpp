#include "InterfaceEngine/Dialogs/InformationTexts.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{

// Splits a text whose lines all end in CR LF; fails on a bare LF or CR.
std::vector<std::string> crLfLines(const std::string& text)
{
    // For "a\r\nb\r\n" start goes 0, 3, 6 and the loop ends at the size, 6, with the lines "a" and
    // "b". An empty text gives no lines.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "the text does not end in CR LF";
        // EXPECT records the failure but goes on, so the loop must be left by hand: npos + 2 wraps
        // round to 1, and the search would start over without end.
        if (end == std::string::npos) {
            break;
        }
        std::string line = text.substr(start, end - start);
        // The line runs up to the first CR LF pair, so a CR or LF found inside it stands alone.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a bare line break in: " << line;
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

} // namespace

TEST(InformationTextsTest, AgreementHasTitleDateAndNumberedSectionsBetweenRules)
{
    const std::vector<std::string> lines = crLfLines(InformationTexts::LicenseAgreementText());
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Talvermind Zavu End-User License Agreement");
    // Searching backwards from position 0 can match at position 0 alone, so this asks whether the
    // line starts with the words.
    EXPECT_EQ(lines[1].rfind("Last updated: ", 0), 0u);
    EXPECT_EQ(InformationTexts::Rule(), std::string(53, '-'));

    // Every section starts with the next number right after a rule line (or
    // the heading) and ends with a rule line.
    int sections = 0;
    // Starts after the title and the date. The number looked for is one more than the sections
    // found so far, so after "1. " only "2. " counts; a skipped number stops the count and it may
    // not reach 5.
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::string number = std::to_string(sections + 1) + ". ";
        if (lines[i].rfind(number, 0) == 0) {
            ++sections;
            EXPECT_TRUE(lines[i - 1].empty() || lines[i - 1] == InformationTexts::Rule()) << lines[i];
        }
    }
    EXPECT_GE(sections, 5);
    EXPECT_EQ(lines.back(), InformationTexts::Rule());
}

TEST(InformationTextsTest, NoticesListEveryLibraryAndQuoteItsLicense)
{
    const std::string text = InformationTexts::ThirdPartyLibrariesText();
    const std::vector<std::string> lines = crLfLines(text);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], InformationTexts::Rule());
    EXPECT_EQ(lines[1], "Third party libraries");
    EXPECT_EQ(lines[2], InformationTexts::Rule());

    const std::vector<InformationTexts::Library>& libraries = InformationTexts::Libraries();
    // The first five in their fixed order, and every library the build links.
    ASSERT_GE(libraries.size(), 12u);
    const std::vector<std::string> firstFive = {"libvpx", "libwebm", "libyuv", "GLEW", "libcurl"};
    for (std::size_t i = 0; i < firstFive.size(); ++i) {
        EXPECT_EQ(libraries[i].Name, firstFive[i]);
    }
    // Compared by their beginnings, so that a listed name may go on after these words.
    for (const char* linked : {"Qt", "FFmpeg", "libglvnd", "Mesa GLU", "Boost", "Crypto++", "RapidXml"}) {
        bool listed = false;
        for (const auto& library : libraries) {
            listed = listed || library.Name.rfind(linked, 0) == 0;
        }
        EXPECT_TRUE(listed) << linked;
    }

    for (std::size_t i = 0; i < libraries.size(); ++i) {
        const InformationTexts::Library& library = libraries[i];
        SCOPED_TRACE(library.Name);
        // The line breaks on both sides make this match a whole line, such as "1- libvpx" for the
        // entry at index 0.
        EXPECT_NE(text.find("\r\n" + std::to_string(i + 1) + "- " + library.Name + "\r\n"), std::string::npos);

        const std::string what = library.Article + " license text of the " + library.Name + " library";
        const std::string begin = "\r\nBeginning of the quotation of " + what + "\r\n";
        const std::string end = "\r\nEnd of the quotation of " + what + "\r\n";
        const std::size_t beginAt = text.find(begin);
        const std::size_t endAt = text.find(end);
        // These are ASSERTs because the substr below needs both positions, in this order.
        ASSERT_NE(beginAt, std::string::npos);
        ASSERT_NE(endAt, std::string::npos);
        ASSERT_LT(beginAt, endAt);

        // The quotation holds the package's own copyright text.
        const std::string license = InformationTexts::LibraryLicenseText(library.Key);
        EXPECT_GT(license.size(), 500u);
        EXPECT_NE(license.find("License"), std::string::npos);
        // The license must occur unchanged between the two marker lines, so LibraryLicenseText has
        // to give it with the same CR LF line ends as the whole text.
        EXPECT_NE(text.substr(beginAt, endAt - beginAt).find(license), std::string::npos);
    }
    EXPECT_EQ(libraries[3].Article, "a");
}

TEST(InformationTextsTest, AMissingLicenseResourceIsEmpty)
{
    EXPECT_EQ(InformationTexts::LibraryLicenseText("no-such-library"), "");
}

TEST(InformationTextsTest, LongCopyrightFilesKeepTheirHeadingAndLicenseParagraphs)
{
    const std::string heading = "Format: https://example.invalid/copyright-format/1.0/\nUpstream-Name: big";
    std::string files;
    // Adds file paragraphs until they alone are longer than the limit, which makes the text long
    // whatever the limit is. The growing size gives each paragraph its own file name.
    while (files.size() <= InformationTexts::kLongCopyrightSize) {
        files += "Files: src/file" + std::to_string(files.size()) + ".h\nCopyright: someone\nLicense: BSL-1.0\n\n";
    }
    const std::string license = "License: BSL-1.0\n Boost Software License - Version 1.0\n .\n Permission is granted.";
    const std::string text = heading + "\n\n" + files + license + "\n\nLicense: MIT\n Permission.\n";

    // The file paragraphs go, although each holds a "License:" line, because they do not begin
    // with it. The heading and the two paragraphs that begin with "License:" stay, and the note
    // follows at the end.
    const std::string shortened = InformationTexts::ShortenCopyright(text, "See the full file.");
    EXPECT_EQ(shortened, heading + "\n\n" + license + "\n\nLicense: MIT\n Permission.\n\n\nSee the full file.\n");

    // A text within the limit comes back unchanged: its file paragraph stays and the note is not
    // added.
    const std::string small = heading + "\n\nFiles: *\nCopyright: me\nLicense: MIT\n";
    EXPECT_EQ(InformationTexts::ShortenCopyright(small, "note"), small);
}

TEST(InformationTextsTest, LineEndingsBecomeCrLf)
{
    // A lone LF, a lone CR and a CR LF pair each become one CR LF. A last line without a break
    // gets one, so even the empty text becomes one empty line, while a break already at the end is
    // not doubled.
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "\r\n"},
        {"a", "a\r\n"},
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\r\nb", "a\r\nb\r\n"},
        {"a\rb\r", "a\r\nb\r\n"},
        {"a\n\nb", "a\r\n\r\nb\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InformationTexts::ToCrLfLines(c.in), c.out) << c.in;
    }
}
