// Speed of the whole video pipeline against the encoder alone.
//
// The sample book's automatic animation (5 s transitions, 3 s stops, the
// settings dialog's defaults), built by Presentation::BuildPresentation, is
// played as the video generation plays it: the presentation advances by
// 16,666 microseconds, renders the frame into the hidden render window and
// reads it back; the frame is converted, encoded and muxed by the video
// writer (its default settings). The same frames, kept in memory, are then
// encoded alone into a second file with the same settings, each copied
// (untimed) into one buffer first so that the encoder, as in the pipeline,
// gets a frame that was just written.
//
// Cases:
//   webm_2d_1920x1080: the 2D animation as a 1920 x 1080 WebM file;
//   vr360_3d_1920x1080: the 3D animation as a 1920 x 1080 VR 360 WebM file
//     (faces of 960 x 540 in a window of 1920 x 540, twelve renders and
//     read-backs and two resamplings a frame);
//   breakdown_2d/3d_1920x1080: one frame's drawing alone and the read-back
//     call (drawing included);
//   vr_resample_eye_960x540: one eye's band from six faces.
// Counters: fps (pipeline: frames per second of render, read-back,
// conversion, encoding and muxing), encoder_fps (the same frames encoded
// alone), ratio (fps / encoder_fps), pipeline_encode_fps (the writer's share
// of the pipeline), render_fps and render_ms (the presentation's advance
// with rendering and read-back, per frame).
//
// Environment: ZAVU_BENCH_PIPELINE_FRAMES (default 120; 30 for VR) frames
// are timed after ZAVU_BENCH_PIPELINE_SKIP (default 150: the end of the
// first stop and the following transition are in the timed part) untimed
// ones. Each kept frame takes 8 MB. Runs under Xvfb (it needs OpenGL).
#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>

#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "BaseEngine/Navigation.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/Presentation.h"
#include "BaseEngine/Video/VideoWriter.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/OutputWindows/HiddenRenderWindow.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "Platform/OpenGlContext.h"

#include "SampleSession.h"
#include "RenderEngine/RenderEngine.h"
#include "RenderEngine/Vr360Resampler.h"

#include <GL/glew.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kFrameMicroseconds = 16666;

int environmentNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

SampleSession& session()
{
    static SampleSession s = OpenSampleSession();
    return s;
}

// The video size of every case.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

bool sessionReady(benchmark::State& state)
{
    if (session().Error.empty())
        return true;
    state.SkipWithError(session().Error.c_str());
    return false;
}

std::string tempPath(const char* name)
{
    return "/tmp/zavu_bench_pipeline_" + std::to_string(getpid()) + "_" + name + ".webm";
}

struct PipelineResult
{
    double RenderSeconds = 0.0;
    double EncodeSeconds = 0.0;
    int Frames = 0;
    // The written frames, copied into room made before the timed part, so
    // that keeping them does not change how the pipeline's buffers are reused.
    std::vector<std::uint8_t> Kept;
    std::string Error;
};

// Plays the animation as the video generation does, timing the renders and
// the writer separately; the written frames are kept for the encoder alone.
PipelineResult runPipeline(bool vr, int width, int height, int skip, int frames)
{
    PipelineResult result;
    SampleSession& s = session();
    std::vector<Page*> pages;
    for (const auto& page : s.TheBook->GetPages())
        pages.push_back(page.get());
    std::unique_ptr<Presentation> presentation =
        Presentation::BuildPresentation(s.TheBook.get(), pages, vr, true, 0, 5, 0, 3);

    // The sizes of the video generation: a VR video of w x h renders faces of
    // w/2 x h/2 in a window of w x h/2.
    auto* hidden = new HiddenRenderWindow(width, vr ? height / 2 : height);
    if (!hidden->Activate()) {
        hidden->Deactivate();
        result.Error = "the hidden render window did not open";
        return result;
    }
    InteractionEngine::SetIsVideoRendering(true, presentation.get(), hidden);
    if (vr)
        presentation->SetVr();
    else
        presentation->SetVideo();
    presentation->SetSize(vr ? width / 2 : width, vr ? height / 2 : height);
    presentation->SetIsStopped(false);
    presentation->SetIsStopped(true);
    presentation->TimeElapsed(0);
    const auto isComplete = [&] { return !vr || presentation->IsVrFrameComplete(); };

    for (int skipped = 0; skipped < skip && !presentation->IsEnded();) {
        if (isComplete())
            ++skipped;
        presentation->TimeElapsed(kFrameMicroseconds);
    }

    const std::string path = tempPath(vr ? "vr" : "plain");
    const std::size_t frameBytes = static_cast<std::size_t>(width) * height * 4;
    result.Kept.assign(frameBytes * static_cast<std::size_t>(frames), 0);
    auto start = Clock::now();
    auto* writer = new VideoWriter(path, width, height, false, vr);
    result.EncodeSeconds += secondsSince(start);
    while (result.Frames < frames && !presentation->IsEnded()) {
        if (isComplete() && presentation->GetLastBuffer()) {
            start = Clock::now();
            writer->AddArgbFrame(presentation->GetLastBuffer(), false);
            writer->WritePackets();
            result.EncodeSeconds += secondsSince(start);
            std::copy(presentation->GetLastBuffer(), presentation->GetLastBuffer() + frameBytes,
                      result.Kept.begin() + static_cast<std::ptrdiff_t>(frameBytes * result.Frames));
            ++result.Frames;
        }
        start = Clock::now();
        presentation->TimeElapsed(kFrameMicroseconds);
        result.RenderSeconds += secondsSince(start);
    }
    start = Clock::now();
    try {
        writer->Finalize(true);
    }
    catch (const std::exception& error) {
        result.Error = error.what();
    }
    result.EncodeSeconds += secondsSince(start);
    std::remove(path.c_str());

    hidden->Deactivate();
    InteractionEngine::SetIsVideoRendering(false, nullptr, nullptr);
    presentation->Close();
    presentation->ClearMemory();
    return result;
}

// The kept frames encoded alone, with the same settings: seconds. Each frame
// is first copied (untimed) into one buffer, so that, as in the pipeline,
// the encoder gets a frame that was just written.
double encodeAlone(const std::vector<std::uint8_t>& frames, int count, int width, int height, bool vr)
{
    const std::string path = tempPath(vr ? "vr_alone" : "plain_alone");
    const std::size_t frameBytes = static_cast<std::size_t>(width) * height * 4;
    std::vector<std::uint8_t> staging(frameBytes);
    auto start = Clock::now();
    auto* writer = new VideoWriter(path, width, height, false, vr);
    double seconds = secondsSince(start);
    for (int i = 0; i < count; ++i) {
        const auto first = frames.begin() + static_cast<std::ptrdiff_t>(frameBytes * static_cast<std::size_t>(i));
        std::copy(first, first + static_cast<std::ptrdiff_t>(frameBytes), staging.begin());
        start = Clock::now();
        writer->AddArgbFrame(staging.data(), false);
        writer->WritePackets();
        seconds += secondsSince(start);
    }
    start = Clock::now();
    writer->Finalize(true);
    seconds += secondsSince(start);
    std::remove(path.c_str());
    return seconds;
}

void pipelineCase(benchmark::State& state, bool vr)
{
    if (!sessionReady(state))
        return;
    const int frames = environmentNumber("ZAVU_BENCH_PIPELINE_FRAMES", vr ? 30 : 120);
    const int skip = environmentNumber("ZAVU_BENCH_PIPELINE_SKIP", 150);
    for (auto _ : state) {
        PipelineResult pipeline = runPipeline(vr, kWidth, kHeight, skip, frames);
        if (!pipeline.Error.empty() || pipeline.Frames == 0) {
            state.SkipWithError(pipeline.Error.empty() ? "no frame was written" : pipeline.Error.c_str());
            return;
        }
        const double pipelineSeconds = pipeline.RenderSeconds + pipeline.EncodeSeconds;
        const double aloneSeconds = encodeAlone(pipeline.Kept, pipeline.Frames, kWidth, kHeight, vr);
        state.SetIterationTime(pipelineSeconds);
        state.counters["frames"] = pipeline.Frames;
        state.counters["fps"] = pipeline.Frames / pipelineSeconds;
        state.counters["encoder_fps"] = pipeline.Frames / aloneSeconds;
        state.counters["ratio"] = aloneSeconds / pipelineSeconds;
        state.counters["render_fps"] = pipeline.Frames / pipeline.RenderSeconds;
        state.counters["render_ms"] = 1000.0 * pipeline.RenderSeconds / pipeline.Frames;
        state.counters["pipeline_encode_fps"] = pipeline.Frames / pipeline.EncodeSeconds;
    }
}

// Where a frame's time goes: drawing (finished with glFinish), the whole
// read-back call (drawing included), and one buffer allocation, per frame.
void breakdownCase(benchmark::State& state, bool is2d)
{
    if (!sessionReady(state))
        return;
    SampleSession& s = session();
    std::vector<Page*> pages;
    for (const auto& page : s.TheBook->GetPages())
        pages.push_back(page.get());
    std::unique_ptr<Presentation> presentation =
        Presentation::BuildPresentation(s.TheBook.get(), pages, !is2d, true, 0, 5, 0, 3);
    auto* hidden = new HiddenRenderWindow(kWidth, kHeight);
    if (!hidden->Activate() || presentation->GetNavigations().empty()) {
        hidden->Deactivate();
        state.SkipWithError("no window or no step");
        return;
    }
    InteractionEngine::SetIsVideoRendering(true, presentation.get(), hidden);
    presentation->SetVideo();
    presentation->SetSize(kWidth, kHeight);
    presentation->SetIsStopped(false);
    presentation->SetIsStopped(true);
    presentation->TimeElapsed(0);
    // Into the first transition: the camera and flip of the frames below.
    for (int i = 0; i < 200; ++i)
        presentation->TimeElapsed(kFrameMicroseconds);
    Page* page = presentation->GetNavigations().front()->GetPageElements().front()->GetPage();
    const int frames = 20;
    double drawSeconds = 0.0, readBackSeconds = 0.0, allocateSeconds = 0.0;
    for (auto _ : state) {
        for (int i = 0; i < frames; ++i) {
            auto start = Clock::now();
            RenderEngine::RenderPagePresentation(page, is2d, false, -1, -1);
            glFinish();
            drawSeconds += secondsSince(start);
            start = Clock::now();
            auto frame = RenderEngine::RenderPagePresentationPixelBuffer(page, is2d, kWidth, kHeight, false);
            readBackSeconds += secondsSince(start);
            start = Clock::now();
            std::unique_ptr<std::uint8_t[]> fresh(new std::uint8_t[static_cast<std::size_t>(kWidth) * kHeight * 4]);
            fresh[0] = frame ? frame[0] : 0;
            fresh[static_cast<std::size_t>(kWidth) * kHeight * 4 - 1] = 1;
            for (std::size_t k = 0; k < static_cast<std::size_t>(kWidth) * kHeight * 4; k += 4096)
                fresh[k] = 1;
            allocateSeconds += secondsSince(start);
        }
        state.SetIterationTime(readBackSeconds);
    }
    state.counters["draw_ms"] = 1000.0 * drawSeconds / frames;
    state.counters["readback_call_ms"] = 1000.0 * readBackSeconds / frames;
    state.counters["allocate_ms"] = 1000.0 * allocateSeconds / frames;
    hidden->Deactivate();
    InteractionEngine::SetIsVideoRendering(false, nullptr, nullptr);
    presentation->Close();
    presentation->ClearMemory();
}
// The VR resampling of one eye's band from six faces of 960 x 540 (a
// 1920 x 1080 VR video), per eye.
void resampleCase(benchmark::State& state)
{
    constexpr int kFaceWidth = 960;
    constexpr int kFaceHeight = 540;
    std::vector<std::vector<std::uint8_t>> faces(6, std::vector<std::uint8_t>(kFaceWidth * kFaceHeight * 4, 128));
    std::array<const std::uint8_t*, 6> pointers{};
    for (int f = 0; f < 6; ++f)
        pointers[f] = faces[f].data();
    std::vector<std::uint8_t> frame(Vr360Resampler::FrameBytes(kFaceWidth, kFaceHeight));
    int eye = 0;
    for (auto _ : state) {
        Vr360Resampler::FillEyeBand(pointers, kFaceWidth, kFaceHeight, eye, frame.data(), frame.size());
        eye = 1 - eye;
        benchmark::DoNotOptimize(frame.data());
    }
}
} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // One run each: a run takes seconds and keeps its frames in memory.
    const auto registerOnce = [](const char* name, void (*run)(benchmark::State&, bool), bool flag) {
        benchmark::RegisterBenchmark(name, [run, flag](benchmark::State& state) { run(state, flag); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    };
    registerOnce("webm_2d_1920x1080", pipelineCase, false);
    registerOnce("vr360_3d_1920x1080", pipelineCase, true);
    registerOnce("breakdown_2d_1920x1080", breakdownCase, true);
    registerOnce("breakdown_3d_1920x1080", breakdownCase, false);
    benchmark::RegisterBenchmark("vr_resample_eye_960x540", resampleCase)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The book's textures go while their context is still current.
    session().TheBook.reset();
    session().Editor.reset();
    return 0;
}
