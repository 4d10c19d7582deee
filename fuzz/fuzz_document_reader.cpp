// Fuzz target of the document reader: any bytes are either refused with a
// message or give a book that writes, reads back and writes again to the same
// document.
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
    BookFile::ReadResult again = BookFile::ReadText(first);
    if (!again)
        std::abort();
    if (BookFile::WriteDocument(*again.TheBook) != first)
        std::abort();
    return 0;
}
