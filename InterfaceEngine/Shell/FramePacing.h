#pragma once
// When the main loop may draw its next frame. Frames are due on a grid of
// display periods, so that they come at the display's rate and no faster,
// whatever the driver's buffer swap does: a frame started a little late
// does not delay the ones after it. After a pause longer than a period
// (the loop waited for events) the grid starts again at the next frame.
// No Qt here: the clock is passed in.
#include <chrono>

class FramePacing
{
public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacing(Clock::duration period);

    Clock::duration GetPeriod() const { return period_; }
    // True when a frame may start at now.
    bool IsFrameDue(Clock::time_point now) const;
    // When the next frame is due (only meaningful after a first frame).
    Clock::time_point GetNextFrameTime() const { return next_; }
    // A frame starts at now.
    void FrameStarted(Clock::time_point now);

private:
    Clock::duration period_;
    Clock::time_point next_{};
    bool hasFrame_ = false;
};
