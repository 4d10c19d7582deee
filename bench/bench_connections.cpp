// Routing and structural analysis on the page at the document limits of
// LimitPage.h: 1000 elements (ten of them folders) joined by 5000 branches.
//
// Measured: routing every branch once (every connection recalculated once), the
// structural analysis of the page, and the analysis followed by the ordered
// neighbours of every element (what building an automatic animation asks for).
#include "BaseEngine/StructuralAnalyzer.h"
#include "LimitPage.h"

#include <benchmark/benchmark.h>

namespace
{
benchpage::LimitPage& limitPage()
{
    static benchpage::LimitPage page;
    return page;
}

void BM_RouteEveryBranch(benchmark::State& state)
{
    Page* page = limitPage().page;
    for (auto _ : state)
        for (const auto& element : page->PageElements)
            for (HyperConnection* connection : element->GetInConnections())
                connection->RecalculatePoints();
    state.counters["elements"] = static_cast<double>(page->PageElements.size());
    state.counters["branches"] = limitPage().branches;
}
BENCHMARK(BM_RouteEveryBranch)->Unit(benchmark::kMillisecond);

void BM_AnalyzePage(benchmark::State& state)
{
    Page* page = limitPage().page;
    for (auto _ : state)
    {
        auto analyses = StructuralAnalyzer().AnalyzePage(page);
        benchmark::DoNotOptimize(analyses.data());
    }
}
BENCHMARK(BM_AnalyzePage)->Unit(benchmark::kMillisecond);

void BM_AnalyzePageAndOrderNeighbours(benchmark::State& state)
{
    Page* page = limitPage().page;
    for (auto _ : state)
    {
        StructuralAnalyzer analyzer;
        auto analyses = analyzer.AnalyzePage(page);
        size_t visited = 0;
        for (const auto& analysis : analyses)
            for (PageElement* element : analysis->ComponentPageElements)
                visited += analyzer.GetOrderedNeighbors(element, analysis.get()).size();
        benchmark::DoNotOptimize(visited);
    }
}
BENCHMARK(BM_AnalyzePageAndOrderNeighbours)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    return benchpage::RunBenchmarks(argc, argv, [] { limitPage(); });
}
