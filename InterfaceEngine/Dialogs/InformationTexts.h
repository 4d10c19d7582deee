#pragma once
// The fixed texts of the Help menu's text windows: the program's end-user
// licence agreement and the notices of the open-source libraries it links.
// Every line of both texts ends in CR LF.
//
// The libraries' licence texts are the copyright files of the Debian packages
// the program was built against, compiled in as resources
// ":/licenses/<key>.txt" by cmake/LibraryNotices.cmake.
#include <string>
#include <string_view>
#include <vector>

class InformationTexts
{
public:
    InformationTexts() = delete;

    // One library the program links, in the order the notice lists them.
    struct Library
    {
        // The name shown in the list and the quotation lines.
        std::string Name;
        // The resource key of its licence text.
        std::string Key;
        // "the" or "a": "the license text" or "a license text".
        std::string Article;
    };

    // A line of 53 hyphens, which frames the sections of both texts.
    static const std::string& Rule();

    static const std::vector<Library>& Libraries();

    // The agreement: a title line, the date of its last update, then numbered
    // sections between rule lines.
    static std::string LicenseAgreementText();
    // The notices: the heading between rule lines, the list of libraries and
    // then each library's licence text between its quotation lines.
    static std::string ThirdPartyLibrariesText();

    // The licence text compiled in for the key, lines ending in CR LF, or an
    // empty string when there is none.
    static std::string LibraryLicenseText(const std::string& key);

    // Copyright files longer than this keep only their heading paragraph and
    // their stand-alone licence paragraphs (ShortenCopyright).
    static constexpr std::size_t kLongCopyrightSize = 200000;
    // A Debian copyright file as it is, or, when longer than kLongCopyrightSize,
    // its first paragraph and the paragraphs that start with "License:" (the
    // licence texts without the per-file list of copyright holders), followed
    // by a line that says where the whole file is.
    static std::string ShortenCopyright(std::string_view text, std::string_view fullFileNote);

    // Every line ending (LF, CR LF or a lone CR) becomes CR LF, and the text
    // ends with one.
    static std::string ToCrLfLines(std::string_view text);
};
