#pragma once
// What the video benchmarks start from: the editor's stand-in context (the
// book's textures are made in it, the hidden render window shares with it)
// at 96 DPI, and the built-in sample book. Error tells why either is missing.
// Needs an X display (run under Xvfb). The owner frees both before the
// application object.
#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "Platform/OpenGlContext.h"

#include <memory>
#include <string>

struct SampleSession
{
    std::unique_ptr<OpenGlContext> Editor;
    std::unique_ptr<Book> TheBook;
    std::string Error;
};

inline SampleSession OpenSampleSession()
{
    SampleSession made;
    PrimaryWindow::SetDpiForTesting(96.0);
    made.Editor = OpenGlContext::CreateOffscreen(64, 64);
    if (!made.Editor || !OpenGlContext::InitialiseGlew()) {
        made.Error = "no OpenGL context (run under Xvfb)";
        return made;
    }
    BookFile::ReadResult read = BookFile::ReadFile(std::string(ZAVU_SOURCE_DIR) + "/resources/sample.tbx");
    if (!read) {
        made.Error = "the sample book did not open: " + read.Detail;
        return made;
    }
    made.TheBook = std::move(read.TheBook);
    return made;
}
