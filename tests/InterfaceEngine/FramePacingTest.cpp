// When the main loop's frames are due: on a grid of display periods, so
// that they keep the display's rate, and from now again after a pause.
#include <gtest/gtest.h>

#include "InterfaceEngine/Shell/FramePacing.h"

#include <chrono>
#include <string>
#include <vector>

namespace
{
using Clock = FramePacing::Clock;
using std::chrono::microseconds;

const microseconds kPeriod{16667};

Clock::time_point at(long long us)
{
    return Clock::time_point(microseconds(us));
}

struct PacingCase
{
    std::string name;
    // Frame starts, in microseconds.
    std::vector<long long> starts;
    // When the frame after them is due.
    long long nextDue;
};

TEST(FramePacingTest, TheNextFrameIsDueOnTheGridUnlessTheLastOneWasAPeriodLate)
{
    const std::vector<PacingCase> cases = {
        {"one period after the first frame", {1000}, 1000 + 16667},
        {"frames on time keep the grid", {0, 16667, 33334}, 50001},
        {"a frame a little late does not delay the next", {0, 16667 + 5000}, 33334},
        {"a frame more than a period late starts the grid again", {0, 16667 + 20000}, 16667 + 20000 + 16667},
        {"after a wait for events the grid starts at the next frame", {0, 500000}, 516667},
        {"a frame before its time (the last one) keeps a period to the next", {0, 10000}, 26667},
    };
    for (const PacingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        FramePacing pacing(kPeriod);
        for (long long start : c.starts)
            pacing.FrameStarted(at(start));
        EXPECT_EQ(pacing.GetNextFrameTime(), at(c.nextDue));
        EXPECT_FALSE(pacing.IsFrameDue(at(c.nextDue - 1)));
        EXPECT_TRUE(pacing.IsFrameDue(at(c.nextDue)));
    }
}

TEST(FramePacingTest, TheFirstFrameIsDueAtOnce)
{
    FramePacing pacing(kPeriod);
    EXPECT_TRUE(pacing.IsFrameDue(at(0)));
    EXPECT_EQ(pacing.GetPeriod(), kPeriod);
}

TEST(FramePacingTest, FramesStartedWhenDueComeAtTheDisplayRate)
{
    // Each frame starts when it is due or up to 4 ms later: 600 frames take
    // 600 periods, not more.
    FramePacing pacing(kPeriod);
    Clock::time_point now = at(0);
    for (int frame = 0; frame < 600; ++frame)
    {
        if (!pacing.IsFrameDue(now))
            now = pacing.GetNextFrameTime();
        now += microseconds((frame * 7919) % 4000);
        pacing.FrameStarted(now);
    }
    const auto elapsed = pacing.GetNextFrameTime() - at(0);
    EXPECT_EQ(elapsed, kPeriod * 600);
}
} // namespace
