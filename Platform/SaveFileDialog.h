#pragma once
// The save dialog for output files (PNG images, videos): Qt's own file dialog
// (not the desktop's, so its labels can be set) with the program's title,
// one file type, a default extension added to names typed without one, the
// accept button relabelled ("Export", "Generate"), the type label "File type",
// and a question before an existing file is replaced.
//
// Tests answer it without showing anything (SetAnswerer). This header
// includes no Qt header.
#include <functional>
#include <optional>
#include <string>

class QWidget;

class SaveFileDialog
{
public:
    SaveFileDialog() = delete;

    struct Request
    {
        QWidget* Owner = nullptr;
        std::string Title;
        std::string FilterName;   // "PNG files"
        std::string Pattern;      // "*.png"
        std::string DefaultSuffix; // "png"
        std::string AcceptLabel;  // "Export"
        std::string FileTypeLabel = "File type";
    };

    // The chosen path (UTF-8), or nothing when the dialog was cancelled.
    static std::optional<std::string> Ask(const Request& request);

    // Test seam: while set, Ask shows nothing and returns what it returns.
    using Answerer = std::function<std::optional<std::string>(const Request&)>;
    static void SetAnswerer(Answerer answerer);
};
