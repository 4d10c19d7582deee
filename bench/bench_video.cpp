// Speed and quality of the video writer at full HD.
//
// Every case encodes the same natural-looking 1920x1080 frames into a WebM
// file through VideoWriter (conversion, encoding, muxing, draining), then
// decodes the file with libvpx's VP9 decoder and compares the decoded 4:4:4
// planes with the frames as they were handed to the encoder (after the
// ARGB-to-I444 conversion), so the PSNR measures the encoder's loss only.
// Counters: fps (frames per second of wall time from the writer's creation
// to the end of Finalize), steady_fps (frames per second once the encoder's
// look-ahead is full: the rate of a long video), psnr_db (over all planes
// and frames) and kbytes_per_frame.
//
// The frame count can be changed with the environment variable
// ZAVU_BENCH_VIDEO_FRAMES (default 120, two seconds of video): the
// best-quality case needs most of a second per frame on 8 cores. ZAVU_BENCH_VIDEO_SWEEP=1 adds every
// speed of the good-quality and realtime deadlines, which is how the
// writer's settings were chosen.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <libyuv.h>
#include <unistd.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>
#include <vpx/vpx_encoder.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "BaseEngine/Video/VideoWriter.h"
#include "BaseEngine/VideoTestFrames.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr size_t kSteadyFrom = 30;

int frameCount()
{
    const char* text = std::getenv("ZAVU_BENCH_VIDEO_FRAMES");
    const int count = text != nullptr ? std::atoi(text) : 0;
    return count > 0 ? count : 120;
}

struct Source {
    std::vector<videotest::Frame> Frames;
    std::vector<std::vector<uint8_t>> I444; // Y, U, V planes of each frame
};

const Source& source()
{
    static Source source = [] {
        Source s;
        const size_t plane = static_cast<size_t>(kWidth) * kHeight;
        for (int i = 0; i < frameCount(); ++i) {
            s.Frames.push_back(videotest::NaturalFrame(kWidth, kHeight, i));
            std::vector<uint8_t> yuv(plane * 3);
            libyuv::ARGBToI444(s.Frames.back().data(), kWidth * 4, yuv.data(), kWidth, yuv.data() + plane, kWidth,
                               yuv.data() + 2 * plane, kWidth, kWidth, kHeight);
            s.I444.push_back(std::move(yuv));
        }
        return s;
    }();
    return source;
}

std::string tempPath(const char* name)
{
    return "/tmp/zavu_bench_video_" + std::to_string(getpid()) + "_" + name;
}

// Decodes every frame of the WebM file and returns the PSNR against the source planes.
double measurePsnr(const std::string& path, const Source& src, int* decodedFrames)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        throw std::runtime_error("cannot open " + path);
    }
    vpx_codec_ctx_t decoder{};
    if (vpx_codec_dec_init(&decoder, vpx_codec_vp9_dx(), nullptr, 0) != VPX_CODEC_OK) {
        throw std::runtime_error("cannot start the VP9 decoder");
    }
    AVPacket* packet = av_packet_alloc();
    double squaredError = 0;
    double samples = 0;
    int index = 0;
    auto compare = [&] {
        vpx_codec_iter_t iterator = nullptr;
        while (vpx_image_t* image = vpx_codec_get_frame(&decoder, &iterator)) {
            if (image->fmt != VPX_IMG_FMT_I444 || static_cast<int>(image->d_w) != kWidth ||
                static_cast<int>(image->d_h) != kHeight || index >= static_cast<int>(src.I444.size())) {
                throw std::runtime_error("unexpected decoded frame");
            }
            const size_t plane = static_cast<size_t>(kWidth) * kHeight;
            for (int p = 0; p < 3; ++p) {
                const uint8_t* reference = src.I444[index].data() + p * plane;
                for (int y = 0; y < kHeight; ++y) {
                    const uint8_t* row = image->planes[p] + static_cast<ptrdiff_t>(y) * image->stride[p];
                    for (int x = 0; x < kWidth; ++x) {
                        const double d = static_cast<double>(row[x]) - reference[y * kWidth + x];
                        squaredError += d * d;
                    }
                }
                samples += static_cast<double>(plane);
            }
            ++index;
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (vpx_codec_decode(&decoder, packet->data, static_cast<unsigned int>(packet->size), nullptr, 0) !=
            VPX_CODEC_OK) {
            throw std::runtime_error("VP9 decoding failed");
        }
        compare();
        av_packet_unref(packet);
    }
    vpx_codec_decode(&decoder, nullptr, 0, nullptr, 0);
    compare();
    av_packet_free(&packet);
    vpx_codec_destroy(&decoder);
    avformat_close_input(&format);
    *decodedFrames = index;
    const double mse = squaredError / samples;
    return mse > 0 ? 10.0 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

// Writes every source frame into a file of the kind and times it, from the
// writer's creation to the end of Finalize. Returns the file's path.
std::string encode(benchmark::State& state, bool isWmv, const VideoWriter::Vp9Speed& speed, double* seconds)
{
    const Source& src = source();
    const std::string path = tempPath(isWmv ? "case.wmv" : "case.webm");
    const size_t frames = src.Frames.size();
    // Once the encoder's look-ahead (25 frames) is full, every call
    // encodes one frame: the rate of a long video, without the set-up and
    // the first key frame.
    const size_t steadyFrom = std::min<size_t>(kSteadyFrom, frames / 2);
    double steadySeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto steadyStart = start;
        auto* writer = new VideoWriter(path, kWidth, kHeight, isWmv, false, speed);
        for (size_t i = 0; i < frames; ++i) {
            if (i == steadyFrom) {
                steadyStart = std::chrono::steady_clock::now();
            }
            writer->AddArgbFrame(src.Frames[i].data(), false);
            writer->WritePackets();
        }
        const auto end = std::chrono::steady_clock::now();
        writer->Finalize(true);
        *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        steadySeconds = std::chrono::duration<double>(end - steadyStart).count();
        state.SetIterationTime(*seconds);
    }
    state.counters["fps"] = frames / *seconds;
    state.counters["steady_fps"] = (frames - steadyFrom) / steadySeconds;
    return path;
}

void encodeWebm(benchmark::State& state, const VideoWriter::Vp9Speed& speed)
{
    const Source& src = source();
    double seconds = 0;
    const std::string path = encode(state, false, speed, &seconds);
    int decoded = 0;
    const double psnr = measurePsnr(path, src, &decoded);
    if (decoded != static_cast<int>(src.Frames.size())) {
        state.SkipWithError("frames missing from the file");
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    long size = 0;
    if (file != nullptr) {
        std::fseek(file, 0, SEEK_END);
        size = std::ftell(file);
        std::fclose(file);
    }
    std::remove(path.c_str());
    state.counters["psnr_db"] = psnr;
    state.counters["kbytes_per_frame"] = size / 1024.0 / src.Frames.size();
}

void encodeWmv(benchmark::State& state)
{
    double seconds = 0;
    std::remove(encode(state, true, VideoWriter::Vp9Speed::Chosen(), &seconds).c_str());
}

VideoWriter::Vp9Speed variant(unsigned long deadline, int cpuUsed, unsigned int threads, int tiles, bool rowMt)
{
    VideoWriter::Vp9Speed speed;
    speed.Deadline = deadline;
    speed.CpuUsed = cpuUsed;
    speed.Threads = threads;
    speed.TileColumnsLog2 = tiles;
    speed.RowMultithreading = rowMt;
    return speed;
}

void registerCase(const std::string& name, const VideoWriter::Vp9Speed& speed)
{
    benchmark::RegisterBenchmark(name.c_str(), [speed](benchmark::State& state) { encodeWebm(state, speed); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void registerAll()
{
    registerCase("webm/specified_best_quality", VideoWriter::Vp9Speed::BestQuality());
    registerCase("webm/chosen_good_cpu0_all_threads_rowmt", VideoWriter::Vp9Speed::Chosen());
    // The next faster settings, which lose more than half a decibel.
    registerCase("webm/good_cpu1_all_threads_rowmt", variant(VPX_DL_GOOD_QUALITY, 1, 0, 6, true));
    registerCase("webm/realtime_cpu3_all_threads_rowmt", variant(VPX_DL_REALTIME, 3, 0, 6, true));
    registerCase("webm/realtime_cpu8_all_threads_rowmt", variant(VPX_DL_REALTIME, 8, 0, 6, true));
    if (std::getenv("ZAVU_BENCH_VIDEO_SWEEP") != nullptr) {
        // Every speed of both fast deadlines, with and without row multithreading.
        for (unsigned long deadline : {VPX_DL_GOOD_QUALITY, VPX_DL_REALTIME}) {
            for (int cpu = 0; cpu <= 8; ++cpu) {
                for (bool rowMt : {true, false}) {
                    registerCase(std::string("sweep/") + (deadline == VPX_DL_REALTIME ? "realtime" : "good") +
                                     "_cpu" + std::to_string(cpu) + (rowMt ? "_rowmt" : "_no_rowmt"),
                                 variant(deadline, cpu, 0, 6, rowMt));
                }
            }
        }
        registerCase("sweep/best_all_threads_rowmt", variant(VPX_DL_BEST_QUALITY, 8, 0, 6, true));
        for (int tiles : {0, 1}) {
            registerCase("sweep/realtime_cpu3_rowmt_tiles" + std::to_string(1 << tiles),
                         variant(VPX_DL_REALTIME, 3, 0, tiles, true));
        }
        registerCase("sweep/good_cpu2_1_thread_1_tile", variant(VPX_DL_GOOD_QUALITY, 2, 1, 0, false));
        registerCase("sweep/realtime_cpu3_1_thread_1_tile", variant(VPX_DL_REALTIME, 3, 1, 0, false));
        registerCase("sweep/realtime_cpu8_1_thread_1_tile", variant(VPX_DL_REALTIME, 8, 1, 0, false));
    }
    benchmark::RegisterBenchmark("wmv/wmv2", encodeWmv)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
