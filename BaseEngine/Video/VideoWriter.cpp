#include "BaseEngine/Video/VideoWriter.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include <libyuv.h>
#include <mkvmuxer/mkvmuxer.h>
#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

namespace {

constexpr int32_t kBeginningTextFrames = 600; // 10 seconds at 60 frames per second
constexpr int kFramesPerSecond = 60;
constexpr int kTrackNumber = 1;
constexpr unsigned int kMaxEncoderThreads = 64;
constexpr const char* kWritingApplication = "Talvermind Zavu";

int64_t toNanoseconds(int64_t time, const vpx_rational& timeBase)
{
    return time * timeBase.num * 1000000000LL / timeBase.den;
}

// What a player needs to show a VR 360 frame as one: the frame is an
// over-under stereo pair, the right eye's band on top and the left eye's
// below, each an equirectangular panorama. The display size is one eye's
// band (the full width, half the height): without it readers take the whole
// frame for one eye's picture and show it squeezed to half its width.
bool describeVrTrack(mkvmuxer::VideoTrack& track, int32_t width, int32_t height)
{
    if (!track.SetStereoMode(mkvmuxer::VideoTrack::kTopBottomRightIsFirst)) {
        return false;
    }
    track.set_display_width(static_cast<uint64_t>(width));
    track.set_display_height(static_cast<uint64_t>(height / 2));
    // The projection's private data is that of an equirectangular
    // projection box: version 0, no flags and no cropping at any edge.
    const uint8_t equirectangular[20] = {};
    mkvmuxer::Projection projection;
    projection.set_type(mkvmuxer::Projection::kEquirectangular);
    return projection.SetProjectionPrivate(equirectangular, sizeof equirectangular) &&
           track.SetProjection(projection);
}

} // namespace

const vpx_codec_iface* VideoWriter::vpxCodecInterface_ = nullptr;
std::function<void(const std::string&)> VideoWriter::FileMadeForTesting;

VideoWriter::Vp9Speed VideoWriter::Vp9Speed::Chosen()
{
    return Vp9Speed{};
}

VideoWriter::Vp9Speed VideoWriter::Vp9Speed::BestQuality()
{
    Vp9Speed speed;
    speed.Deadline = VPX_DL_BEST_QUALITY;
    speed.CpuUsed = 8;
    speed.Threads = 8; // the encoder's default
    speed.TileColumnsLog2 = 6;
    speed.RowMultithreading = false;
    return speed;
}

void VideoWriter::CodecContextDeleter::operator()(vpx_codec_ctx* context) const
{
    vpx_codec_destroy(context);
    delete context;
}

void VideoWriter::ImageDeleter::operator()(vpx_image* image) const
{
    vpx_img_free(image);
    delete image;
}

const vpx_codec_iface* VideoWriter::GetCodecInterface()
{
    if (vpxCodecInterface_ == nullptr) {
        vpxCodecInterface_ = vpx_codec_vp9_cx();
    }
    return vpxCodecInterface_;
}

VideoWriter::VideoWriter(const std::string& filename, int32_t width, int32_t height, bool isWmv, bool isVr)
    : VideoWriter(filename, width, height, isWmv, isVr, Vp9Speed::Chosen())
{
}

VideoWriter::VideoWriter(const std::string& filename, int32_t width, int32_t height, bool isWmv, bool isVr,
                         const Vp9Speed& speed)
    : width_(width), height_(height), isWmv_(isWmv), isVr_(isVr), deadline_(speed.Deadline)
{
    if (width <= 0 || height <= 0) {
        fail("invalid frame size");
        return;
    }
    replacement_ = std::make_unique<FileReplacement>(filename);
    if (!replacement_->IsOpen()) {
        fail(std::string(isWmv_ ? "WMV" : "WebM") + ": cannot create the file " + filename);
        return;
    }
    if (FileMadeForTesting) {
        FileMadeForTesting(replacement_->GetTemporaryName());
    }
    // The muxers write through the file the replacement made, never
    // opening it by its name: whoever may write in the folder could have put
    // a link to another file there meanwhile.
    if (isWmv_) {
        openWmv(replacement_->GetDescriptor());
    } else {
        openWebm(replacement_->GetDescriptor(), speed);
    }
}

VideoWriter::~VideoWriter() = default;

void VideoWriter::fail(const std::string& what)
{
    if (error_.empty()) {
        error_ = what;
    }
}

void VideoWriter::openWmv(int descriptor)
{
    sinkWriter_ = std::make_unique<WmvSinkWriter>(descriptor, width_, height_);
    if (sinkWriter_->IsFailed()) {
        fail("WMV: " + sinkWriter_->GetError() + " (" + replacement_->GetFileName() + ")");
    }
}

void VideoWriter::openWebm(int descriptor, const Vp9Speed& speed)
{
    mkvWriter_ = std::make_unique<MkvWriter>(descriptor);
    if (!mkvWriter_->IsOpen()) {
        fail("WebM: cannot create the file " + replacement_->GetFileName());
        return;
    }
    mkvSegment_ = std::make_unique<mkvmuxer::Segment>();
    if (!mkvSegment_->Init(mkvWriter_.get())) {
        fail("WebM: cannot start the segment");
        return;
    }
    mkvSegment_->set_mode(mkvmuxer::Segment::kFile);
    mkvSegment_->GetSegmentInfo()->set_writing_app(kWritingApplication);
    videoTrack_ = mkvSegment_->AddVideoTrack(width_, height_, kTrackNumber);
    auto* track = static_cast<mkvmuxer::VideoTrack*>(mkvSegment_->GetTrackByNumber(videoTrack_));
    if (videoTrack_ == 0 || track == nullptr) {
        fail("WebM: cannot add the video track");
        return;
    }
    track->set_codec_id(mkvmuxer::Tracks::kVp9CodecId);
    track->set_frame_rate(kFramesPerSecond);
    if (isVr_ && !describeVrTrack(*track, width_, height_)) {
        fail("WebM: cannot describe the VR 360 track");
        return;
    }

    vpxCodecEncCfg_ = std::make_unique<vpx_codec_enc_cfg>();
    if (vpx_codec_enc_config_default(GetCodecInterface(), vpxCodecEncCfg_.get(), 0) != VPX_CODEC_OK) {
        fail("VP9: no default configuration");
        return;
    }
    vpx_codec_enc_cfg& cfg = *vpxCodecEncCfg_;
    cfg.g_w = static_cast<unsigned int>(width_);
    cfg.g_h = static_cast<unsigned int>(height_);
    cfg.g_timebase.num = 1;
    cfg.g_timebase.den = kFramesPerSecond;
    cfg.rc_min_quantizer = 0;
    cfg.rc_max_quantizer = 20;
    cfg.g_profile = 1; // 4:4:4
    unsigned int threads = speed.Threads;
    if (threads == 0) {
        threads = std::max(1u, std::thread::hardware_concurrency());
    }
    cfg.g_threads = std::min(threads, kMaxEncoderThreads);

    auto context = std::unique_ptr<vpx_codec_ctx, CodecContextDeleter>(new vpx_codec_ctx());
    if (vpx_codec_enc_init(context.get(), GetCodecInterface(), &cfg, 0) != VPX_CODEC_OK) {
        fail(std::string("VP9: cannot start the encoder: ") + vpx_codec_error(context.get()));
        delete context.release(); // never initialised: nothing to destroy
        return;
    }
    vpxCodecContext_ = std::move(context);
    vpx_codec_ctx* ctx = vpxCodecContext_.get();
    if (vpx_codec_control(ctx, VP8E_SET_CPUUSED, speed.CpuUsed) != VPX_CODEC_OK ||
        vpx_codec_control(ctx, VP8E_SET_SHARPNESS, 7) != VPX_CODEC_OK ||
        vpx_codec_control(ctx, VP9E_SET_TILE_COLUMNS, speed.TileColumnsLog2) != VPX_CODEC_OK ||
        vpx_codec_control(ctx, VP9E_SET_ROW_MT, speed.RowMultithreading ? 1 : 0) != VPX_CODEC_OK ||
        vpx_codec_control(ctx, VP9E_SET_COLOR_SPACE, VPX_CS_BT_601) != VPX_CODEC_OK ||
        vpx_codec_control(ctx, VP9E_SET_COLOR_RANGE, VPX_CR_STUDIO_RANGE) != VPX_CODEC_OK) {
        fail(std::string("VP9: cannot set the encoder controls: ") + vpx_codec_error(ctx));
        return;
    }

    const size_t planeSize = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    bufferI444_ = std::make_unique<uint8_t[]>(planeSize * 3);
    vpxImage_ = std::unique_ptr<vpx_image, ImageDeleter>(new vpx_image());
    if (vpx_img_wrap(vpxImage_.get(), VPX_IMG_FMT_I444, static_cast<unsigned int>(width_),
                     static_cast<unsigned int>(height_), 1, bufferI444_.get()) == nullptr) {
        fail("VP9: cannot describe the frame");
    }
}

void VideoWriter::AddArgbFrame(const unsigned char* argbBuffer, bool isBeginningText)
{
    if (IsFailed()) {
        return;
    }
    if (argbBuffer == nullptr) {
        fail("no frame given");
        return;
    }
    const int32_t duration = isBeginningText ? kBeginningTextFrames : 1;
    if (isWmv_) {
        addFrameWmv(argbBuffer, duration);
    } else {
        addFrameWebm(argbBuffer, duration);
    }
    frameNumber_ += duration;
}

void VideoWriter::AddRepeatedFrame()
{
    if (IsFailed()) {
        return;
    }
    if (frameNumber_ == 0) {
        fail("no frame to repeat");
        return;
    }
    if (isWmv_) {
        if (!sinkWriter_->WriteRepeatedFrame(frameNumber_, 1)) {
            fail("WMV: " + sinkWriter_->GetError());
            return;
        }
        writtenEnd_ = static_cast<int64_t>(frameNumber_) + 1;
    } else if (vpx_codec_encode(vpxCodecContext_.get(), vpxImage_.get(), frameNumber_, 1, 0, deadline_) !=
               VPX_CODEC_OK) {
        // The image still describes the planes of the frame written last.
        fail(std::string("VP9: encoding failed: ") + vpx_codec_error(vpxCodecContext_.get()));
        return;
    }
    frameNumber_ += 1;
}

void VideoWriter::addFrameWmv(const unsigned char* argbBuffer, int32_t duration)
{
    // Ordinary WMV frames come bottom row first; VR frames have the one
    // layout of both kinds, top row first.
    const bool bottomUp = !isVr_;
    if (!sinkWriter_->WriteFrame(argbBuffer, bottomUp, frameNumber_, duration)) {
        fail("WMV: " + sinkWriter_->GetError());
    } else {
        writtenEnd_ = static_cast<int64_t>(frameNumber_) + duration;
    }
}

void VideoWriter::addFrameWebm(const unsigned char* argbBuffer, int32_t duration)
{
    const size_t planeSize = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    uint8_t* y = bufferI444_.get();
    uint8_t* u = y + planeSize;
    uint8_t* v = u + planeSize;
    if (libyuv::ARGBToI444(argbBuffer, width_ * 4, y, width_, u, width_, v, width_, width_, height_) != 0) {
        fail("WebM: colour conversion failed");
        return;
    }
    if (vpx_img_wrap(vpxImage_.get(), VPX_IMG_FMT_I444, static_cast<unsigned int>(width_),
                     static_cast<unsigned int>(height_), 1, bufferI444_.get()) == nullptr) {
        fail("VP9: cannot describe the frame");
        return;
    }
    if (vpx_codec_encode(vpxCodecContext_.get(), vpxImage_.get(), frameNumber_, static_cast<unsigned long>(duration),
                         0, deadline_) != VPX_CODEC_OK) {
        fail(std::string("VP9: encoding failed: ") + vpx_codec_error(vpxCodecContext_.get()));
    }
}

void VideoWriter::WritePackets()
{
    if (!isWmv_ && !IsFailed()) {
        writePacketsWebm();
    }
    if (IsFailed()) {
        throw std::runtime_error(error_);
    }
}

int VideoWriter::writePacketsWebm()
{
    int written = 0;
    vpx_codec_iter_t iterator = nullptr;
    while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(vpxCodecContext_.get(), &iterator)) {
        if (packet->kind != VPX_CODEC_CX_FRAME_PKT) {
            continue;
        }
        const int64_t timestamp = toNanoseconds(packet->data.frame.pts, vpxCodecEncCfg_->g_timebase);
        const bool isKey = (packet->data.frame.flags & VPX_FRAME_IS_KEY) != 0;
        if (!mkvSegment_->AddFrame(static_cast<const uint8_t*>(packet->data.frame.buf), packet->data.frame.sz,
                                   videoTrack_, static_cast<uint64_t>(timestamp), isKey)) {
            fail("WebM: cannot add a frame to the file");
            return written;
        }
        ++written;
        writtenEnd_ = std::max<int64_t>(writtenEnd_, packet->data.frame.pts +
                                                         static_cast<int64_t>(packet->data.frame.duration));
    }
    return written;
}

bool VideoWriter::finalizeWebm(bool flush)
{
    // A WebM file needs one frame at least (the muxer writes the segment's
    // head with the first one): a stop before any frame came out of the
    // encoder drains it all the same, so the file holds what was written.
    const bool drain = flush || (writtenEnd_ == 0 && frameNumber_ > 0);
    if (drain && !IsFailed()) {
        // Drain completely: one call may return only part of what the
        // encoder still holds, so ask until nothing more comes.
        for (;;) {
            if (vpx_codec_encode(vpxCodecContext_.get(), nullptr, frameNumber_, 1, 0, deadline_) != VPX_CODEC_OK) {
                fail(std::string("VP9: flushing failed: ") + vpx_codec_error(vpxCodecContext_.get()));
                break;
            }
            if (writePacketsWebm() == 0 || IsFailed()) {
                break;
            }
        }
    }
    const bool hasFrames = writtenEnd_ > 0;
    if (!hasFrames) {
        fail("WebM: no frame was written");
    }
    if (hasFrames && mkvSegment_ != nullptr && mkvWriter_ != nullptr && mkvWriter_->IsOpen()) {
        const double timecodeScale = static_cast<double>(mkvSegment_->GetSegmentInfo()->timecode_scale());
        mkvSegment_->set_duration(static_cast<double>(writtenEnd_) * 1e9 / kFramesPerSecond / timecodeScale);
        if (!mkvSegment_->Finalize()) {
            fail("WebM: cannot finish the file");
        }
    }
    // Without frames the file holds only its first bytes, nothing a player
    // could open: it is not kept (failed above).
    if (mkvWriter_ != nullptr && !mkvWriter_->Finalize()) {
        fail("WebM: cannot write the file " + replacement_->GetFileName());
    }
    mkvSegment_.reset();
    mkvWriter_.reset();
    vpxImage_.reset();
    vpxCodecContext_.reset();
    vpxCodecEncCfg_.reset();
    bufferI444_.reset();
    return !IsFailed();
}

void VideoWriter::Finalize(bool flush)
{
    if (isWmv_) {
        // The wmv2 encoder keeps no frames back, so there is nothing to
        // abandon on a stop: the file is always finished the same way.
        if (sinkWriter_ != nullptr && !sinkWriter_->Finalize()) {
            fail("WMV: " + sinkWriter_->GetError());
        }
        sinkWriter_.reset();
    } else {
        finalizeWebm(flush);
    }
    // The finished file takes the place of the user's; anything less is
    // removed with the writer.
    if (!IsFailed() && replacement_ != nullptr && !replacement_->Commit()) {
        fail("cannot put the file in place: " + replacement_->GetFileName());
    }
    const std::string error = error_;
    delete this;
    // Also after a stop: the user is told that the stopped video is not there.
    if (!error.empty()) {
        throw std::runtime_error(error);
    }
}
