// The editor's mouse on the page at the document limits (1000 elements,
// 5000 branches; bench/LimitPage.h), zoom 1, the engine's view 1920 by 1080:
//  - Hover: one mouse move with the button up over the page (handles,
//    every branch and every element tested, cursor computed).
//  - Drag100: one move with the button held while 100 selected elements
//    (a block of 10 by 10 grid cells) follow the mouse, their connections
//    re-routed. The frame that shows it is bench_render's "large page,
//    zoom 1"; a drag step plus that frame must stay under 50 ms (20 fps).
//
// Measured here (8 cores, heavily loaded by other builds; Release build):
//   Hover     ~0.08-0.09 ms (each branch's exact test only near its box)
//   Drag100   ~2.3-3.2 ms  (each touched connection routed once per step;
//             routing every moved element on its own took ~45-50 ms)
// With bench_render's ~22 ms frame of the large page at zoom 1 a drag step
// and its frame take ~25 ms (about 40 fps).
#include "LimitPage.h"

#include "InteractionEngine/InteractionEngine.h"
#include "InteractionEngine/InterfaceHooks.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"

namespace
{
constexpr double kViewWidth = 1920.0;
constexpr double kViewHeight = 1080.0;

// The engine on a fresh limit page, the view at the page's origin.
void startEngine()
{
    MessageBox::SetAnswerer([](QWidget*, const std::string&, const std::string&, unsigned) {
        return static_cast<int>(MessageBox::ID_OK);
    });
    InteractionEngine::Initialize(kViewWidth, kViewHeight);
    benchpage::LimitPage limit;
    InteractionEngine::SetBook(std::move(limit.ownedBook));
    InteractionEngine::ChangeOrigin(0.0, 0.0);
}

InputState withButton(bool left, bool control = false)
{
    InputState state;
    state.IsLeftMouseButtonPressed = left;
    state.IsControlKeyPressed = control;
    return state;
}

void BM_Hover(benchmark::State& state)
{
    startEngine();
    double x = 300.0;
    for (auto _ : state)
    {
        // Back and forth over elements and the branches between them.
        x = x > 1500.0 ? 300.0 : x + 7.0;
        InteractionEngine::OnMouseMove(x, 540.0, withButton(false));
    }
    InteractionEngine::ClearMemory();
}
BENCHMARK(BM_Hover)->Unit(benchmark::kMicrosecond);

void BM_Drag100(benchmark::State& state)
{
    startEngine();
    Page* page = InteractionEngine::GetPage();
    // The 10 by 10 block of grid cells at the bottom left.
    int selected = 0;
    PageElement* grip = nullptr;
    for (const auto& element : page->PageElements)
        if (element->TheElement && !element->TheElement->IsFolder() && element->GetX() < 10 * benchpage::kSpacingX &&
            element->GetY() < 10 * benchpage::kSpacingY && selected < 100)
        {
            element->SetIsSelected(true);
            ++selected;
            grip = element.get();
        }
    if (selected != 100 || !grip)
    {
        state.SkipWithError("no block of 100 elements");
        return;
    }
    // Ctrl+press on one of them keeps the block selected and starts the move.
    const auto [gx, gy] = InteractionEngine::PageToView(grip->GetX() + 20.0, grip->GetY() + 20.0);
    InteractionEngine::OnMouseMove(gx, gy, withButton(false, true));
    InteractionEngine::OnLeftMouseDown(gx, gy, withButton(false, true));
    double dx = 3.0;
    double x = gx;
    for (auto _ : state)
    {
        dx = -dx;
        x += dx;
        InteractionEngine::OnMouseMove(x, gy, withButton(true, true));
    }
    state.counters["selected"] = selected;
    InteractionEngine::OnLeftMouseUp(x, gy, withButton(false, true));
    InteractionEngine::ClearMemory();
}
BENCHMARK(BM_Drag100)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    return benchpage::RunBenchmarks(argc, argv, [] {});
}
