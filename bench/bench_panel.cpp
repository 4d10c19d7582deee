// Opening a book at the document limits (100 pages, 100 movements, 100 data
// sources, 1000 elements) and making it current, with and without the bottom
// panel: the difference is the cost of refilling the page, movement and
// data-source lists (tile pictures and tile buttons).
#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "BaseEngine/BookFileTestSupport.h"
#include "BaseEngine/Data.h"
#include "BaseEngine/Navigation.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Panel/TheWidget.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/Fonts.h"
#include "InterfaceEngine/Toolkit/Images.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace bookfiletest;

namespace
{
// Builds the book and serialises it on the first call only; the function-local static keeps the
// text, so both benchmarks read identical input.
const std::string& limitsDocument()
{
    static const std::string text = [] {
        Book book;
        for (int d = 0; d < 100; ++d)
        {
            Data* data = book.AddData(std::make_unique<Data>(&book));
            data->SetName("Source " + std::to_string(d));
            for (int r = 0; r < 10; ++r)
                data->AddRow("Row " + std::to_string(r), 10.0 * r + 1.0);
        }
        // Gathers the elements across pages in creation order, so element e of page p sits at
        // index p * 10 + e. The raw pointers are used only while the local book lives.
        std::vector<PageElement*> all;
        for (int p = 0; p < 100; ++p)
        {
            Page* page = AddPage(book, "Page " + std::to_string(p));
            for (int e = 0; e < 10; ++e)
                all.push_back(AddElement(*page, e % 2 ? "Circle" : "Square", 300.0 * e, 0, 150, 100,
                                         "Element " + std::to_string(p * 10 + e)));
        }
        for (int m = 0; m < 100; ++m)
        {
            Navigation* navigation = book.AddNavigation(std::make_unique<Navigation>(&book));
            navigation->SetName("Movement " + std::to_string(m));
            // Movement m takes the half-open range 10m to 10m + 10: m = 3 gets elements 30 to 39,
            // all of page 3, and m = 99 ends exactly at all.end(). Fewer pages or elements would
            // run past the vector.
            navigation->SetPageElements(std::vector<PageElement*>(all.begin() + 10 * m, all.begin() + 10 * m + 10));
        }
        return BookFile::WriteDocument(book);
    }();
    return text;
}

// The timed loop both benchmarks share. InteractionEngine must be initialised before the call, and
// the panel too if its refill is to be measured.
void openLimitsDocument(benchmark::State& state)
{
    // Fetched before the loop so that building the document is not timed.
    const std::string& text = limitsDocument();
    for (auto _ : state)
    {
        BookFile::ReadResult result = BookFile::ReadText(text);
        if (!result)
        {
            // SkipWithError does not leave the loop by itself; without the break the failed result
            // would still reach SetBook.
            state.SkipWithError(result.Detail.c_str());
            break;
        }
        InteractionEngine::SetBook(std::move(result.TheBook));
    }
}

void BM_OpenLimitsDocumentWithoutPanel(benchmark::State& state)
{
    // Setup and teardown stay outside the timed loop and are repeated on each call, as the library
    // may call a benchmark several times to settle its iteration count.
    InteractionEngine::Initialize(1000, 600);
    openLimitsDocument(state);
    InteractionEngine::ClearMemory();
}

void BM_OpenLimitsDocumentWithPanelListsRefilled(benchmark::State& state)
{
    InteractionEngine::Initialize(1000, 600);
    QWidget window;
    window.resize(PrimaryWindow::GetWidth(), PrimaryWindow::GetHeight());
    TheWidget::Initialize(&window);
    // The lists of the panel that is up are shown again after the refill.
    TheWidget::ShowWidgetPanel(3);
    openLimitsDocument(state);
    // Runs before the local window, which was handed to the panel, goes out of scope.
    TheWidget::Destroy();
    InteractionEngine::ClearMemory();
}

BENCHMARK(BM_OpenLimitsDocumentWithoutPanel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLimitsDocumentWithPanelListsRefilled)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed. An existing
    // display or an explicit choice is kept.
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    Images::Initialize();
    ButtonCreator::Initialize();
    // Set before the fonts, whose size is asked of PrimaryWindow on the next line.
    PrimaryWindow::SetDpiForTesting(192, 1920, 1040);
    Fonts::Intialize(PrimaryWindow::GetInterfaceFontSize());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
