// Opening and saving a book at the document limits: 100 pages, 1000 elements
// (each with a picture of the largest size the program stores), 5000
// branches, 100 data sources of 10 rows and 100 movements. The same book
// without pictures shows the cost of the structure alone. The limit page
// (one page of 1000 elements joined by 5000 branches, no pictures) shows
// the cost of routing a crowded page.
//
// Reading the limit page (575,618 bytes), 3 alternating runs on 8 shared
// cores, load 2-3 (min / median / max wall time): 10.2 / 11.2 / 17.0 ms;
// before labels were placed once, boxes tested first, outline points found
// without the outline, label textures drawn when shown, folders listed once
// for nesting and connection ends ordered without allocating: 38.6 / 42.1 /
// 55.1 ms (3.8x at the median).
//
// Later, at a load of 25-30 on the shared 8 cores (one run each side): the
// limit page 69 MB/s (before 33), the structure-only limit book 33 MB/s
// (before 24), after the first routing pass fixed only the sides, labels of
// one line were measured with the font's metrics, element outlines were kept
// and the overlap test answered clear cases itself.
//
// Later, without freeing the book read in the timing (BM_FreeDocument and
// BM_FreeLimitPage time it), on a quiet machine (load about 1), medians of 5
// repetitions in 2 alternating runs: the limit page 130-131 MB/s (before
// 93-95), the structure-only limit book 117-122 MB/s (before 66), freeing the
// limit page 0.64-0.67 ms (before 0.86-1.03), after attributes were found
// through a table, the overlap test passed over runs of edges clear of the
// label, rounded corners took their weights from a table and areas were
// summed without building the outline.
#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "BaseEngine/Data.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Navigation.h"
#include "BaseEngine/BookFileTestSupport.h"
#include "BaseEngine/LimitDocuments.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace bookfiletest;

namespace
{
std::unique_ptr<Book> makeBook(bool withPictures)
{
    return limitdocuments::MakeLimitBook(withPictures);
}

const std::string& document(bool withPictures)
{
    static const std::string with = BookFile::WriteDocument(*makeBook(true));
    static const std::string without = BookFile::WriteDocument(*makeBook(false));
    return withPictures ? with : without;
}

void BM_WriteDocument(benchmark::State& state)
{
    auto book = makeBook(state.range(0) != 0);
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        std::string text = BookFile::WriteDocument(*book);
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_SaveFile(benchmark::State& state)
{
    auto book = makeBook(state.range(0) != 0);
    QTemporaryDir folder;
    const std::string path = QDir(folder.path()).filePath("bench.tbx").toStdString();
    for (auto _ : state)
        if (!BookFile::WriteFile(*book, path))
            state.SkipWithError("save failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document(state.range(0) != 0).size()));
}

// Reading is timed from the document's bytes to the book ready for the
// editor. Freeing a book is not part of it (the program frees a book when the
// next one replaces it or at exit): the books read are freed with the timing
// paused, and BM_FreeDocument and BM_FreeLimitPage time freeing on its own.
template <class Read>
void timeReading(benchmark::State& state, std::size_t bytes, Read read)
{
    for (auto _ : state)
    {
        BookFile::ReadResult result = read();
        if (!result)
            state.SkipWithError(result.Detail.c_str());
        benchmark::DoNotOptimize(result.TheBook.get());
        state.PauseTiming();
        result.TheBook.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Freeing a book that was read.
void timeFreeing(benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        BookFile::ReadResult result = BookFile::ReadText(text);
        if (!result)
            state.SkipWithError(result.Detail.c_str());
        state.ResumeTiming();
        result.TheBook.reset();
    }
}

const std::string& limitPageDocument()
{
    static const std::string text = BookFile::WriteDocument(*limitdocuments::MakeLimitPageBook());
    return text;
}

void BM_ReadDocument(benchmark::State& state)
{
    const std::string& text = document(state.range(0) != 0);
    timeReading(state, text.size(), [&text] { return BookFile::ReadText(text); });
}

void BM_OpenFile(benchmark::State& state)
{
    const std::string& text = document(state.range(0) != 0);
    QTemporaryDir folder;
    const std::string path = QDir(folder.path()).filePath("bench.tbx").toStdString();
    WriteWholeFile(path, text);
    timeReading(state, text.size(), [&path] { return BookFile::ReadFile(path); });
}

// Reading the document of the limit page (no pictures).
void BM_ReadLimitPage(benchmark::State& state)
{
    const std::string& text = limitPageDocument();
    timeReading(state, text.size(), [&text] { return BookFile::ReadText(text); });
    state.counters["kilobytes"] = static_cast<double>(text.size()) / 1024.0;
}

void BM_FreeDocument(benchmark::State& state)
{
    timeFreeing(state, document(state.range(0) != 0));
}

void BM_FreeLimitPage(benchmark::State& state)
{
    timeFreeing(state, limitPageDocument());
}

BENCHMARK(BM_ReadLimitPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDocument)->ArgName("pictures")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFile)->ArgName("pictures")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDocument)->ArgName("pictures")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFile)->ArgName("pictures")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeLimitPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeDocument)->ArgName("pictures")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    // Label texts are measured with fonts: an application object is needed.
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
