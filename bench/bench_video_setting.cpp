// How the VP9 setting was chosen: frames of the sample book's automatic 2D
// animation at 1920 x 1080 (as the video generation renders them) are encoded
// with each candidate setting in one run, side by side; each file is decoded
// and every frame compared with the frame that was handed to the encoder
// (after the conversion to 4:4:4 YUV, so the figure is the encoder's loss).
//
// Counters per setting: fps (frames per second of the writer alone, from its
// creation to the end of Finalize), speedup (against the setting used before,
// good quality at speed 0), psnr_mean_db, psnr_min_db (the worst frame) and
// kbytes_per_frame.
//
// Environment: ZAVU_BENCH_SETTING_FRAMES (default 90) frames are kept, after
// ZAVU_BENCH_SETTING_SKIP (default 150) so that a transition is among them;
// each kept frame takes 8 MB. Runs under Xvfb (it needs OpenGL).
#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>

#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/Presentation.h"
#include "BaseEngine/Video/VideoWriter.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/OutputWindows/HiddenRenderWindow.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "Platform/OpenGlContext.h"

#include "SampleSession.h"

#include <libyuv.h>
#include <unistd.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The cast comes first so that byte counts are worked out in size_t: one frame is 8,294,400 bytes,
// and some 300 of them would already be past the range of a 32-bit int.
constexpr std::size_t kFrameBytes = static_cast<std::size_t>(kWidth) * kHeight * 4;

// Unset, non-numeric, zero and negative values all give the fallback, since atoi returns 0 for
// text without a leading number. So the skip count cannot be set to 0, only to 1 or more.
int environmentNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

struct Frames
{
    // The frames lie back to back, so frame 2 starts at byte 16,588,800. The buffer is sized for
    // the requested count, so Count, not its size, tells how many frames are filled.
    std::vector<std::uint8_t> Argb;
    int Count = 0;
    std::string Error;
    // The editor's stand-in context and the sample book, freed before the
    // application object.
    std::unique_ptr<OpenGlContext> Editor;
    std::unique_ptr<Book> TheBook;
    // The index is not checked: callers keep it from 0 to Count - 1.
    const std::uint8_t* Frame(int i) const { return Argb.data() + kFrameBytes * static_cast<std::size_t>(i); }
};

// Renders the frames once, as the video generation does.
Frames& frames()
{
    // The lambda runs on the first call only. Later calls get the same object, so every setting
    // encodes identical frames and the rendering is paid for once.
    static Frames made = [] {
        Frames f;
        SampleSession sample = OpenSampleSession();
        // Both owners move before the error check, so whatever was opened lives in the returned
        // object on the failure path too.
        f.Editor = std::move(sample.Editor);
        f.TheBook = std::move(sample.TheBook);
        if (!sample.Error.empty()) {
            f.Error = sample.Error;
            return f;
        }
        Book* book = f.TheBook.get();
        std::vector<Page*> pages;
        for (const auto& page : book->GetPages())
            pages.push_back(page.get());
        auto presentation = Presentation::BuildPresentation(book, pages, false, true, 0, 5, 0, 3);
        auto* hidden = new HiddenRenderWindow(kWidth, kHeight);
        if (!hidden->Activate()) {
            hidden->Deactivate();
            f.Error = "the hidden render window did not open";
            return f;
        }
        InteractionEngine::SetIsVideoRendering(true, presentation.get(), hidden);
        presentation->SetVideo();
        presentation->SetSize(kWidth, kHeight);
        presentation->SetIsStopped(false);
        presentation->SetIsStopped(true);
        presentation->TimeElapsed(0);
        const int skip = environmentNumber("ZAVU_BENCH_SETTING_SKIP", 150);
        const int count = environmentNumber("ZAVU_BENCH_SETTING_FRAMES", 90);
        // With the defaults, 150 steps of 16,666 microseconds bring the animation to 2,499,900
        // microseconds. The 90 kept frames then run up to 3,983,174.
        for (int i = 0; i < skip && !presentation->IsEnded(); ++i)
            presentation->TimeElapsed(16666);
        f.Argb.resize(kFrameBytes * static_cast<std::size_t>(count));
        // The current buffer is copied before the time advances, so the frame left by the last
        // skipped step is the first one kept. An animation that ends early, or a null buffer,
        // leaves Count below the requested number.
        while (f.Count < count && !presentation->IsEnded() && presentation->GetLastBuffer()) {
            std::copy(presentation->GetLastBuffer(), presentation->GetLastBuffer() + kFrameBytes,
                      f.Argb.begin() + static_cast<std::ptrdiff_t>(kFrameBytes * f.Count));
            ++f.Count;
            presentation->TimeElapsed(16666);
        }
        hidden->Deactivate();
        // The engine was given a raw pointer to the presentation, which is destroyed when this
        // lambda returns, so the pointer is cleared here first.
        InteractionEngine::SetIsVideoRendering(false, nullptr, nullptr);
        presentation->Close();
        presentation->ClearMemory();
        return f;
    }();
    return made;
}

struct Quality
{
    double Mean = 0.0;
    // Infinity lets the first frame's PSNR replace it in std::min. It stays infinite if nothing
    // was decoded.
    double Min = std::numeric_limits<double>::infinity();
    int Decoded = 0;
};

// Decodes the file and compares each frame with the source frame's 4:4:4 planes.
Quality measure(const std::string& path, const Frames& source)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        throw std::runtime_error("cannot open " + path);
    vpx_codec_ctx_t decoder{};
    if (vpx_codec_dec_init(&decoder, vpx_codec_vp9_dx(), nullptr, 0) != VPX_CODEC_OK)
        throw std::runtime_error("cannot start the VP9 decoder");
    const std::size_t plane = static_cast<std::size_t>(kWidth) * kHeight;
    std::vector<std::uint8_t> reference(plane * 3);
    Quality quality;
    double sum = 0.0;
    // Takes every image the last decode call made available, which may be none. Images are matched
    // to source frames by order alone, with Decoded as the index of the next source frame.
    const auto compare = [&] {
        vpx_codec_iter_t iterator = nullptr;
        while (vpx_image_t* image = vpx_codec_get_frame(&decoder, &iterator)) {
            // Checked before Frame() is called, as the index would otherwise run past the kept
            // frames.
            if (quality.Decoded >= source.Count)
                throw std::runtime_error("more frames than were written");
            // One reference buffer is refilled for each image, so only a single frame's planes are
            // in memory beside the ARGB frames.
            libyuv::ARGBToI444(source.Frame(quality.Decoded), kWidth * 4, reference.data(), kWidth,
                               reference.data() + plane, kWidth, reference.data() + 2 * plane, kWidth, kWidth,
                               kHeight);
            double squaredError = 0.0;
            for (int p = 0; p < 3; ++p)
                for (int y = 0; y < kHeight; ++y) {
                    // The decoder's rows can be padded, so they are stepped by stride, while the
                    // reference rows are exactly kWidth bytes apart.
                    const std::uint8_t* row = image->planes[p] + static_cast<std::ptrdiff_t>(y) * image->stride[p];
                    const std::uint8_t* expected = reference.data() + p * plane + static_cast<std::size_t>(y) * kWidth;
                    for (int x = 0; x < kWidth; ++x) {
                        const double d = static_cast<double>(row[x]) - expected[x];
                        squaredError += d * d;
                    }
                }
            // In 4:4:4 all three planes are full size, so the divisor is 6,220,800 samples. A mean
            // squared error of 1 gives about 48.13 dB; identical frames would divide by zero and
            // are counted as 99 dB.
            const double mse = squaredError / (3.0 * static_cast<double>(plane));
            const double psnr = mse > 0 ? 10.0 * std::log10(255.0 * 255.0 / mse) : 99.0;
            sum += psnr;
            quality.Min = std::min(quality.Min, psnr);
            ++quality.Decoded;
        }
    };
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        if (vpx_codec_decode(&decoder, packet->data, static_cast<unsigned int>(packet->size), nullptr, 0) !=
            VPX_CODEC_OK)
            throw std::runtime_error("VP9 decoding failed");
        // Images stay valid only until the next decode call, so they are compared before another
        // packet is read.
        compare();
        av_packet_unref(packet);
    }
    // Null data is libvpx's flush call: it marks the end of the stream, and the compare after it
    // collects what is still held back.
    vpx_codec_decode(&decoder, nullptr, 0, nullptr, 0);
    compare();
    av_packet_free(&packet);
    vpx_codec_destroy(&decoder);
    avformat_close_input(&format);
    // This is the mean of the frames' PSNR values, not the PSNR of the pooled error, so each frame
    // weighs the same in decibels.
    quality.Mean = quality.Decoded ? sum / quality.Decoded : 0.0;
    return quality;
}

double secondsOf(const VideoWriter::Vp9Speed& speed, const Frames& source, const std::string& path)
{
    // The clock starts before the constructor so that the encoder's set-up counts, as does the
    // flushing in Finalize. The frames are already in memory, so no rendering is included.
    const auto start = std::chrono::steady_clock::now();
    auto* writer = new VideoWriter(path, kWidth, kHeight, false, false, speed);
    for (int i = 0; i < source.Count; ++i) {
        writer->AddArgbFrame(source.Frame(i), false);
        writer->WritePackets();
    }
    writer->Finalize(true);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Shared between the cases: the baseline case stores its time here and later ones divide by it. It
// is 0 until the baseline has run.
double& previousSeconds()
{
    static double seconds = 0.0;
    return seconds;
}

VideoWriter::Vp9Speed previousChoice()
{
    VideoWriter::Vp9Speed speed;
    speed.Deadline = 1000000; // good quality
    speed.CpuUsed = 0;
    return speed;
}

void settingCase(benchmark::State& state, VideoWriter::Vp9Speed speed, bool isPrevious)
{
    // The first case to run triggers the rendering here. Its time stays out of the figures because
    // only the time passed to SetIterationTime is reported.
    const Frames& source = frames();
    if (!source.Error.empty() || source.Count == 0) {
        state.SkipWithError(source.Error.empty() ? "no frames" : source.Error.c_str());
        return;
    }
    const std::string path = "/tmp/zavu_bench_setting_" + std::to_string(getpid()) + ".webm";
    double seconds = 0.0;
    for (auto _ : state) {
        seconds = secondsOf(speed, source, path);
        state.SetIterationTime(seconds);
    }
    // Stored before the counters are set, so the baseline reports a speedup of exactly 1.
    if (isPrevious)
        previousSeconds() = seconds;
    const Quality quality = measure(path, source);
    FILE* file = std::fopen(path.c_str(), "rb");
    long size = 0;
    if (file) {
        std::fseek(file, 0, SEEK_END);
        size = std::ftell(file);
        std::fclose(file);
    }
    std::remove(path.c_str());
    // Surplus frames already throw in measure, so a difference here means too few.
    if (quality.Decoded != source.Count)
        state.SkipWithError("frames missing from the file");
    state.counters["frames"] = source.Count;
    state.counters["fps"] = source.Count / seconds;
    // Left out when the baseline was not run, for example because a filter excluded it. A baseline
    // of 45 s against 9 s gives 5.
    if (previousSeconds() > 0.0)
        state.counters["speedup"] = previousSeconds() / seconds;
    state.counters["psnr_mean_db"] = quality.Mean;
    state.counters["psnr_min_db"] = quality.Min;
    // The size is that of the whole file, container included: 9,216,000 bytes for 90 frames is 100
    // KB a frame.
    state.counters["kbytes_per_frame"] = size / 1024.0 / source.Count;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const auto add = [](const std::string& name, VideoWriter::Vp9Speed speed, bool isPrevious) {
        // The setting is captured by value because the case runs later, in RunSpecifiedBenchmarks,
        // when the loop variables below are gone.
        benchmark::RegisterBenchmark(name.c_str(), [speed, isPrevious](benchmark::State& state) {
            settingCase(state, speed, isPrevious);
        })->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    // The setting used before comes first: the others are compared with it.
    add("good_cpu0_previous", previousChoice(), true);
    add("chosen", VideoWriter::Vp9Speed::Chosen(), false);
    for (int cpuUsed : {4, 5, 6, 7, 8}) {
        VideoWriter::Vp9Speed speed;
        speed.Deadline = 1; // realtime
        speed.CpuUsed = cpuUsed;
        add("realtime_cpu" + std::to_string(cpuUsed), speed, false);
    }
    for (int cpuUsed : {3, 5}) {
        VideoWriter::Vp9Speed speed;
        speed.Deadline = 1000000;
        speed.CpuUsed = cpuUsed;
        add("good_cpu" + std::to_string(cpuUsed), speed, false);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The object in frames() is static and would outlive the application object, so its owners are
    // released by hand. The book goes first, while the context its textures belong to still
    // exists.
    frames().TheBook.reset();
    frames().Editor.reset();
    return 0;
}
