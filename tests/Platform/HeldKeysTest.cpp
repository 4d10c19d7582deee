// Which presses the server sends repeat a key that is down: a held key is
// one press, repeats and one release, whatever else is pressed meanwhile.
#include <gtest/gtest.h>

#include "Platform/HeldKeys.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
struct KeyEvent
{
    bool IsPress;
    std::uint32_t KeyCode;
    std::uint32_t Time;
    // For a press: whether it repeats a key that is down.
    bool IsRepeat;
};

struct HeldKeysCase
{
    const char* Name;
    std::vector<KeyEvent> Events;
};

KeyEvent press(std::uint32_t keyCode, std::uint32_t time, bool isRepeat)
{
    return {true, keyCode, time, isRepeat};
}
KeyEvent release(std::uint32_t keyCode, std::uint32_t time)
{
    return {false, keyCode, time, false};
}

class HeldKeysTrackerTest : public ::testing::TestWithParam<HeldKeysCase>
{
};
} // namespace

TEST_P(HeldKeysTrackerTest, APressRepeatsOnlyAKeyThatIsDown)
{
    HeldKeys::Tracker tracker;
    tracker.SetRepeatTiming(660, 40);
    for (const KeyEvent& event : GetParam().Events)
    {
        SCOPED_TRACE(std::to_string(event.KeyCode) + (event.IsPress ? " down at " : " up at ") +
                     std::to_string(event.Time));
        if (!event.IsPress)
        {
            tracker.Release(event.KeyCode);
            continue;
        }
        EXPECT_EQ(tracker.Press(event.KeyCode, event.Time), event.IsRepeat);
        // Its delivery asks once.
        EXPECT_EQ(tracker.TakeRepeat(event.KeyCode, event.Time), event.IsRepeat);
        EXPECT_FALSE(tracker.TakeRepeat(event.KeyCode, event.Time));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldKeysTrackerTest,
    ::testing::Values(
        HeldKeysCase{"AHeldKeyRepeatsUntilItsRelease",
                     {press(36, 1000, false), press(36, 1660, true), press(36, 1700, true), press(36, 1740, true),
                      release(36, 1760), press(36, 1900, false)}},
        HeldKeysCase{"AKeyPressedAgainAfterItsReleaseIsANewPress",
                     {press(36, 1000, false), release(36, 1100), press(36, 1150, false), release(36, 1200)}},
        HeldKeysCase{"AnotherKeyPressedMeanwhileIsItsOwn",
                     {press(36, 1000, false), press(9, 1200, false), press(36, 1660, true), press(9, 1860, true),
                      release(9, 1870), press(36, 1900, true)}},
        // The release went to another program: long after, it is a new press.
        HeldKeysCase{"APressLongAfterTheLastOneOfItsKeyIsNew",
                     {press(36, 1000, false), press(36, 5000, false), press(36, 5660, true)}},
        HeldKeysCase{"TheServerTimeWrapsAround",
                     {press(36, 0xFFFFFF00u, false), press(36, 0x00000194u, true), release(36, 0x000001A0u),
                      press(36, 0x000001B0u, false)}}),
    [](const ::testing::TestParamInfo<HeldKeysCase>& info) { return std::string(info.param.Name); });

// A repeat whose press never reached a window (Qt drops input to a window
// under a modal one) is forgotten in time and mistaken for no other press.
TEST(HeldKeysTracker, RepeatsThatAreNeverDeliveredAreForgotten)
{
    HeldKeys::Tracker tracker;
    tracker.SetRepeatTiming(660, 40);
    EXPECT_FALSE(tracker.Press(36, 1000));
    std::uint32_t time = 1660;
    for (int repeat = 0; repeat < 1000; ++repeat, time += 40)
        EXPECT_TRUE(tracker.Press(36, time));
    EXPECT_FALSE(tracker.TakeRepeat(36, 1660)) << "the oldest repeat is still remembered";
    EXPECT_TRUE(tracker.TakeRepeat(36, time - 40));
    EXPECT_FALSE(tracker.TakeRepeat(36, 900));
}
