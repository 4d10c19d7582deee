// Building the automatic animation of a page at the document limits (1000
// elements, 5000 branches): the structural analysis, the walk with its
// ordered neighbours and the steps, in 2D and, with the 3D layout, in 3D.
// Also playing the built 2D animation through to its end at 60 frames per
// second with the camera computed for every frame (frames are not drawn).
#include "BaseEngine/Navigation.h"
#include "BaseEngine/Presentation.h"
#include "LimitPage.h"

#include <benchmark/benchmark.h>

namespace
{
benchpage::LimitPage& limitPage()
{
    static benchpage::LimitPage page;
    return page;
}

class NoOutput : public PresentationOutput
{
public:
    void RenderScreen(Page*, bool) override {}
    std::unique_ptr<std::uint8_t[]> RenderVideoFrame(Page*, bool, int, int, bool, std::unique_ptr<std::uint8_t[]>) override { return nullptr; }
    void RenderVrFace(Page*, bool, int, int, std::uint8_t*, int, int, PresentationVrFaces&) override {}
};

void buildAutomaticAnimation(benchmark::State& state, bool all3d)
{
    benchpage::LimitPage& limit = limitPage();
    const std::vector<Page*> pages{limit.page};
    size_t steps = 0;
    for (auto _ : state)
    {
        auto presentation = Presentation::BuildPresentation(&limit.book, pages, all3d, true, 0, 1, 0, 3);
        steps = presentation->GetNavigations().size();
        presentation->Close();
        presentation->ClearMemory();
    }
    state.counters["elements"] = static_cast<double>(limit.page->PageElements.size());
    state.counters["branches"] = limit.branches;
    state.counters["steps"] = static_cast<double>(steps);
}

void BM_BuildAutomaticAnimation2d(benchmark::State& state)
{
    buildAutomaticAnimation(state, false);
}
BENCHMARK(BM_BuildAutomaticAnimation2d)->Unit(benchmark::kMillisecond);

void BM_BuildAutomaticAnimation3d(benchmark::State& state)
{
    buildAutomaticAnimation(state, true);
}
BENCHMARK(BM_BuildAutomaticAnimation3d)->Unit(benchmark::kMillisecond);

void BM_PlayAutomaticAnimation2d(benchmark::State& state)
{
    benchpage::LimitPage& limit = limitPage();
    NoOutput output;
    auto presentation = Presentation::BuildPresentation(&limit.book, {limit.page}, false, true, 0, 1, 0, 1);
    std::int64_t frames = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Presentation replay;
        replay.SetIsAutoNavigation(true);
        for (Navigation* step : presentation->GetNavigations())
            replay.AddNavigation(step);
        replay.SetOutput(&output);
        replay.SetSize(1920, 1080);
        state.ResumeTiming();
        replay.SetIsStopped(false);
        replay.SetIsStopped(true);
        frames = 0;
        while (!replay.IsEnded())
        {
            replay.TimeElapsed(16666);
            ++frames;
        }
    }
    state.counters["frames"] = static_cast<double>(frames);
    presentation->Close();
    presentation->ClearMemory();
}
BENCHMARK(BM_PlayAutomaticAnimation2d)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    return benchpage::RunBenchmarks(argc, argv, [] { limitPage(); });
}
