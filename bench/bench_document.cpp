// Opening and saving a book at the document limits: 100 pages, 1000 elements
// (each with a picture of the largest size the program stores), 5000
// branches, 100 data sources of 10 rows and 100 movements. The same book
// without pictures shows the cost of the structure alone.
#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "BaseEngine/Data.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Navigation.h"
#include "BaseEngine/BookFileTestSupport.h"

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
    auto book = std::make_unique<Book>();
    std::mt19937 random(1);
    for (int d = 0; d < 100; ++d)
    {
        Data* data = book->AddData(std::make_unique<Data>(book.get()));
        data->SetName("Source " + std::to_string(d));
        for (int r = 0; r < 10; ++r)
            data->AddRow("Row " + std::to_string(r), 1000.0 * r + 0.25);
    }
    std::vector<PageElement*> all;
    for (int p = 0; p < 100; ++p)
    {
        Page* page = AddPage(*book, "Page " + std::to_string(p));
        std::vector<PageElement*> elements;
        for (int e = 0; e < 10; ++e)
        {
            const bool isPie = e == 9;
            PageElement* element = AddElement(*page, isPie ? "Pie chart" : (e % 2 ? "Circle" : "E19"),
                                              300.0 * e, 200.0 * (e % 3), 150, 100,
                                              isPie ? "" : "Element " + std::to_string(p * 10 + e));
            if (isPie)
            {
                Data* data = book->GetData()[p].get();
                element->SetData(data);
                data->PageElements.push_back(element);
            }
            if (withPictures)
            {
                std::vector<std::uint8_t> picture(PageElement::MaximumImageSize);
                for (auto& byte : picture)
                    byte = static_cast<std::uint8_t>(random());
                element->SetImage(std::move(picture));
            }
            elements.push_back(element);
            all.push_back(element);
        }
        // Each element is the target of one connection of five branches.
        for (int target = 0; target < 10; ++target)
        {
            std::vector<PageElement*> sources;
            for (int s = 1; s <= 5; ++s)
                sources.push_back(elements[(target + s) % 10]);
            HyperConnection* connection = Connect(sources, elements[target]);
            connection->Branches[0]->SetLabelText("label", false);
        }
        page->SortPageElements();
    }
    for (int m = 0; m < 100; ++m)
    {
        Navigation* navigation = book->AddNavigation(std::make_unique<Navigation>(book.get()));
        navigation->SetName("Movement " + std::to_string(m));
        std::vector<PageElement*> shown(all.begin() + 10 * m, all.begin() + 10 * m + 10);
        navigation->SetPageElements(shown);
    }
    return book;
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

void BM_ReadDocument(benchmark::State& state)
{
    const std::string& text = document(state.range(0) != 0);
    for (auto _ : state)
    {
        BookFile::ReadResult result = BookFile::ReadText(text);
        if (!result)
            state.SkipWithError(result.Detail.c_str());
        benchmark::DoNotOptimize(result.TheBook.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_OpenFile(benchmark::State& state)
{
    const std::string& text = document(state.range(0) != 0);
    QTemporaryDir folder;
    const std::string path = QDir(folder.path()).filePath("bench.tbx").toStdString();
    WriteWholeFile(path, text);
    for (auto _ : state)
    {
        BookFile::ReadResult result = BookFile::ReadFile(path);
        if (!result)
            state.SkipWithError(result.Detail.c_str());
        benchmark::DoNotOptimize(result.TheBook.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_WriteDocument)->ArgName("pictures")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFile)->ArgName("pictures")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDocument)->ArgName("pictures")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFile)->ArgName("pictures")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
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
