/*
 * Turns BGRA pictures into an ASF file. The constructor sets up the whole chain: swsContext_
 * converts into frame_, the encoder turns frame_ into packet_, and the muxer sends its bytes
 * through writeOut and seekTo to file_. Both frame methods end in sendAndWrite, which passes on
 * every packet the encoder has ready. Finalize drains the encoder, writes the trailer and closes
 * the output. The first failure stays in error_ and blocks further frames.
 */
#include "BaseEngine/Video/WmvSinkWriter.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int64_t kBitRate = 20000000;
// The muxer's output buffer: what it writes goes out in pieces of this size.
constexpr int kOutputBufferSize = 64 * 1024;
constexpr int kFramesPerSecond = 60;
constexpr int kKeyFrameInterval = 60;

std::string errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// FFmpeg writes its warnings (the encoder's "clipping ... dct coefficients"
// and the like) on the standard error; the program writes no diagnostics,
// so the libraries are silenced once, before their first use. Failures are
// still reported through every call's result.
void quietLibraries()
{
    static const bool quiet = [] {
        // The level is global to the process, so it applies to any other use of FFmpeg in the
        // program as well.
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
}

} // namespace

// A failed step records its error and returns, leaving later members null or -1; the destructor
// copes with any such partial state.
WmvSinkWriter::WmvSinkWriter(int descriptor, int width, int height)
    : width_(width), height_(height)
{
    quietLibraries();
    if (width <= 0 || height <= 0) {
        fail("invalid frame size", 0);
        return;
    }
    int result = avformat_alloc_output_context2(&formatContext_, nullptr, "asf", nullptr);
    if (result < 0 || formatContext_ == nullptr) {
        fail("ASF muxer unavailable", result);
        return;
    }
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMV2);
    if (codec == nullptr) {
        fail("wmv2 encoder unavailable", 0);
        return;
    }
    stream_ = avformat_new_stream(formatContext_, nullptr);
    codecContext_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (stream_ == nullptr || codecContext_ == nullptr || frame_ == nullptr || packet_ == nullptr) {
        fail("out of memory", AVERROR(ENOMEM));
        return;
    }
    codecContext_->width = width;
    codecContext_->height = height;
    codecContext_->pix_fmt = AV_PIX_FMT_YUV420P;
    // Times count in sixtieths of a second, so a pts of 90 is 1.5 s.
    codecContext_->time_base = AVRational{1, kFramesPerSecond};
    codecContext_->framerate = AVRational{kFramesPerSecond, 1};
    codecContext_->gop_size = kKeyFrameInterval;
    // Only the average rate: with a maximum rate and buffer of the same size
    // the encoder refuses to open.
    codecContext_->bit_rate = kBitRate;
    codecContext_->sample_aspect_ratio = AVRational{1, 1};
    // Such a container stores the codec headers once, apart from the packets. The encoder has to
    // know this before it is opened.
    if ((formatContext_->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        codecContext_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    result = avcodec_open2(codecContext_, codec, nullptr);
    if (result < 0) {
        fail("cannot open the wmv2 encoder", result);
        return;
    }
    // Copied after opening, because the encoder fills in some of its parameters, such as its extra
    // data, only then.
    result = avcodec_parameters_from_context(stream_->codecpar, codecContext_);
    if (result < 0) {
        fail("cannot set the stream parameters", result);
        return;
    }
    stream_->time_base = codecContext_->time_base;
    stream_->avg_frame_rate = codecContext_->framerate;
    stream_->r_frame_rate = codecContext_->framerate;
    stream_->sample_aspect_ratio = codecContext_->sample_aspect_ratio;

    frame_->format = AV_PIX_FMT_YUV420P;
    frame_->width = width;
    frame_->height = height;
    // Alignment 0 lets the library choose, so rows can be longer than the width; the conversion
    // therefore uses linesize.
    result = av_frame_get_buffer(frame_, 0);
    if (result < 0) {
        fail("cannot allocate a frame", result);
        return;
    }
    swsContext_ = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P,
                                 SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (swsContext_ == nullptr) {
        fail("cannot set up the colour conversion", 0);
        return;
    }

    // The duplicate has its own lifetime but shares the file position with the caller's
    // descriptor. It is closed in programs started by exec. A negative descriptor makes no system
    // call, so errno says nothing and EBADF is used.
    file_ = descriptor < 0 ? -1 : ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (file_ < 0) {
        fail("cannot create the file", AVERROR(descriptor < 0 ? EBADF : errno));
        return;
    }
    // Must come from av_malloc, since the library may free or replace this buffer itself.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kOutputBufferSize));
    output_ = buffer == nullptr ? nullptr
                                : avio_alloc_context(buffer, kOutputBufferSize, 1, this, nullptr, writeOut, seekTo);
    if (output_ == nullptr) {
        av_free(buffer);
        fail("out of memory", AVERROR(ENOMEM));
        return;
    }
    // The output is the writer's: the library neither opens nor closes it.
    formatContext_->pb = output_;
    formatContext_->flags |= AVFMT_FLAG_CUSTOM_IO;
    result = avformat_write_header(formatContext_, nullptr);
    if (result < 0) {
        fail("cannot write the file header", result);
        return;
    }
    // Set last: Finalize may write a trailer only after a header.
    headerWritten_ = true;
}

WmvSinkWriter::~WmvSinkWriter()
{
    sws_freeContext(swsContext_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codecContext_);
    if (formatContext_ != nullptr) {
        // Detached first, since closeOutput frees the output separately. stream_ belongs to the
        // format context and goes with it.
        formatContext_->pb = nullptr;
        avformat_free_context(formatContext_);
    }
    closeOutput();
}

int WmvSinkWriter::writeOut(void* writer, uint8_t* bytes, int size)
{
    const int file = static_cast<WmvSinkWriter*>(writer)->file_;
    int written = 0;
    // A write may take only part: if 40000 of 65536 bytes go out, the next round offers the other
    // 25536. An interrupted call is repeated, and a result of 0 becomes EIO so that the loop
    // cannot spin.
    while (written < size) {
        const ssize_t result = ::write(file, bytes + written, static_cast<size_t>(size - written));
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            return AVERROR(result < 0 ? errno : EIO);
        }
        written += static_cast<int>(result);
    }
    return size;
}

int64_t WmvSinkWriter::seekTo(void* writer, int64_t offset, int whence)
{
    const int file = static_cast<WmvSinkWriter*>(writer)->file_;
    // The muxer asks for the file size this way; the position must not move.
    if ((whence & AVSEEK_SIZE) != 0) {
        struct stat status;
        return ::fstat(file, &status) == 0 ? static_cast<int64_t>(status.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is a flag of the library that lseek does not know, so it is masked out.
    const off_t position = ::lseek(file, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(errno) : static_cast<int64_t>(position);
}

int WmvSinkWriter::closeOutput()
{
    if (output_ != nullptr) {
        // Freed through the context, because the buffer may no longer be the one allocated in the
        // constructor.
        av_freep(&output_->buffer);
        avio_context_free(&output_);
    }
    int result = 0;
    if (file_ >= 0) {
        result = ::close(file_) == 0 ? 0 : AVERROR(errno);
        // Cleared even when close fails, so that the destructor's second call does not close a
        // number that may by then belong to another file.
        file_ = -1;
    }
    return result;
}

bool WmvSinkWriter::fail(const std::string& what, int code)
{
    // Only the first failure is kept, as later ones tend to follow from it. A code of 0 adds no
    // library text. The result is false so that callers can return it directly.
    if (error_.empty()) {
        error_ = code < 0 ? what + ": " + errorText(code) : what;
    }
    return false;
}

bool WmvSinkWriter::WriteFrame(const unsigned char* bgraBuffer, bool bottomUp, int64_t pts, int64_t duration)
{
    if (IsFailed() || finalized_) {
        return fail("the file is no longer open for frames", 0);
    }
    if (bgraBuffer == nullptr) {
        return fail("no frame given", 0);
    }
    // The encoder may still hold a reference to the last picture; in that case the frame gets a
    // buffer of its own before it is overwritten.
    int result = av_frame_make_writable(frame_);
    if (result < 0) {
        return fail("cannot reuse the frame", result);
    }
    const int stride = width_ * 4;
    const uint8_t* source[1] = {bgraBuffer};
    int sourceStride[1] = {stride};
    // For 2 x 4 pixels the stride is 8, so a bottom-up picture is read from byte 24 with a stride
    // of -8.
    if (bottomUp) {
        // Start at the last row and walk backwards: the picture comes out top row first.
        source[0] = bgraBuffer + static_cast<size_t>(height_ - 1) * static_cast<size_t>(stride);
        sourceStride[0] = -stride;
    }
    if (sws_scale(swsContext_, source, sourceStride, 0, height_, frame_->data, frame_->linesize) != height_) {
        return fail("colour conversion failed", 0);
    }
    hasPicture_ = true;
    frame_->pts = pts;
    frame_->pkt_duration = duration;
    durations_[pts] = duration;
    return sendAndWrite(frame_);
}

bool WmvSinkWriter::WriteRepeatedFrame(int64_t pts, int64_t duration)
{
    if (IsFailed() || finalized_) {
        return fail("the file is no longer open for frames", 0);
    }
    if (!hasPicture_) {
        return fail("no frame to repeat", 0);
    }
    // frame_ still holds the converted picture, so only its times change.
    frame_->pts = pts;
    frame_->pkt_duration = duration;
    durations_[pts] = duration;
    return sendAndWrite(frame_);
}

bool WmvSinkWriter::sendAndWrite(const AVFrame* frame)
{
    int result = avcodec_send_frame(codecContext_, frame);
    if (result < 0) {
        return fail("the encoder refused a frame", result);
    }
    // One frame can yield no packet or several. EAGAIN means that the encoder wants more input,
    // EOF that it is drained after a null frame.
    for (;;) {
        result = avcodec_receive_packet(codecContext_, packet_);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return true;
        }
        if (result < 0) {
            return fail("encoding failed", result);
        }
        auto found = durations_.find(packet_->pts);
        if (found != durations_.end()) {
            if (packet_->duration <= 0) {
                packet_->duration = found->second;
            }
            // Drops this entry and all earlier ones, which keeps the map small: with 0, 1 and 2
            // stored, a packet for 1 leaves only 2.
            durations_.erase(durations_.begin(), std::next(found));
        }
        // Writing the header may have changed the stream's time base; in milliseconds, a pts of 90
        // becomes 1500. The lookup above needs the unscaled pts.
        av_packet_rescale_ts(packet_, codecContext_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        result = av_interleaved_write_frame(formatContext_, packet_);
        av_packet_unref(packet_);
        if (result < 0) {
            return fail("cannot write to the file", result);
        }
    }
}

bool WmvSinkWriter::Finalize()
{
    if (finalized_) {
        return !IsFailed();
    }
    finalized_ = true;
    if (!headerWritten_) {
        return fail("the file was never opened", 0);
    }
    if (!IsFailed()) {
        // The encoder holds frames back only while it is not drained: send the
        // end and take every packet that is left.
        sendAndWrite(nullptr);
    }
    // Written after an encoding failure too, as this call also frees the muxer's private data.
    int result = av_write_trailer(formatContext_);
    if (result < 0) {
        fail("cannot finish the file", result);
    }
    if (output_ != nullptr) {
        // The last buffered bytes go out here. The context remembers write errors, including those
        // that no earlier call returned.
        avio_flush(output_);
        if (output_->error < 0) {
            fail("cannot write to the file", output_->error);
        }
        formatContext_->pb = nullptr;
    }
    result = closeOutput();
    if (result < 0) {
        fail("cannot close the file", result);
    }
    return !IsFailed();
}
