#pragma once
// The program's document file dialogs: Qt's own (non-native) file dialog, so
// its labels can be set, behind a small seam that tests answer without a
// window, as they answer message boxes. Every file dialog of the program
// (also those built elsewhere, see Prepare) lists and labels files by their
// names alone: it opens no file to tell its type, so no file whose reading
// blocks (a device, a pipe, /proc/kmsg) can hold the program.
//
// This header includes no Qt header.
#include <functional>
#include <optional>
#include <string>

class QFileDialog;
class QWidget;

class FileDialog
{
public:
    FileDialog() = delete;

    // What a dialog is asked to do.
    struct Request
    {
        bool IsSave = false;
        std::string Title;
        // One filter: its description and its pattern ("*.tbx").
        std::string FilterDescription;
        std::string FilterPattern;
        // Added to a typed name that has no extension ("tbx").
        std::string DefaultExtension;
        // The label of the file-type box; empty keeps the dialog's own.
        std::string FileTypeLabel;
        // The label of the accepting button; empty keeps the dialog's own.
        std::string AcceptLabel;
    };

    // Longest path a dialog hands back (in UTF-16 units, without the
    // terminator); a longer choice ends the command as a cancel would.
    static constexpr int MaximumPathLength = 259;

    // Shows the dialog modally over owner and returns the chosen path (UTF-8),
    // with the default extension added to a name without one, or nothing when
    // the dialog was cancelled. A save dialog asks before overwriting an
    // existing file; an open dialog accepts only an existing file.
    static std::optional<std::string> Run(QWidget* owner, const Request& request);

    // Test seam: while set, Run shows nothing and returns what the answerer
    // returns (before the default extension is added and the length checked).
    using Answerer = std::function<std::optional<std::string>(QWidget* owner, const Request& request)>;
    static void SetAnswerer(Answerer answerer);
    static bool HasAnswerer();

    // Makes dialog one of the program's: Qt's own dialog, showing each
    // file's icon and type by its name alone (as FileDialog::Run's do). For
    // the file dialogs built outside Run.
    static void Prepare(QFileDialog& dialog);

    // The path with ".ext" appended when its file name has no extension.
    static std::string WithDefaultExtension(const std::string& path, const std::string& extension);
};
