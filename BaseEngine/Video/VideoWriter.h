#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "BaseEngine/Video/MkvWriter.h"
#include "BaseEngine/Video/WmvSinkWriter.h"
#include "Platform/FileReplacement.h"

struct vpx_codec_ctx;
struct vpx_image;
struct vpx_codec_iface;
struct vpx_codec_enc_cfg;

namespace mkvmuxer {
class Segment;
}

// Writes 32-bit frames (bytes blue, green, red, alpha) at 60 frames per
// second into a ".wmv" file (wmv2 in ASF) or a ".webm" file (VP9 profile 1,
// 4:4:4, in WebM).
//
// Row order of the frames given to AddArgbFrame: WebM frames top row first,
// WMV frames bottom row first; VR 360 frames in their own layout (top row
// first) for both kinds.
//
// The file is written to a temporary file beside it (Platform/FileReplacement)
// that takes its place only when Finalize has finished it, after the normal
// end or a stop: until then, and for good after any failure, a file the user
// had there keeps what it held, and no temporary file is left. The muxers
// write through the temporary file's descriptor, never opening a file by
// its name.
//
// Failures: every library call is checked. A file that cannot be created, or
// a failing write, encoder or muxer call, puts the writer in the failed state
// (IsFailed, GetError); AddArgbFrame then does nothing, and WritePackets and
// Finalize, which the generation calls from its frame steps and its Stop,
// throw std::runtime_error, so a broken or missing file is never reported as
// a finished one.
//
// Made with new; Finalize deletes the writer.
class VideoWriter {
public:
    // How hard the VP9 encoder works. The default, Vp9Speed::Chosen(), is
    // the realtime deadline at speed 7 on every core with tile columns and
    // row multithreading. Measured side by side on 1920 x 1080 frames of the
    // sample book's animation (bench/bench_video_setting.cpp): about 23 times
    // the frame rate of the earlier choice (good quality at speed 0), every
    // frame at 59.5 dB PSNR or more (mean 61.9 dB, 0.8 dB below the earlier
    // choice), files about twice as large (2.5 kB a frame of a diagram).
    struct Vp9Speed {
        // vpx_codec_encode's deadline in microseconds: 0 best quality,
        // 1 realtime, 1,000,000 good quality.
        unsigned long Deadline = 1;
        int CpuUsed = 7;
        // 0 uses every core of the machine.
        unsigned int Threads = 0;
        // log2 of the tile columns; the encoder clamps it to what the width allows.
        int TileColumnsLog2 = 6;
        bool RowMultithreading = true;

        // The settings used by default.
        static Vp9Speed Chosen();
        // The encoder's defaults with the best-quality deadline (slow at full HD).
        static Vp9Speed BestQuality();
    };

    // filename is UTF-8; an existing file of that name is replaced when
    // Finalize has finished the new one.
    VideoWriter(const std::string& filename, int32_t width, int32_t height, bool isWmv, bool isVr);
    VideoWriter(const std::string& filename, int32_t width, int32_t height, bool isWmv, bool isVr,
                const Vp9Speed& speed);
    // Releases what Finalize has not; the unfinished file is removed and an
    // existing one stays as it was.
    ~VideoWriter();

    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // Writes one frame of width × height pixels; the buffer stays the caller's.
    // A beginning-text frame lasts 600 frames (10 seconds), any other frame 1.
    void AddArgbFrame(const unsigned char* argbBuffer, bool isBeginningText);
    // Writes the picture of the frame written last once more, for 1 frame,
    // without converting it again. Fails when no frame was written before.
    void AddRepeatedFrame();

    // Moves every finished VP9 packet into the WebM segment (nothing to move
    // for WMV). Throws std::runtime_error when the writer has failed.
    void WritePackets();

    // Finishes the file, releases everything and deletes the writer: the
    // pointer must not be used afterwards. flush true drains the encoder
    // first (the normal end); flush false (the user stopped) leaves out the
    // frames still inside the encoder, and the file holds what was written
    // so far. Either way it throws std::runtime_error, after the writer is
    // gone, when the file could not be written completely or put in place:
    // a file that could not be finished replaces nothing. A WebM file needs
    // one frame at least: a stop before any came out of the encoder drains
    // it all the same, and a WebM writer that was given no frame at all
    // makes no file (and throws).
    void Finalize(bool flush);

    // The VP9 encoder interface, fetched once.
    static const vpx_codec_iface* GetCodecInterface();

    bool IsFailed() const { return !error_.empty(); }
    const std::string& GetError() const { return error_; }

    // Test seam: while set, called with the name of the file being written
    // once the writer has made it, before the muxer starts on it.
    static std::function<void(const std::string& temporaryName)> FileMadeForTesting;

private:
    // The muxer on the file open on descriptor.
    void openWmv(int descriptor);
    void openWebm(int descriptor, const Vp9Speed& speed);
    void addFrameWmv(const unsigned char* argbBuffer, int32_t duration);
    void addFrameWebm(const unsigned char* argbBuffer, int32_t duration);
    // Returns the number of frames moved into the segment.
    int writePacketsWebm();
    bool finalizeWebm(bool flush);
    void fail(const std::string& what);

    struct CodecContextDeleter {
        void operator()(vpx_codec_ctx* context) const;
    };
    struct ImageDeleter {
        void operator()(vpx_image* image) const;
    };

    // The temporary file the muxer writes, until it is put in place. First,
    // so that it goes last: the muxers have closed their duplicates of it
    // when it is removed.
    std::unique_ptr<FileReplacement> replacement_;
    std::unique_ptr<vpx_codec_ctx, CodecContextDeleter> vpxCodecContext_;
    std::unique_ptr<vpx_image, ImageDeleter> vpxImage_;
    static const vpx_codec_iface* vpxCodecInterface_;
    std::unique_ptr<vpx_codec_enc_cfg> vpxCodecEncCfg_;
    std::unique_ptr<MkvWriter> mkvWriter_;
    std::unique_ptr<mkvmuxer::Segment> mkvSegment_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    uint64_t videoTrack_ = 0;
    // Frames written so far in 1/60 s (the beginning text counts 600).
    int32_t frameNumber_ = 0;
    // End of the last frame moved into the file, in 1/60 s: the file's duration.
    int64_t writtenEnd_ = 0;
    std::unique_ptr<uint8_t[]> bufferI444_;
    bool isWmv_ = false;
    bool isVr_ = false;
    unsigned long deadline_ = 1;
    std::unique_ptr<WmvSinkWriter> sinkWriter_;
    std::string error_;
};
