// Video generation through the real wait window, against the encoder alone.
//
// The sample book's one-element page (a pie chart) is played as the automatic
// animation (1 s transitions, no stops) and written by a WaitWindow, exactly as the program
// does after the animation settings' Ok: its 30 ms timer, its ticks, the
// writer on its own thread, all driven by the program's main loop. The wall
// time from Show to the window's end gives the pipeline's frames per second.
// The same animation's first frames, rendered beforehand and kept in memory,
// are then encoded by a VideoWriter alone with the same settings: the
// encoder's frames per second. Every frame of the file is kept (about 240,
// 8 MB each) unless fewer are asked for.
//
// Cases: webm_1920x1080 (2D) and vr360_1920x1080 (3D, VR 360: faces of
// 960 x 540, twelve renders a frame). Counters: frames, fps (pipeline),
// encoder_fps, ratio (fps / encoder_fps).
//
// Environment: ZAVU_BENCH_WINDOW_PAGE (default 2, the pie chart page),
// ZAVU_BENCH_WINDOW_ALONE_FRAMES (default: every frame),
// ZAVU_BENCH_WINDOW_LOOP=spin (the main loop as it was before it waited for
// events: every pass takes the pending events and draws). Runs under Xvfb.
//
// Figures (Release, 8 cores shared with other work, Mesa llvmpipe, load 1.3
// to 2.3, eleven runs, ratio min / median / max):
//   webm_1920x1080   0.78 / 0.87 / 0.94   (pipeline 46-54 fps, encoder 51-64 fps)
//   vr360_1920x1080  0.77 / 0.90 / 1.00   (pipeline 89-123 fps, encoder 105-123 fps)
// The VR 360 case's camera stays where it is: after its first frame every
// frame is the one before again, which the pipeline does not draw but has
// the writer encode once more. Where the camera moves
// (ZAVU_BENCH_WINDOW_PAGE=0 or 3) VR 360 runs at 0.73-0.81 and WebM at
// 0.96-0.97. Before the unchanged frames were left out VR 360 made 0.71 to
// 0.78, and before the faces left out what they cannot see 0.21 (22 fps
// against 104). What is left is the encoder sharing the cores with the
// renderer, and the pipeline's encoder setting itself up in fresh memory
// while the encoder alone, running after it, reuses memory the process
// already holds: the ratio moves by about 0.1 from run to run.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/Presentation.h"
#include "BaseEngine/Video/VideoWriter.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/OutputWindows/HiddenRenderWindow.h"
#include "InterfaceEngine/OutputWindows/WaitWindow.h"
#include "InterfaceEngine/Shell/MainLoop.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "Platform/OpenGlContext.h"

#include "SampleSession.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

int environmentNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    const int value = text ? std::atoi(text) : -1;
    return value >= 0 ? value : fallback;
}

SampleSession& session()
{
    static SampleSession s = OpenSampleSession();
    return s;
}

std::unique_ptr<Presentation> build(bool vr)
{
    Book* book = session().TheBook.get();
    const int page = std::min<int>(environmentNumber("ZAVU_BENCH_WINDOW_PAGE", 2),
                                   static_cast<int>(book->GetPages().size()) - 1);
    auto presentation =
        Presentation::BuildPresentation(book, {book->GetPages()[static_cast<std::size_t>(page)].get()}, vr, true, 0, 1,
                                        0, 0);
    if (vr)
        presentation->SetVr();
    else
        presentation->SetVideo();
    return presentation;
}

// The first frames of the animation as the generation renders them.
std::vector<std::uint8_t> renderFrames(bool vr, int count, int* rendered)
{
    auto presentation = build(vr);
    auto* hidden = new HiddenRenderWindow(kWidth, vr ? kHeight / 2 : kHeight);
    std::vector<std::uint8_t> frames;
    *rendered = 0;
    if (!hidden->Activate()) {
        hidden->Deactivate();
        return frames;
    }
    InteractionEngine::SetIsVideoRendering(true, presentation.get(), hidden);
    presentation->SetSize(vr ? kWidth / 2 : kWidth, vr ? kHeight / 2 : kHeight);
    presentation->SetIsStopped(false);
    presentation->SetIsStopped(true);
    presentation->TimeElapsed(0);
    const std::size_t bytes = static_cast<std::size_t>(kWidth) * kHeight * 4;
    frames.resize(bytes * static_cast<std::size_t>(count));
    while (*rendered < count && !presentation->IsEnded()) {
        if ((!vr || presentation->IsVrFrameComplete()) && presentation->GetLastBuffer()) {
            std::copy(presentation->GetLastBuffer(), presentation->GetLastBuffer() + bytes,
                      frames.begin() + static_cast<std::ptrdiff_t>(bytes * static_cast<std::size_t>(*rendered)));
            ++*rendered;
        }
        presentation->TimeElapsed(16666);
    }
    hidden->Deactivate();
    InteractionEngine::SetIsVideoRendering(false, nullptr, nullptr);
    presentation->Close();
    presentation->ClearMemory();
    return frames;
}

double encodeAlone(const std::vector<std::uint8_t>& frames, int count, bool vr, const std::string& path)
{
    const std::size_t bytes = static_cast<std::size_t>(kWidth) * kHeight * 4;
    const auto start = std::chrono::steady_clock::now();
    auto* writer = new VideoWriter(path, kWidth, kHeight, false, vr);
    for (int i = 0; i < count; ++i) {
        writer->AddArgbFrame(frames.data() + bytes * static_cast<std::size_t>(i), false);
        writer->WritePackets();
    }
    writer->Finalize(true);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The program's main loop until the wait window has gone; with
// ZAVU_BENCH_WINDOW_LOOP=spin the loop that never waited, as it was before
// the main loop rested between events.
void runUntilDone()
{
    const char* loop = std::getenv("ZAVU_BENCH_WINDOW_LOOP");
    if (loop && std::string(loop) == "spin") {
        while (WaitWindow::GetCurrent()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            InteractionEngine::Render();
        }
        return;
    }
    MainLoop::Hooks hooks;
    hooks.DrawFrame = [] { InteractionEngine::Render(); };
    hooks.IsAtRest = [] { return InteractionEngine::IsFrameAtRest(); };
    hooks.IsQuitPosted = [] { return !WaitWindow::GetCurrent(); };
    MainLoop mainLoop(std::move(hooks), MainLoop::DisplayPeriod());
    mainLoop.Run();
}

void windowCase(benchmark::State& state, bool vr)
{
    if (!session().Error.empty()) {
        state.SkipWithError(session().Error.c_str());
        return;
    }
    const std::string path = "/tmp/zavu_bench_window_" + std::to_string(getpid()) + (vr ? "_vr" : "") + ".webm";
    std::string message;
    MessageBox::SetAnswerer([&message](QWidget*, const std::string& text, const std::string&, unsigned) {
        message = text;
        return static_cast<int>(MessageBox::ID_OK);
    });
    int frames = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        auto presentation = build(vr);
        const std::int64_t total = presentation->TotalMicroSeconds();
        frames = static_cast<int>((total + 16665) / 16666) + 1;
        QElapsedTimer timer;
        timer.start();
        auto* wait = new WaitWindow();
        if (vr)
            wait->SetSizes(kWidth, kHeight, kWidth, kHeight / 2, kWidth / 2, kHeight / 2);
        else
            wait->SetSizes(kWidth, kHeight, kWidth, kHeight, kWidth, kHeight);
        if (!wait->Show("Generating video file, please wait...", std::move(presentation), path, "", false)) {
            state.SkipWithError(message.c_str());
            return;
        }
        runUntilDone();
        seconds = timer.nsecsElapsed() / 1e9;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.SetIterationTime(seconds);
    }
    MessageBox::SetAnswerer(nullptr);
    if (message.find("successfully") == std::string::npos) {
        state.SkipWithError(("the generation did not finish: " + message).c_str());
        return;
    }
    int rendered = 0;
    const std::vector<std::uint8_t> kept =
        renderFrames(vr, environmentNumber("ZAVU_BENCH_WINDOW_ALONE_FRAMES", frames), &rendered);
    const double aloneSeconds = rendered ? encodeAlone(kept, rendered, vr, path) : 0.0;
    std::remove(path.c_str());
    state.counters["frames"] = frames;
    state.counters["fps"] = frames / seconds;
    if (aloneSeconds > 0.0) {
        state.counters["encoder_fps"] = rendered / aloneSeconds;
        state.counters["ratio"] = (frames / seconds) / (rendered / aloneSeconds);
    }
}
} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    for (bool vr : {false, true}) {
        benchmark::RegisterBenchmark(vr ? "vr360_1920x1080" : "webm_1920x1080",
                                     [vr](benchmark::State& state) { windowCase(state, vr); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    session().TheBook.reset();
    session().Editor.reset();
    return 0;
}
