// Fuzz target of the document reader: any bytes are either refused with a
// message or give a book that writes, and from its first save on reads back
// and writes again to the same document.
//
// The first save is not compared with what follows it: a document may hold
// reals with more than the six decimals that the writer keeps, and the reader
// takes them as they stand. Reading the saved copy then sorts the elements by
// areas from the rounded sizes, so elements of nearly equal area may come in
// another order. What the program wrote itself must read back unchanged.
#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"

#include <QtGui/QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Label and text drawing measure fonts: they need an application object.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int qtArgc = 1;
    static char name[] = "fuzz_document_reader";
    static char* qtArgv[] = {name, nullptr};
    static QGuiApplication application(qtArgc, qtArgv);
    (void)argc;
    (void)argv;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<char[]> buffer(new char[size + 1]);
    std::memcpy(buffer.get(), data, size);
    buffer[size] = '\0';
    BookFile::ReadResult result = BookFile::ReadBuffer(buffer.get(), false);
    if (!result)
    {
        if (result.Message.empty())
            std::abort();
        return 0;
    }
    const std::string first = BookFile::WriteDocument(*result.TheBook);
    BookFile::ReadResult saved = BookFile::ReadText(first);
    if (!saved)
        std::abort();
    const std::string second = BookFile::WriteDocument(*saved.TheBook);
    BookFile::ReadResult again = BookFile::ReadText(second);
    if (!again)
        std::abort();
    if (BookFile::WriteDocument(*again.TheBook) != second)
        std::abort();
    return 0;
}
