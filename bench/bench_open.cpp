// Opening a document as the user does: File > Open in the real main window
// with its OpenGL view (the file dialog and the message boxes answered
// without showing them), through the first frame of the opened page, drawn
// and finished. Run under Xvfb (1920x1080, 96 DPI).
//
// Documents:
//  - LimitBook: the structure-only limit book, 100 pages of 10 elements (the
//    last of each a pie chart), 5000 branches, 1000 labels, 100 data sources,
//    100 movements, no pictures (645,085 bytes).
//  - LimitPage: one page of 1000 elements joined by 5000 branches, 1000
//    labels, no pictures (575,618 bytes).
//  - PicturePage/N: one page of N squares (1000 is the element limit), each
//    showing the same 1-bit PNG of a few KB that decodes to 4096 by 4096
//    pixels; the first frame draws every element's picture texture.
//  - SquaresPage: the same 1000 squares without pictures (their text), to
//    tell what the pictures add.
// Each iteration starts from an empty book (File > New, not timed) and times
// File > Open up to the finished first frame. Counters: first_added_MB, the
// resident memory the first open of the run added (later opens reuse what
// the earlier ones freed), and open_ms, the wall time of one open.
// ZAVU_BENCH_DOCUMENTS names a folder to write the documents to (and keep
// them there), for opening them in the program by hand.
#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "BaseEngine/LimitDocuments.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Shell/FileCommands.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/Images.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "Platform/FileDialog.h"
#include "Platform/Settings.h"

#include <GL/glew.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace
{
std::unique_ptr<QTemporaryDir> gFolder;
std::string gLimitBookPath;
std::string gLimitPagePath;
std::map<int, std::string> gPicturePagePaths;
std::string gSquaresPagePath;

// Resident memory of the process in bytes.
double residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

std::string writeDocument(const char* name, Book& book)
{
    const char* kept = std::getenv("ZAVU_BENCH_DOCUMENTS");
    const QDir folder(kept && *kept ? QString::fromLocal8Bit(kept) : gFolder->path());
    const std::string path = folder.filePath(QString::fromLatin1(name)).toStdString();
    std::ofstream(path, std::ios::binary) << BookFile::WriteDocument(book);
    return path;
}

// The frame the main loop draws next, finished.
void drawFrame()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    InteractionEngine::Render();
    glFinish();
}

void runOpen(benchmark::State& state, const std::string& path)
{
    FileDialog::SetAnswerer([&path](QWidget*, const FileDialog::Request&) { return std::optional<std::string>(path); });
    double firstAdded = -1.0;
    double total = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        OnNewMenuClick(nullptr);
        drawFrame();
        const double before = residentBytes();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        OnOpenMenuClick(nullptr);
        drawFrame();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (firstAdded < 0.0)
            firstAdded = residentBytes() - before;
        if (InteractionEngine::GetBook()->GetFileName() != path)
            state.SkipWithError("the document did not open");
        state.ResumeTiming();
    }
    FileDialog::SetAnswerer({});
    state.counters["first_added_MB"] = firstAdded / 1e6;
    state.counters["open_ms"] = 1000.0 * total / static_cast<double>(state.iterations());
}

void BM_OpenLimitBook(benchmark::State& state)
{
    runOpen(state, gLimitBookPath);
}

void BM_OpenLimitPage(benchmark::State& state)
{
    runOpen(state, gLimitPagePath);
}

void BM_OpenSquaresPage(benchmark::State& state)
{
    runOpen(state, gSquaresPagePath);
}

void BM_OpenPicturePage(benchmark::State& state)
{
    runOpen(state, gPicturePagePaths.at(static_cast<int>(state.range(0))));
}
} // namespace

BENCHMARK(BM_OpenLimitBook)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLimitPage)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSquaresPage)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPicturePage)->Arg(50)->Arg(1000)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "needs an X display: run under Xvfb\n");
        return 1;
    }
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    gFolder = std::make_unique<QTemporaryDir>();
    Settings::SetFolder(QDir(gFolder->path()).filePath(QStringLiteral("settings")).toStdString());
    // Written before any OpenGL context exists: the books made here draw no
    // textures, and leave no memory behind that the opens could reuse.
    gLimitBookPath = writeDocument("limit-book.tbx", *limitdocuments::MakeLimitBook(false));
    gLimitPagePath = writeDocument("limit-page.tbx", *limitdocuments::MakeLimitPageBook());
    for (const int elements : {50, 1000})
        gPicturePagePaths[elements] = writeDocument(("picture-page-" + std::to_string(elements) + ".tbx").c_str(),
                                                    *limitdocuments::MakePicturePageBook(elements));
    gSquaresPagePath = writeDocument("squares-page.tbx", *limitdocuments::MakePicturePageBook(1000, false));
    // No sample; every other question goes on.
    MessageBox::SetAnswerer([](QWidget*, const std::string&, const std::string& caption, unsigned) {
        return caption == "Sample Talvermind book" ? MessageBox::ID_NO : MessageBox::ID_YES;
    });
    PrimaryWindow::SetPixelScale();
    Images::Initialize();
    PrimaryWindow::Lunch();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrimaryWindow::Destroy();
    MessageBox::SetAnswerer({});
    gFolder.reset();
    return 0;
}
