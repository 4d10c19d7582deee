#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// Writes ".wmv" files: Windows Media Video 8 (wmv2) in an ASF container, 4:2:0,
// 20,000,000 bit/s, time base 1/60, a key frame every 60 frames. Frames are
// 32-bit pixels in the byte order blue, green, red, alpha. Every library
// result is checked: a failure is kept in GetError() and later calls do
// nothing, so the caller can report it once.
//
// The file is one that is already open: the muxer writes and seeks through a
// duplicate of the descriptor it is given, never opening a file by its name,
// so what is put at the file's name meanwhile is never written.
class WmvSinkWriter {
public:
    // descriptor: a file open for writing, at its start; it stays the
    // caller's (the writer closes only its duplicate). Check IsFailed()
    // afterwards.
    WmvSinkWriter(int descriptor, int width, int height);
    // Releases everything; a file that was not finalised is left as written.
    ~WmvSinkWriter();

    WmvSinkWriter(const WmvSinkWriter&) = delete;
    WmvSinkWriter& operator=(const WmvSinkWriter&) = delete;

    // Encodes one frame shown from time pts for duration, both in 1/60 s.
    // bottomUp: the buffer's first row is the bottom of the picture.
    bool WriteFrame(const unsigned char* bgraBuffer, bool bottomUp, int64_t pts, int64_t duration);
    // Encodes the picture of the frame written last again, shown from pts.
    bool WriteRepeatedFrame(int64_t pts, int64_t duration);

    // Drains the encoder, writes the index and trailer and closes the
    // writer's duplicate of the file.
    bool Finalize();

    bool IsFailed() const { return !error_.empty(); }
    const std::string& GetError() const { return error_; }

private:
    bool fail(const std::string& what, int code);
    bool sendAndWrite(const AVFrame* frame);
    // The muxer's output on file_: what it writes and where it seeks.
    static int writeOut(void* writer, uint8_t* bytes, int size);
    static int64_t seekTo(void* writer, int64_t offset, int whence);
    // Frees the output (its buffer too) and closes file_; the close's result.
    int closeOutput();

    int width_ = 0;
    int height_ = 0;
    // The writer's duplicate of the file, and the muxer's output on it.
    int file_ = -1;
    AVIOContext* output_ = nullptr;
    AVFormatContext* formatContext_ = nullptr;
    AVCodecContext* codecContext_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* swsContext_ = nullptr;
    bool headerWritten_ = false;
    bool finalized_ = false;
    // frame_ holds the picture of a frame written.
    bool hasPicture_ = false;
    // Frame durations by presentation time, for the packets the encoder returns.
    std::map<int64_t, int64_t> durations_;
    std::string error_;
};
