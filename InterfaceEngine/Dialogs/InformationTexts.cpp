/*
 * Builds the texts of the agreement and the library notices in memory, one from a table of lines
 * and the other from the library list plus compiled-in resources. For a library's quotation,
 * LibraryLicenseText reads the resource, ShortenCopyright cuts it when it is long, and ToCrLfLines
 * converts the line ends. That order matters, because the cutting searches for pairs of bare LF.
 * The rule line and the library list are function-local statics, built on first use and returned
 * by reference.
 */
#include "InterfaceEngine/Dialogs/InformationTexts.h"

// The wrapped controls' inline accessors need the complete QWidget.
#include <QtWidgets/QWidget>

#include <QtCore/QFile>

// The licence texts are compiled into the zavu static library, whose resources
// are registered by name; Q_INIT_RESOURCE must be used outside any namespace.
static void initializeLicenseResources()
{
    // The linker can drop a static library's resource initialiser when nothing refers to it; this
    // call is that reference, and without it the files under ":/licenses/" may not be found.
    Q_INIT_RESOURCE(zavu_licenses);
}

namespace
{

// Entries carry no line ending of their own, as appendLine adds it. An empty entry gives a blank
// line.
const char* const kAgreement[] = {
    "Talvermind Zavu End-User License Agreement",
    "Last updated: December 16, 2026",
    "",
    "1. Agreement",
    "By installing, copying or using Talvermind Zavu (\"the program\") you agree to the terms of this",
    "agreement. If you do not agree to them, do not install or use the program.",
    "#",
    "2. License",
    "You may install and use the program on any number of computers, for personal and for",
    "commercial work. The diagrams, documents, pictures and videos you make with the program",
    "are yours.",
    "#",
    "3. Restrictions",
    "You may not sell, rent or sublicense the program itself, and you may not remove or change its",
    "notices. The open-source libraries the program uses are covered by their own licenses (Help,",
    "\"Third party libraries\"); nothing in this agreement limits the rights those licenses give you.",
    "#",
    "4. Internet access",
    "The program may ask over the internet whether a newer release exists. It sends no document",
    "and no personal information. Web pages are opened in your browser only after you agree.",
    "#",
    "5. No warranty",
    "The program is provided \"as is\", without warranty of any kind, express or implied, including",
    "the warranties of merchantability, fitness for a particular purpose and non-infringement.",
    "Keep copies of the documents that matter to you.",
    "#",
    "6. Limitation of liability",
    "In no event shall the authors or distributors of the program be liable for any damages",
    "(including loss of data, loss of profits or interruption of business) arising from the use of,",
    "or the inability to use, the program, even if advised of the possibility of such damages.",
    "#",
    "7. Termination",
    "This agreement ends by itself if you do not comply with it. You must then stop using the",
    "program and delete every copy of it.",
    "#",
};

// Takes a line without its ending; text that already ends in CR LF is appended directly instead,
// or a blank line would follow it.
void appendLine(std::string& text, std::string_view line)
{
    text.append(line);
    text.append("\r\n");
}

} // namespace

const std::string& InformationTexts::Rule()
{
    // The parentheses matter: with braces the two values would be taken as a list of characters,
    // giving a string of length 2.
    static const std::string rule(53, '-');
    return rule;
}

// An entry's place gives its number in the notice, and its key must match a resource name: "glew"
// is read from ":/licenses/glew.txt". A key without a resource leaves its quotation empty.
const std::vector<InformationTexts::Library>& InformationTexts::Libraries()
{
    // The first five in the order of the first release's notice, then the rest.
    static const std::vector<Library> libraries = {
        {"libvpx", "libvpx", "the"},
        {"libwebm", "libwebm", "the"},
        {"libyuv", "libyuv", "the"},
        {"GLEW", "glew", "a"},
        {"libcurl", "libcurl", "the"},
        {"Qt", "qt", "the"},
        {"FFmpeg (libavformat, libavcodec, libavutil, libswscale)", "ffmpeg", "the"},
        {"libglvnd (libGL, libGLX, libOpenGL)", "glvnd", "the"},
        {"Mesa GLU", "glu", "the"},
        {"Boost", "boost", "the"},
        {"Crypto++", "cryptopp", "the"},
        {"RapidXml", "rapidxml", "the"},
    };
    return libraries;
}

std::string InformationTexts::LicenseAgreementText()
{
    std::string text;
    // The string_view makes this a comparison of characters; comparing the bare pointers would
    // compare addresses.
    for (const char* line : kAgreement) {
        // "#" stands for a rule line between sections.
        appendLine(text, std::string_view(line) == "#" ? Rule() : std::string_view(line));
    }
    return text;
}

std::string InformationTexts::ThirdPartyLibrariesText()
{
    const std::vector<Library>& libraries = Libraries();
    std::string text;
    appendLine(text, Rule());
    appendLine(text, "Third party libraries");
    appendLine(text, Rule());
    // The number comes from the list itself, so adding a library keeps this sentence right; the
    // present list gives 12.
    appendLine(text, "Talvermind Zavu uses the following " + std::to_string(libraries.size()) +
                         " open-source libraries, whose license texts are quoted below:");
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        appendLine(text, std::to_string(i + 1) + "- " + libraries[i].Name);
    }
    appendLine(text, "");
    appendLine(text, "Quoting these license texts does not mean that the authors of the libraries endorse");
    appendLine(text, "Talvermind Zavu. Each quoted license text applies to its own library only.");
    for (const Library& library : libraries) {
        // The opening and closing lines share this phrase, for example "a license text of the GLEW
        // library".
        const std::string what = library.Article + " license text of the " + library.Name + " library";
        appendLine(text, "");
        appendLine(text, Rule());
        appendLine(text, "Beginning of the quotation of " + what);
        appendLine(text, Rule());
        // Appended without appendLine, since a text that was found already ends in CR LF.
        text.append(LibraryLicenseText(library.Key));
        appendLine(text, Rule());
        appendLine(text, "End of the quotation of " + what);
        appendLine(text, Rule());
    }
    return text;
}

std::string InformationTexts::LibraryLicenseText(const std::string& key)
{
    initializeLicenseResources();
    QFile file(QString::fromStdString(":/licenses/" + key + ".txt"));
    // Returns before ToCrLfLines, which would turn an empty text into a single line ending.
    if (!file.open(QIODevice::ReadOnly)) {
        return std::string();
    }
    const QByteArray bytes = file.readAll();
    // A view into bytes, not a copy, so bytes must stay alive and unchanged until the conversion
    // is done.
    const std::string_view content(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return ToCrLfLines(ShortenCopyright(
        content, "The complete copyright file lists the copyright holders of every file of the package."));
}

std::string InformationTexts::ShortenCopyright(std::string_view text, std::string_view fullFileNote)
{
    // The size is counted in bytes, and a text of exactly the limit is still returned whole.
    if (text.size() <= kLongCopyrightSize) {
        return std::string(text);
    }
    // Paragraphs are separated by empty lines (Debian's machine-readable
    // copyright format); the first one describes the package.
    std::string kept;
    std::size_t start = 0;
    bool isFirst = true;
    // With "A", "License: X" and "Files: Y" separated by empty lines, the first pass keeps "A" as
    // the heading, the second keeps "License: X" by its start, and the third drops "Files: Y".
    while (start < text.size()) {
        std::size_t end = text.find("\n\n", start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 2;
        // The last paragraph may have no empty line after it, so it runs to the end of the text
        // and ends the loop.
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view paragraph = text.substr(start, end - start);
        // rfind with position 0 tests the start alone, so a "License:" field further down in a
        // paragraph does not keep it.
        if (isFirst || paragraph.rfind("License:", 0) == 0) {
            kept.append(paragraph);
            kept.append("\n\n");
        }
        // An empty paragraph at the very start does not count as the heading; the next one with
        // text does.
        if (!paragraph.empty()) {
            isFirst = false;
        }
        start = next;
    }
    kept.append(fullFileNote);
    kept.append("\n");
    return kept;
}

std::string InformationTexts::ToCrLfLines(std::string_view text)
{
    std::string result;
    // The extra sixteenth is a guess at the CRs to be added; the string still grows if there are
    // more.
    result.reserve(text.size() + text.size() / 16 + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            // Skips the LF of a CR LF pair, which would otherwise be converted again and double
            // the line.
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            result.append("\r\n");
        } else if (c == '\n') {
            result.append("\r\n");
        } else {
            result.push_back(c);
        }
    }
    // The size test must come first: below two characters the subtraction would wrap round and
    // compare would throw. Empty input therefore gives a single CR LF.
    if (result.size() < 2 || result.compare(result.size() - 2, 2, "\r\n") != 0) {
        result.append("\r\n");
    }
    return result;
}
