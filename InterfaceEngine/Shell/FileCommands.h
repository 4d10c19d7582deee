#pragma once
// The document commands of the File menu and the toolbar: New, Open, Open
// sample, Save, Save as, Summary and Exit. Each is a click handler that does
// not need its button (the shortcuts pass none). They ask before the current
// book is closed, run the document file dialogs and call the document file
// operations, which report their own success and failure.
#include <string>

class Book;
struct ButtonInfo;

void OnNewMenuClick(ButtonInfo* button);
void OnOpenMenuClick(ButtonInfo* button);
void OnSaveMenuClick(ButtonInfo* button);
void OnSaveAsMenuClick(ButtonInfo* button);
void OnSummaryMenuClick(ButtonInfo* button);
void OnOpenSampleMenuClick(ButtonInfo* button);
void OnExitMenuClick(ButtonInfo* button);

// The toolbar's twins of New, Open and Save.
void OnNewClick(ButtonInfo* button);
void OnOpenClick(ButtonInfo* button);
void OnSaveClick(ButtonInfo* button);

// Texts of the file commands.
namespace FileCommandTexts
{
constexpr const char* UnsavedCaption = "Warning - Unsaved changes";
constexpr const char* UnsavedLostText =
    "There are unsaved changes.\r\n\r\nAny unsaved changes will be lost, Do you want to continue?";
constexpr const char* DocumentClosingCaption = "Warning - Document closing";
constexpr const char* DocumentClosingText = "The current document will be closed.\r\n\r\nDo you want to continue?";
constexpr const char* UnsavedSaveAsText = "There are unsaved changes.\r\n\r\nAny unsaved changes will be only saved "
                                          "to the new file and the current file will be closed, Do you want to "
                                          "continue?";
constexpr const char* FileClosingCaption = "Warning - File closing";
constexpr const char* FileClosingText = "The current file will be closed.\r\n\r\nDo you want to continue?";
constexpr const char* SaveTitle = "Save Talvermind book";
constexpr const char* SaveAsTitle = "Save Talvermind book as";
constexpr const char* OpenTitle = "Open Talvermind book";
constexpr const char* FilterDescription = "Talvermind book files";
constexpr const char* FilterPattern = "*.tbx";
constexpr const char* DefaultExtension = "tbx";
constexpr const char* FileTypeLabel = "File type";
constexpr const char* SummaryCaption = "Summary";
constexpr const char* FirstPageName = "First Page";
} // namespace FileCommandTexts

// The Summary text of a book (empty for no book).
std::string MakeSummaryText(const Book* book);
