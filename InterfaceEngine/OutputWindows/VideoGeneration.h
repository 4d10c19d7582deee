#pragma once
// The frame loop of one video generation, apart from its window: each timer
// tick passes the last finished frame to the writer and advances the
// animation by one frame time (16,666 microseconds, 60 frames a second); the
// end finishes the file; Stop finishes it with what was written; a failure
// ends the generation with an error message. The teardown (hidden render
// window, video rendering, timer, window) runs exactly once, whichever of
// the three comes first. A failure leaves no unfinished file behind (the
// writer takes it with it); a file stopped by the user keeps what was
// written, and a stop whose file cannot be finished is a failure.
//
// A tick takes as many steps as fit in its time budget: the timer's period
// paces the loop, it does not decide what is written. Every step is the same
// whatever the budget, so the file is the same frame for frame; a budget of 0
// takes one step per tick.
//
// The animation, the writer, the window side and the clock are interfaces, so
// the loop can be driven by tests without OpenGL or files.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class VideoGeneration
{
public:
    static constexpr std::int64_t FRAME_MICROSECONDS = 16666;

    // What is played: the presentation.
    class Animation
    {
    public:
        virtual ~Animation() = default;
        virtual bool IsEnded() const = 0;
        // The last render finished a frame (always, but for VR 360, whose
        // frame takes twelve renders).
        virtual bool IsFrameComplete() const = 0;
        // The last finished frame; null before the first.
        virtual const std::uint8_t* GetLastBuffer() const = 0;
        // The last finished frame is the one finished before it again: it
        // was not made, and the last buffer need not hold it.
        virtual bool IsFrameRepeated() const { return false; }
        // Advances and renders.
        virtual void TimeElapsed(std::int64_t microseconds) = 0;
        // Hands the last finished frame over instead of lending it, taking
        // replacement (a frame buffer or null) in its place. Null when the
        // animation keeps its frames: GetLastBuffer is then lent as before.
        virtual std::unique_ptr<std::uint8_t[]> TakeLastBuffer(std::unique_ptr<std::uint8_t[]> replacement)
        {
            (void)replacement;
            return nullptr;
        }
    };

    // Where the frames go: the video writer. Throws on failure.
    class Writer
    {
    public:
        virtual ~Writer() = default;
        virtual void AddArgbFrame(const std::uint8_t* buffer, bool isBeginningText) = 0;
        // Takes the frame over rather than copying it; returns a frame buffer
        // free for the caller (whatever it holds), or null.
        virtual std::unique_ptr<std::uint8_t[]> AddArgbFrame(std::unique_ptr<std::uint8_t[]> frame,
                                                             bool isBeginningText)
        {
            AddArgbFrame(frame.get(), isBeginningText);
            return frame;
        }
        // Adds the frame added last once more.
        virtual void AddRepeatedFrame() = 0;
        virtual void WritePackets() = 0;
        // Finishes the file and releases the writer, also when it throws.
        virtual void Finalize(bool flush) = 0;
        // Releases the writer after a failure, with its unfinished file.
        virtual void Discard() = 0;
    };

    // The window side.
    class Host
    {
    public:
        virtual ~Host() = default;
        // Deactivates the hidden render window, ends video rendering, kills
        // the timer and frees the presentation.
        virtual void TearDown() = 0;
        // Sends the close request to the window.
        virtual void CloseWindow() = 0;
        // Shows a message owned by the main window (caption and OK button).
        virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
        // Shows the percentage ("42%").
        virtual void ShowPercent(int percent) = 0;
    };

    enum class State
    {
        RUNNING,
        FINISHED,
        STOPPED,
        FAILED,
    };

    // Monotonic microseconds.
    using Clock = std::function<std::int64_t()>;

    VideoGeneration(Animation& animation, Writer& writer, Host& host, std::int64_t totalMicroseconds, bool isVr,
                    Clock clock, std::int64_t tickBudgetMicroseconds);

    // The timer tick. Never throws: a failure of a step ends the generation.
    void Tick();
    // The progress display, run before every message of the window: shows a
    // changed percentage and, at 100, tears down, closes the window and tells
    // the user. Returns true when the generation ended here (the window is
    // closing; the message must not be handled further).
    bool ShowProgress();
    // The Stop button: tears down and, before 100, finishes the file without
    // flushing. No message when the stopped video is in place; the
    // generation's error message when it could not be finished.
    void Stop();

    int GetPercent() const { return percent_; }
    State GetState() const { return state_; }
    bool IsTornDown() const { return isTornDown_; }
    std::int64_t GetElapsedMicroseconds() const { return elapsedMicroseconds_; }

private:
    // One step of the loop: writes the finished frame and advances, or at
    // the end writes the last frame and finishes the file.
    void step();
    // Passes the last finished frame to the writer, handed over when the
    // animation lets it go, else lent; a repeated frame is written again
    // from what the writer has.
    void writeLastFrame();
    void setPercent(int percent);
    void fail();
    void tearDown();

    Animation& animation_;
    Writer& writer_;
    Host& host_;
    std::int64_t totalMicroseconds_;
    std::int64_t elapsedMicroseconds_ = 0;
    bool isVr_;
    Clock clock_;
    std::int64_t tickBudgetMicroseconds_;
    int percent_ = 0;
    bool percentChanged_ = false;
    bool isWriterOpen_ = true;
    // A frame of the animation was written (a repeat has one to repeat).
    bool hasWrittenFrame_ = false;
    bool isTornDown_ = false;
    State state_ = State::RUNNING;
    // A frame buffer the writer gave back, for the animation's next frame.
    std::unique_ptr<std::uint8_t[]> spareFrame_;
};
