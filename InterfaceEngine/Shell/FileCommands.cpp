/*
 * Runs the document commands as a chain: a yes/no question where a book is about to be closed, a
 * file dialog where a path is needed, then a call to BookFile or InteractionEngine. A "no" or a
 * dialog that yields no path ends the command with nothing changed. The current book comes from
 * InteractionEngine and may be null, so the commands that need one test for it first. The toolbar
 * handlers forward to their menu twins.
 */
#include "InterfaceEngine/Shell/FileCommands.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "BaseEngine/Page.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Shell/TheMenu.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "Platform/FileDialog.h"

#include <optional>

using namespace FileCommandTexts;

namespace
{
bool isDirty()
{
    // No book counts as not dirty, so New and Open then ask the plain closing question.
    const Book* book = InteractionEngine::GetBook();
    return book && book->GetIsDirty();
}

bool ask(const char* text, const char* caption)
{
    return MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), text, caption, MessageBox::YES_NO) ==
           MessageBox::ID_YES;
}

// The question before the current book is closed by New, Open or Open sample.
bool askBeforeClosing()
{
    // A question is asked in both cases; unsaved changes only choose the sterner wording.
    return isDirty() ? ask(UnsavedLostText, UnsavedCaption) : ask(DocumentClosingText, DocumentClosingCaption);
}

// Returns no value when the dialog gives no path. Open and Save share the filter and the
// extension, and differ only in the flag and the title.
std::optional<std::string> runDialog(bool isSave, const char* title)
{
    TheMenu::HideSelectedExpandedMenu();
    FileDialog::Request request;
    request.IsSave = isSave;
    request.Title = title;
    request.FilterDescription = FilterDescription;
    request.FilterPattern = FilterPattern;
    request.DefaultExtension = DefaultExtension;
    request.FileTypeLabel = FileTypeLabel;
    return FileDialog::Run(PrimaryWindow::GetHwnd(), request);
}

void saveTo(const std::string& path)
{
    // Fetches the book afresh, because a file dialog may have run since the caller last looked at
    // it.
    if (Book* book = InteractionEngine::GetBook())
        BookFile::SaveWithTryCatch(*book, path);
}
} // namespace

void OnNewMenuClick(ButtonInfo*)
{
    if (!askBeforeClosing())
        return;
    auto book = std::make_unique<Book>();
    auto page = std::make_unique<Page>(book.get());
    page->SetName(FirstPageName);
    book->AddPage(std::move(page));
    // Keeps a plain pointer for the calls below, since the unique_ptr is null once it has been
    // moved into SetBook, which takes over ownership.
    Book* newBook = book.get();
    InteractionEngine::SetBook(std::move(book));
    newBook->SetIsDirty(false, true);
    InteractionEngine::UpdateFileNameText();
}

void OnOpenMenuClick(ButtonInfo*)
{
    if (!askBeforeClosing())
        return;
    const auto path = runDialog(false, OpenTitle);
    if (!path)
        return;
    BookFile::Open(*path);
}

void OnSaveMenuClick(ButtonInfo*)
{
    const Book* book = InteractionEngine::GetBook();
    if (!book)
        return;
    // An empty file name marks a book that has not been saved yet; it goes on to the dialog.
    // Otherwise the book is written to its own path with no question, whether or not it is dirty.
    if (!book->GetFileName().empty())
    {
        saveTo(book->GetFileName());
        return;
    }
    const auto path = runDialog(true, SaveTitle);
    if (path)
        saveTo(*path);
}

void OnSaveAsMenuClick(ButtonInfo*)
{
    if (!InteractionEngine::GetBook())
        return;
    // Both wordings warn that the current file will be closed; the dirty one adds that the changes
    // go to the new file only.
    const bool yes = isDirty() ? ask(UnsavedSaveAsText, UnsavedCaption) : ask(FileClosingText, FileClosingCaption);
    if (!yes)
        return;
    const auto path = runDialog(true, SaveAsTitle);
    if (path)
        saveTo(*path);
}

// Builds label and value lines, each followed by a blank line. For an unsaved book the first is
// "Location: this Talvermind book is not saved."
std::string MakeSummaryText(const Book* book)
{
    if (!book)
        return {};
    std::string text = "Location: ";
    text += book->GetFileName().empty() ? std::string("this Talvermind book is not saved.")
                                         : book->GetFileName();
    text += "\r\n\r\n";
    text += "Number of pages: " + std::to_string(book->GetPages().size()) + "\r\n\r\n";
    text += "Number of elements: " + std::to_string(book->GetAllPageElementsCount()) + "\r\n\r\n";
    text += "Number of branches: " + std::to_string(book->GetAllBranchesCount()) + "\r\n\r\n";
    text += "Number of user-defined movements: " + std::to_string(book->GetNavigations().size()) + "\r\n\r\n";
    text += "Number of data sources: " + std::to_string(book->GetData().size()) + "\r\n\r\n";
    return text;
}

void OnSummaryMenuClick(ButtonInfo*)
{
    const Book* book = InteractionEngine::GetBook();
    if (!book)
        return;
    MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), MakeSummaryText(book), SummaryCaption, MessageBox::OK);
}

void OnOpenSampleMenuClick(ButtonInfo*)
{
    if (!askBeforeClosing())
        return;
    BookFile::OpenSample();
}

void OnExitMenuClick(ButtonInfo*)
{
    // Unlike New and Open, leaving with no unsaved changes asks nothing.
    if (isDirty() && !ask(UnsavedLostText, UnsavedCaption))
        return;
    PrimaryWindow::PostQuitMessage(0);
}

void OnNewClick(ButtonInfo* button)
{
    OnNewMenuClick(button);
}

void OnOpenClick(ButtonInfo* button)
{
    OnOpenMenuClick(button);
}

void OnSaveClick(ButtonInfo* button)
{
    OnSaveMenuClick(button);
}
