#include "InterfaceEngine/Shell/FramePacing.h"

FramePacing::FramePacing(Clock::duration period) : period_(period > Clock::duration::zero() ? period : Clock::duration(1))
{
}

bool FramePacing::IsFrameDue(Clock::time_point now) const
{
    return !hasFrame_ || now >= next_;
}

void FramePacing::FrameStarted(Clock::time_point now)
{
    // On the grid while the frame is less than a period late; a frame
    // drawn early (the last one before the program ends) or after a pause
    // starts the grid again.
    const bool onGrid = hasFrame_ && now >= next_ && now - next_ < period_;
    next_ = (onGrid ? next_ : now) + period_;
    hasFrame_ = true;
}
