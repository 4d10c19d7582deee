// The video generation's frame loop with a fake animation, writer, window
// side and clock: how each way of ending writes the file, what the user is
// told, and that the teardown runs once.
#include <gtest/gtest.h>

#include "InterfaceEngine/OutputWindows/VideoGeneration.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Plays `frames` frames after the first one (twelve renders each for VR);
// every finished frame's buffer holds its number, but for the frames listed
// in Repeats: those are the frame before again, and their buffer holds 0xEE. Handing its frames over,
// it behaves as the presentation does: a VR frame is filled again in the
// buffer it was given in place of the last one, other frames are made anew.
class FakeAnimation : public VideoGeneration::Animation
{
public:
    FakeAnimation(int frames, bool isVr, int throwAtRender, bool handsOver = false)
        : frames_(frames), isVr_(isVr), throwAtRender_(throwAtRender), handsOver_(handsOver)
    {
        buffer_ = std::make_unique<std::uint8_t[]>(1); // the first frame, rendered before the first tick
    }
    bool IsEnded() const override { return frame_ >= frames_; }
    bool IsFrameComplete() const override { return !isVr_ || face_ == 0; }
    const std::uint8_t* GetLastBuffer() const override { return buffer_.get(); }
    bool IsFrameRepeated() const override { return isRepeated_; }
    void TimeElapsed(std::int64_t microseconds) override
    {
        if (microseconds != VideoGeneration::FRAME_MICROSECONDS)
            throw std::logic_error("not one frame time");
        if (++renders_ == throwAtRender_)
            throw std::runtime_error("render failed");
        if (isVr_)
        {
            face_ = (face_ + 1) % 12;
            if (face_ != 0)
                return;
        }
        ++frame_;
        isRepeated_ = std::find(Repeats.begin(), Repeats.end(), frame_) != Repeats.end();
        if (!isVr_ && handsOver_)
            buffer_ = std::make_unique<std::uint8_t[]>(1);
        if (buffer_)
            buffer_[0] = isRepeated_ ? 0xEE : static_cast<std::uint8_t>(frame_);
        else
            MissingBuffer = true;
    }
    std::unique_ptr<std::uint8_t[]> TakeLastBuffer(std::unique_ptr<std::uint8_t[]> replacement) override
    {
        if (!handsOver_)
            return nullptr;
        if (isVr_ && !replacement)
            replacement = std::make_unique<std::uint8_t[]>(1);
        buffer_.swap(replacement);
        return replacement;
    }
    int Renders() const { return renders_; }
    bool MissingBuffer = false;
    std::vector<int> Repeats;

private:
    int frames_;
    bool isVr_;
    int throwAtRender_;
    bool handsOver_;
    int frame_ = 0;
    int face_ = 0;
    int renders_ = 0;
    bool isRepeated_ = false;
    std::unique_ptr<std::uint8_t[]> buffer_;
};

class FakeWriter : public VideoGeneration::Writer
{
public:
    FakeWriter(int throwAtFrame, bool finalizeThrows) : throwAtFrame_(throwAtFrame), finalizeThrows_(finalizeThrows) {}
    void AddArgbFrame(const std::uint8_t* buffer, bool isBeginningText) override
    {
        use();
        if (static_cast<int>(Frames.size()) == throwAtFrame_)
            throw std::runtime_error("disk full");
        Frames.push_back(*buffer);
    }
    void AddRepeatedFrame() override
    {
        use();
        if (static_cast<int>(Frames.size()) == throwAtFrame_)
            throw std::runtime_error("disk full");
        if (Frames.empty())
            throw std::logic_error("nothing to repeat");
        Frames.push_back(Frames.back());
    }
    void WritePackets() override { use(); }
    void Finalize(bool flush) override
    {
        use();
        Finalized.push_back(flush);
        isGone_ = true;
        if (finalizeThrows_)
            throw std::runtime_error("disk full at the end");
    }
    void Discard() override
    {
        use();
        ++Discards;
        isGone_ = true;
    }
    std::vector<int> Frames;
    std::vector<bool> Finalized;
    int Discards = 0;
    bool UsedAfterRelease = false;

private:
    void use()
    {
        if (isGone_)
            UsedAfterRelease = true;
    }
    int throwAtFrame_;
    bool finalizeThrows_;
    bool isGone_ = false;
};

class FakeHost : public VideoGeneration::Host
{
public:
    void TearDown() override { ++TearDowns; }
    void CloseWindow() override { ++Closes; }
    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        Messages.push_back(caption + ": " + text);
    }
    void ShowPercent(int percent) override { Percents.push_back(percent); }
    int TearDowns = 0;
    int Closes = 0;
    std::vector<std::string> Messages;
    std::vector<int> Percents;
};

enum class StopAt
{
    NEVER,
    TICK_3,          // Stop after the third tick's progress display
    AFTER_THE_END,   // Stop after the tick that finished the file, before the progress display
};

struct LoopCase
{
    const char* name;
    int frames;
    bool isVr;
    bool zeroTotal;
    int writerThrowsAtFrame; // -1: never
    bool finalizeThrows;
    int animationThrowsAtRender; // 0: never
    StopAt stop;
    std::int64_t budget; // microseconds per tick; the fake clock moves 1 ms a reading
    VideoGeneration::State expectedState;
    std::vector<int> expectedFrames; // frame numbers the writer got
    std::vector<bool> expectedFinalize;
    int expectedDiscards;
    std::vector<std::string> expectedMessages;
    std::vector<int> repeats; // frames that are the frame before again
};

std::vector<int> range(int first, int last)
{
    std::vector<int> numbers;
    for (int i = first; i <= last; ++i)
        numbers.push_back(i);
    return numbers;
}

class VideoGenerationLoopTest : public ::testing::TestWithParam<LoopCase>
{
};

void runLoopCase(const LoopCase& c, bool handsOver);

TEST_P(VideoGenerationLoopTest, EndsOnceWithTheRightFileAndMessage)
{
    for (const bool handsOver : {false, true})
    {
        SCOPED_TRACE(handsOver ? "frames handed over" : "frames lent");
        runLoopCase(GetParam(), handsOver);
    }
}

void runLoopCase(const LoopCase& c, bool handsOver)
{
    FakeAnimation animation(c.frames, c.isVr, c.animationThrowsAtRender, handsOver);
    animation.Repeats = c.repeats;
    FakeWriter writer(c.writerThrowsAtFrame, c.finalizeThrows);
    FakeHost host;
    std::int64_t now = 0;
    const std::int64_t total = c.zeroTotal ? 0 : c.frames * VideoGeneration::FRAME_MICROSECONDS;
    VideoGeneration generation(animation, writer, host, total, c.isVr, [&now] { return now += 1000; }, c.budget);

    int ticks = 0;
    for (; ticks < 10000 && !host.TearDowns; ++ticks)
    {
        // The window runs the progress display before each message, the
        // timer's included.
        if (generation.ShowProgress())
            break;
        generation.Tick();
        if (c.stop == StopAt::AFTER_THE_END && generation.GetState() == VideoGeneration::State::FINISHED)
            generation.Stop();
        if (c.stop == StopAt::TICK_3 && ticks == 2)
        {
            generation.ShowProgress();
            generation.Stop();
        }
    }
    // Messages that keep arriving after the end change nothing.
    for (int i = 0; i < 3; ++i)
    {
        generation.ShowProgress();
        generation.Tick();
        generation.Stop();
    }

    EXPECT_EQ(generation.GetState(), c.expectedState);
    EXPECT_EQ(host.TearDowns, 1);
    EXPECT_EQ(host.Closes, 1);
    EXPECT_EQ(writer.Frames, c.expectedFrames);
    EXPECT_FALSE(animation.MissingBuffer);
    EXPECT_EQ(writer.Finalized, c.expectedFinalize);
    EXPECT_EQ(writer.Discards, c.expectedDiscards);
    EXPECT_FALSE(writer.UsedAfterRelease);
    EXPECT_EQ(host.Messages, c.expectedMessages);
    // The label never goes back, never shows 100 before the file is
    // finished, and shows 100 only for a finished file.
    for (std::size_t i = 1; i < host.Percents.size(); ++i)
        EXPECT_GT(host.Percents[i], host.Percents[i - 1]);
    for (int percent : host.Percents)
        EXPECT_LE(percent, 100);
    const bool showed100 = !host.Percents.empty() && host.Percents.back() == 100;
    EXPECT_EQ(showed100, c.expectedState == VideoGeneration::State::FINISHED && c.stop == StopAt::NEVER);
}

const std::string kSuccess = "Attention: Video generated successfully";
const std::string kVrSuccess = "Attention: 360 VR video generated successfully";
const std::string kError = "Error: Error in generating video file";
const std::string kVrError = "Error: Error in generating 360 VR video file";
using S = VideoGeneration::State;

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoGenerationLoopTest,
    ::testing::Values(
        LoopCase{"finished", 5, false, false, -1, false, 0, StopAt::NEVER, 0, S::FINISHED, range(0, 5), {true}, 0,
                 {kSuccess}, {}},
        LoopCase{"finished_many_steps_a_tick", 50, false, false, -1, false, 0, StopAt::NEVER, 25000, S::FINISHED,
                 range(0, 50), {true}, 0, {kSuccess}, {}},
        LoopCase{"vr_finished", 3, true, false, -1, false, 0, StopAt::NEVER, 0, S::FINISHED, range(0, 3), {true}, 0,
                 {kVrSuccess}, {}},
        LoopCase{"vr_all_faces_in_one_tick", 3, true, false, -1, false, 0, StopAt::NEVER, 25000, S::FINISHED,
                 range(0, 3), {true}, 0, {kVrSuccess}, {}},
        LoopCase{"zero_total_time", 4, false, true, -1, false, 0, StopAt::NEVER, 0, S::FINISHED, range(0, 4), {true},
                 0, {kSuccess}, {}},
        LoopCase{"stopped", 10, false, false, -1, false, 0, StopAt::TICK_3, 0, S::STOPPED, range(0, 2), {false}, 0,
                 {}, {}},
        // The last writes after Stop fail: the stopped video is not there.
        LoopCase{"stopped_but_the_file_cannot_be_finished", 10, false, false, -1, true, 0, StopAt::TICK_3, 0,
                 S::FAILED, range(0, 2), {false}, 0, {kError}, {}},
        LoopCase{"vr_stopped_but_the_file_cannot_be_finished", 10, true, false, -1, true, 0, StopAt::TICK_3, 0,
                 S::FAILED, {0}, {false}, 0, {kVrError}, {}},
        LoopCase{"stop_after_100_percent", 5, false, false, -1, false, 0, StopAt::AFTER_THE_END, 0, S::FINISHED,
                 range(0, 5), {true}, 0, {}, {}},
        LoopCase{"writer_fails", 10, false, false, 3, false, 0, StopAt::NEVER, 0, S::FAILED, range(0, 2), {}, 1,
                 {kError}, {}},
        LoopCase{"finalize_fails", 5, false, false, -1, true, 0, StopAt::NEVER, 0, S::FAILED, range(0, 5), {true}, 0,
                 {kError}, {}},
        LoopCase{"vr_repeated_frames", 5, true, false, -1, false, 0, StopAt::NEVER, 25000, S::FINISHED,
                 {0, 1, 1, 1, 4, 5}, {true}, 0, {kVrSuccess}, {2, 3}},
        LoopCase{"vr_writer_fails_at_a_repeat", 5, true, false, 2, false, 0, StopAt::NEVER, 0, S::FAILED, {0, 1}, {},
                 1, {kVrError}, {2}},
        LoopCase{"vr_render_fails", 3, true, false, -1, false, 20, StopAt::NEVER, 25000, S::FAILED, range(0, 1), {}, 1,
                 {kVrError}, {}}),
    [](const ::testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

// The percentage follows whole frames: in VR it stands still while the
// twelve renders of a frame are made.
TEST(VideoGenerationTest, VrPercentageCountsFinishedFramesOnly)
{
    FakeAnimation animation(4, true, 0);
    FakeWriter writer(-1, false);
    FakeHost host;
    VideoGeneration generation(animation, writer, host, 4 * VideoGeneration::FRAME_MICROSECONDS, true, nullptr, 0);
    for (int i = 0; i < 11; ++i)
        generation.Tick();
    EXPECT_EQ(generation.GetElapsedMicroseconds(), 0);
    EXPECT_EQ(generation.GetPercent(), 0);
    generation.Tick();
    EXPECT_EQ(generation.GetElapsedMicroseconds(), VideoGeneration::FRAME_MICROSECONDS);
    EXPECT_EQ(generation.GetPercent(), 25);
    EXPECT_EQ(writer.Frames, std::vector<int>{0});
    EXPECT_EQ(animation.Renders(), 12);
}
}
