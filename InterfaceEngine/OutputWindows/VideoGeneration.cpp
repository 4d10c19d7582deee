// The frame loop of a video generation: ticks, progress, Stop and failures.
#include "InterfaceEngine/OutputWindows/VideoGeneration.h"

#include <algorithm>
#include <utility>

namespace
{
const char* const kSuccessText = "Video generated successfully";
const char* const kVrSuccessText = "360 VR video generated successfully";
const char* const kErrorText = "Error in generating video file";
const char* const kVrErrorText = "Error in generating 360 VR video file";
const char* const kAttentionCaption = "Attention";
const char* const kErrorCaption = "Error";
}

VideoGeneration::VideoGeneration(Animation& animation, Writer& writer, Host& host, std::int64_t totalMicroseconds,
                                 bool isVr, Clock clock, std::int64_t tickBudgetMicroseconds)
    : animation_(animation), writer_(writer), host_(host), totalMicroseconds_(totalMicroseconds), isVr_(isVr),
      clock_(std::move(clock)), tickBudgetMicroseconds_(tickBudgetMicroseconds)
{
}

void VideoGeneration::Tick()
{
    if (state_ != State::RUNNING || isTornDown_)
        return;
    try
    {
        const std::int64_t start = clock_ ? clock_() : 0;
        do
            step();
        while (state_ == State::RUNNING && clock_ && clock_() - start < tickBudgetMicroseconds_);
    }
    catch (...)
    {
        fail();
    }
}

void VideoGeneration::step()
{
    const bool isFrameComplete = animation_.IsFrameComplete();
    const std::uint8_t* buffer = isFrameComplete ? animation_.GetLastBuffer() : nullptr;
    if (animation_.IsEnded())
    {
        // The last frame is written whole, as every frame before it: a VR
        // frame still being made gets its next render (the clock stands).
        if (!isFrameComplete)
        {
            animation_.TimeElapsed(FRAME_MICROSECONDS);
            return;
        }
        if (buffer)
            writeLastFrame();
        // The writer is gone after Finalize, also when it throws.
        isWriterOpen_ = false;
        writer_.Finalize(true);
        state_ = State::FINISHED;
        setPercent(100);
        return;
    }
    if (buffer)
        writeLastFrame();
    animation_.TimeElapsed(FRAME_MICROSECONDS);
    if (animation_.IsFrameComplete())
        elapsedMicroseconds_ += FRAME_MICROSECONDS;
    // An animation of no length shows 0 until it ends.
    const std::int64_t percent = totalMicroseconds_ > 0 ? elapsedMicroseconds_ * 100 / totalMicroseconds_ : 0;
    setPercent(static_cast<int>(std::clamp<std::int64_t>(percent, 0, 99)));
}

void VideoGeneration::writeLastFrame()
{
    // Only a frame after one written can be the same again.
    if (hasWrittenFrame_ && animation_.IsFrameRepeated())
        writer_.AddRepeatedFrame();
    else if (std::unique_ptr<std::uint8_t[]> frame = animation_.TakeLastBuffer(std::move(spareFrame_)))
        spareFrame_ = writer_.AddArgbFrame(std::move(frame), false);
    else
        writer_.AddArgbFrame(animation_.GetLastBuffer(), false);
    hasWrittenFrame_ = true;
    writer_.WritePackets();
}

void VideoGeneration::setPercent(int percent)
{
    if (percent == percent_)
        return;
    percent_ = percent;
    percentChanged_ = true;
}

bool VideoGeneration::ShowProgress()
{
    // After the teardown the window is closing: nothing more is shown.
    if (!percentChanged_ || isTornDown_)
        return false;
    percentChanged_ = false;
    host_.ShowPercent(percent_);
    if (percent_ != 100)
        return false;
    tearDown();
    host_.ShowMessage(isVr_ ? kVrSuccessText : kSuccessText, kAttentionCaption);
    return true;
}

void VideoGeneration::Stop()
{
    if (isTornDown_)
        return;
    if (state_ == State::RUNNING)
    {
        state_ = State::STOPPED;
        if (isWriterOpen_)
        {
            isWriterOpen_ = false;
            try
            {
                writer_.Finalize(false);
            }
            catch (...)
            {
                // The stopped video is not in place (its last write or the
                // rename failed): told as any failure; the file the user had
                // there stays as it was.
                fail();
                return;
            }
        }
    }
    tearDown();
}

void VideoGeneration::fail()
{
    // First, so that ticks arriving while the message is open do nothing.
    state_ = State::FAILED;
    if (isWriterOpen_)
    {
        isWriterOpen_ = false;
        writer_.Discard();
    }
    if (isTornDown_)
        return;
    isTornDown_ = true;
    host_.TearDown();
    host_.ShowMessage(isVr_ ? kVrErrorText : kErrorText, kErrorCaption);
    // The window closes last: nothing of it is used after its close request.
    host_.CloseWindow();
}

void VideoGeneration::tearDown()
{
    if (isTornDown_)
        return;
    isTornDown_ = true;
    // Nothing of the generation outlives it, also while the window waits
    // for its deletion.
    spareFrame_.reset();
    host_.TearDown();
    host_.CloseWindow();
}
