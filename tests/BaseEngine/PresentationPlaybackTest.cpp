// Playing a presentation: phases and their timing, pausing, VR frames, the
// data rows that pie charts show, and the 2D and 3D camera at chosen
// instants. Frames are recorded instead of drawn.
#include "PresentationTestSupport.h"

#include "BaseEngine/DataRow.h"
#include "RenderEngine/RenderEngine.h"
#include "support/GlTestContext.h"

#include <algorithm>

#include <cmath>

namespace
{
// Plays hand-made steps against a clock that each test drives itself. Step makes one step, List
// gathers several, and Play moves them into a presentation tied to the fixture's recording output.
// A test then calls Start, which enters the first step's stop, passes microseconds to TimeElapsed,
// and reads back the phase, index and percentages, the recorded frames, or the camera that
// RenderEngine keeps in static state. A phase lasts until time exceeds its length, so the many "+
// 1" values are the one microsecond that crosses a boundary.
class PresentationPlaybackTest : public PresentationFixture
{
public:
    // The two times are in the order transition, stop: Step({a}, 7, 4) moves to A for 7 seconds
    // and rests there for 4. The transition comes before the stop of its own step, so it is played
    // after the previous step's stop. A row index of -1 means the step shows no data row.
    std::unique_ptr<Navigation> Step(std::vector<PageElement*> elements, int transitionSeconds, int stopSeconds,
                                     int dataRowIndex = -1)
    {
        auto n = std::make_unique<Navigation>(nullptr);
        n->SetPageElements(std::move(elements));
        n->SetTransitionSeconds(transitionSeconds);
        n->SetStopSeconds(stopSeconds);
        n->SetDataRowIndex(dataRowIndex);
        return n;
    }
    // An automatic presentation of the given steps, sized for a full HD screen.
    std::unique_ptr<Presentation> Play(std::vector<std::unique_ptr<Navigation>> steps, bool is2d = true)
    {
        auto p = std::make_unique<Presentation>();
        p->SetIsAutoNavigation(true);
        p->SetIs2dRender(is2d);
        // The unique_ptr overload of AddNavigation takes ownership, so these steps belong to the
        // presentation. Tests that add a raw pointer keep ownership and must hold the step
        // themselves.
        for (auto& step : steps)
            p->AddNavigation(std::move(step));
        p->SetOutput(&output);
        output.Watch(p.get());
        p->SetSize(1920, 1080);
        return p;
    }
    // A braced vector initializer would have to copy its elements, which unique_ptr forbids. The
    // steps are therefore taken by value and moved in one by one; the fold over the comma operator
    // runs left to right, so the list keeps the order of the arguments.
    template <typename... Steps>
    static std::vector<std::unique_ptr<Navigation>> List(Steps... steps)
    {
        std::vector<std::unique_ptr<Navigation>> list;
        (list.push_back(std::move(steps)), ...);
        return list;
    }
};

// ---- Phases and time ----

TEST_F(PresentationPlaybackTest, APhaseEndsOnlyWhenTimeGoesBeyondIt)
{
    PageElement* a = Add("A", 0, 0);
    PageElement* b = Add("B", 300, 0);
    auto p = Play(List(Step({a}, 1, 3), Step({b}, 1, 3)));
    Start(*p);
    // Exactly the full stop of 3 seconds has passed, and the phase is still the stop, at 100
    // percent.
    p->TimeElapsed(3 * kSecond);
    EXPECT_TRUE(p->GetIsStopped());
    EXPECT_DOUBLE_EQ(p->GetStopPercent(), 1.0);
    p->TimeElapsed(1);
    EXPECT_FALSE(p->GetIsStopped());
    // The index still names the step being left: during the transition from A to B it is 0, and it
    // becomes 1 when B's stop begins. The extra microsecond is not lost but is the first millionth
    // of the one-second transition.
    EXPECT_EQ(p->GetCurrentIndex(), 0);
    EXPECT_DOUBLE_EQ(p->GetTransitionPercent(), 1.0 / kSecond);
    EXPECT_DOUBLE_EQ(p->GetStopPercent(), 0.0);
}

TEST_F(PresentationPlaybackTest, OneCallCarriesTheRestThroughSeveralPhases)
{
    PageElement* a = Add("A", 0, 0);
    PageElement* b = Add("B", 300, 0);
    PageElement* c = Add("C", 600, 0);
    auto p = Play(List(Step({a}, 7, 4), Step({b}, 1, 3), Step({c}, 1, 3)));
    Start(*p);
    p->TimeElapsed(kSecond);
    // Three seconds of the stop left, one of transition, half a second more.
    p->TimeElapsed(4 * kSecond + kSecond / 2);
    // The 4.5 seconds split into 3 for A's remaining stop, 1 for the transition and 0.5 of B's
    // 3-second stop. The rest must pass from phase to phase within the one call, or a slow frame
    // would stretch the whole play.
    EXPECT_TRUE(p->GetIsStopped());
    EXPECT_EQ(p->GetCurrentIndex(), 1);
    EXPECT_DOUBLE_EQ(p->GetStopPercent(), 0.5 / 3.0);
    // The first step's transition is never played but still counted.
    EXPECT_EQ(p->TotalMicroSeconds(), (7 + 4 + 1 + 3 + 1 + 3) * kSecond);
}

TEST_F(PresentationPlaybackTest, StepsOfLengthZeroArePassedAtOnce)
{
    PageElement* a = Add("A", 0, 0);
    PageElement* b = Add("B", 300, 0);
    PageElement* c = Add("C", 600, 0);
    auto p = Play(List(Step({a}, 0, 0), Step({b}, 0, 0), Step({c}, 0, 4)));
    Start(*p);
    // Zero time crosses no boundary, even out of a phase of length zero, so the play stays on A.
    p->TimeElapsed(0);
    EXPECT_EQ(p->GetCurrentIndex(), 0);
    // One microsecond passes A's stop, the transition to B, B's stop and the transition to C. Each
    // has length zero and uses none of it, so the whole microsecond lands in C's stop of 4
    // seconds.
    p->TimeElapsed(1);
    EXPECT_EQ(p->GetCurrentIndex(), 2);
    EXPECT_TRUE(p->GetIsStopped());
    EXPECT_DOUBLE_EQ(p->GetStopPercent(), 1.0 / (4.0 * kSecond));
}

TEST_F(PresentationPlaybackTest, AllTimesZeroEndAtTheFirstPositiveTime)
{
    PageElement* a = Add("A", 0, 0);
    PageElement* b = Add("B", 300, 0);
    auto p = Play(List(Step({a}, 0, 0), Step({b}, 0, 0)));
    EXPECT_EQ(p->TotalMicroSeconds(), 0);
    Start(*p);
    p->TimeElapsed(16666);
    // With no length anywhere, the first positive time runs through every phase. The index then
    // stands one past the last step, at 2 for two steps, so code that looks up the current step
    // after the end must allow for that.
    EXPECT_TRUE(p->IsEnded());
    EXPECT_EQ(p->GetCurrentIndex(), 2);
    // Later calls draw the last camera again.
    const size_t frames = output.Frames.size();
    p->TimeElapsed(16666);
    ASSERT_EQ(output.Frames.size(), frames + 1);
    EXPECT_EQ(output.Frames.back().page, page);
    // A percentage worked out as 0 / 0 would give NaN, which would spread into the camera; the
    // finite origin shows that zero lengths do not reach it.
    EXPECT_TRUE(std::isfinite(p->GetOriginX()));
}

TEST_F(PresentationPlaybackTest, ThePlayEndsAfterTheLastStop)
{
    PageElement* a = Add("A", 0, 0);
    PageElement* b = Add("B", 300, 0);
    auto p = Play(List(Step({a}, 0, 1), Step({b}, 1, 1)));
    Start(*p);
    // A's stop, the transition and B's stop add up to exactly 3 seconds, so the play is full but
    // not over; the end obeys the same rule as any phase boundary.
    p->TimeElapsed(3 * kSecond);
    EXPECT_FALSE(p->IsEnded());
    EXPECT_DOUBLE_EQ(p->GetStopPercent(), 1.0);
    p->TimeElapsed(1);
    EXPECT_TRUE(p->IsEnded());
}

TEST_F(PresentationPlaybackTest, ZeroTimeRendersWithoutChangingProgress)
{
    PageElement* a = Add("A", 0, 0);
    auto p = Play(List(Step({a}, 0, 3)));
    Start(*p);
    p->TimeElapsed(kSecond);
    const double progress = p->GetStopPercent();
    const size_t frames = output.Frames.size();
    p->TimeElapsed(0);
    // A negative time is handled like zero: it draws a frame and does not turn the clock back.
    p->TimeElapsed(-5);
    EXPECT_EQ(output.Frames.size(), frames + 2);
    EXPECT_DOUBLE_EQ(p->GetStopPercent(), progress);
}

TEST_F(PresentationPlaybackTest, WhilePausedNothingIsRenderedOrChanged)
{
    PageElement* a = Add("A", 0, 0);
    auto p = Play(List(Step({a}, 0, 4)));
    Start(*p);
    p->TimeElapsed(kSecond);
    p->StopResumeKeyPressed();
    EXPECT_TRUE(p->IsReallyStopped());
    const size_t frames = output.Frames.size();
    // This second passes while paused and is dropped, not saved up. After resuming, one more
    // second of the 4 brings the stop from 0.25 to 0.5; had the paused second been counted, it
    // would be 0.75.
    p->TimeElapsed(kSecond);
    // Zero time draws a frame while playing, but not while paused.
    p->TimeElapsed(0);
    EXPECT_EQ(output.Frames.size(), frames);
    EXPECT_DOUBLE_EQ(p->GetStopPercent(), 0.25);
    p->StopResumeKeyPressed();
    p->TimeElapsed(kSecond);
    EXPECT_DOUBLE_EQ(p->GetStopPercent(), 0.5);
}

TEST_F(PresentationPlaybackTest, PhaseChangesRenderAtOnceIn2dOnly)
{
    PageElement* a = Add("A", 0, 0);
    auto flat = Play(List(Step({a}, 0, 3)));
    Start(*flat);
    // Both frames come before any call of TimeElapsed, so they are drawn by the start itself.
    // Frame counts in 2D tests are therefore taken relative to the count after Start, or the list
    // is cleared first.
    EXPECT_EQ(output.Frames.size(), 2u);
    // Both presentations record into the same output, so the 2D frames must go before the 3D count
    // means anything.
    output.Frames.clear();
    auto deep = Play(List(Step({a}, 0, 3)), false);
    Start(*deep);
    EXPECT_TRUE(output.Frames.empty());
    // Setting the same phase again does nothing.
    deep->SetIsStopped(true);
    EXPECT_TRUE(output.Frames.empty());
}

// ---- Output modes ----

TEST_F(PresentationPlaybackTest, VideoFramesAreKeptAsTheLastBuffer)
{
    PageElement* a = Add("A", 0, 0);
    auto p = Play(List(Step({a}, 0, 3)));
    p->SetWmv();
    p->SetVideo();
    EXPECT_EQ(p->GetLastBuffer(), nullptr);
    Start(*p);
    p->TimeElapsed(16666);
    ASSERT_NE(p->GetLastBuffer(), nullptr);
    // The first byte of the kept buffer equals the number of frames recorded so far, which ties
    // the buffer to the newest frame and not to an earlier one.
    EXPECT_EQ(p->GetLastBuffer()[0], output.Frames.size());
    EXPECT_TRUE(p->IsWmv());
}

// Each video frame may be drawn into the buffer of the frame before, or
// into the one the generation gave back for it; not into one of another size.
TEST_F(PresentationPlaybackTest, AVideoFrameReusesTheBufferOfTheFrameBefore)
{
    PageElement* a = Add("A", 0, 0);
    auto p = Play(List(Step({a}, 0, 3)));
    p->SetVideo();
    p->SetSize(8, 4);
    Start(*p);
    ASSERT_NE(p->GetLastBuffer(), nullptr);
    // Start has already drawn frames, so the comparison below begins at this count and looks at
    // the five later frames alone.
    const std::size_t before = output.Reused.size();
    p->TimeElapsed(16666);
    p->TakeLastBuffer(nullptr);
    p->TimeElapsed(16666);
    // This buffer has the size of an 8 by 4 frame at four bytes a pixel, 128 bytes, so the next
    // frame may be drawn into it.
    p->TakeLastBuffer(std::make_unique<std::uint8_t[]>(8 * 4 * 4));
    p->TimeElapsed(16666);
    p->SetSize(16, 8);
    p->TimeElapsed(16666);
    // Four bytes cannot hold a 16 by 8 frame. A buffer set this way must not be reused, or drawing
    // would write past its end.
    p->SetLastBuffer(std::make_unique<std::uint8_t[]>(4));
    p->TimeElapsed(16666);
    const std::vector<bool> reused(output.Reused.begin() + static_cast<std::ptrdiff_t>(before), output.Reused.end());
    // In order: the previous frame's own buffer, no buffer after the null exchange, the buffer
    // handed back, one left over from the smaller size, and the four-byte one.
    EXPECT_EQ(reused, (std::vector<bool>{true, false, true, false, false}));
}

TEST_F(PresentationPlaybackTest, AVrFrameIsCompleteAfterTwelveFaces)
{
    PageElement* a = Add("A", 0, 0);
    auto p = Play(List(Step({a}, 0, 3)), false);
    p->SetVr();
    p->SetSize(8, 4);
    // In VR the buffer is there as soon as the size is set, before anything is drawn, because
    // twelve separate renders go into the same one.
    ASSERT_NE(p->GetLastBuffer(), nullptr);
    Start(*p);
    for (int render = 0; render < 12; ++render)
    {
        EXPECT_FALSE(p->IsVrFrameComplete());
        // The first call of a frame is the one that moves the clock, and here it passes zero. The
        // other eleven pass 16666 microseconds each, which must have no effect, since all faces of
        // a frame have to show the same instant.
        p->TimeElapsed(render == 0 ? 0 : 16666);
    }
    EXPECT_TRUE(p->IsVrFrameComplete());
    ASSERT_EQ(output.Frames.size(), 12u);
    for (int render = 0; render < 12; ++render)
    {
        // Eye 0 gets its six faces before eye 1 begins: render 7, for example, is face 1 of eye 1.
        EXPECT_EQ(output.Frames[static_cast<size_t>(render)].face, render % 6);
        EXPECT_EQ(output.Frames[static_cast<size_t>(render)].eye, render / 6);
    }
    // The clock waited for the frame.
    EXPECT_DOUBLE_EQ(p->GetStopPercent(), 0.0);
    EXPECT_EQ(p->GetVrFace(), 0);
    EXPECT_EQ(p->GetVrEye(), 0);
    // The next frame begins: time moves again, and face 0 of eye 0 follows.
    p->TimeElapsed(kSecond);
    EXPECT_DOUBLE_EQ(p->GetStopPercent(), 1.0 / 3.0);
    EXPECT_FALSE(p->IsVrFrameComplete());
    EXPECT_EQ(output.Frames.back().face, 0);
    EXPECT_EQ(output.Frames.back().eye, 0);
}

// A VR frame whose key is that of the last frame made whole is not made
// again; a new key, or none, makes it.
TEST_F(PresentationPlaybackTest, AVrFrameThatNothingChangedIsRepeatedNotMade)
{
    PageElement* a = Add("A", 0, 0);
    auto p = Play(List(Step({a}, 0, 3)), false);
    p->SetVr();
    p->SetSize(8, 4);
    output.Key = {7, 8};
    Start(*p);
    const auto makeFrame = [&] {
        for (int render = 0; render < 12; ++render)
            p->TimeElapsed(render == 0 ? 0 : 16666);
    };
    makeFrame();
    ASSERT_TRUE(p->IsVrFrameComplete());
    EXPECT_FALSE(p->IsVrFrameRepeated());
    ASSERT_EQ(output.Frames.size(), 12u);
    // The generation takes the frame away: the writer has it.
    std::unique_ptr<std::uint8_t[]> taken = p->TakeLastBuffer(std::make_unique<std::uint8_t[]>(8 * 4 * 16));
    for (int frame = 0; frame < 3; ++frame)
    {
        // One call is now a whole frame: it draws no face and still reports completion. The clock
        // moves all the same, so an unchanged picture does not hold up the play.
        p->TimeElapsed(16666);
        EXPECT_TRUE(p->IsVrFrameComplete());
        EXPECT_TRUE(p->IsVrFrameRepeated());
    }
    EXPECT_EQ(output.Frames.size(), 12u);
    EXPECT_GT(p->GetStopPercent(), 0.0);
    // Something changed: the whole frame is made.
    output.Key = {7, 9};
    p->TimeElapsed(16666);
    // The call that finds a new key draws the first face at once, which makes 13 frames, and the
    // remaining eleven bring the total to 24.
    EXPECT_FALSE(p->IsVrFrameComplete());
    EXPECT_FALSE(p->IsVrFrameRepeated());
    EXPECT_EQ(output.Frames.size(), 13u);
    for (int render = 1; render < 12; ++render)
        p->TimeElapsed(16666);
    EXPECT_TRUE(p->IsVrFrameComplete());
    EXPECT_EQ(output.Frames.size(), 24u);
    // No key: every frame is made.
    output.Key.clear();
    makeFrame();
    makeFrame();
    EXPECT_FALSE(p->IsVrFrameRepeated());
    EXPECT_EQ(output.Frames.size(), 48u);
}

// A frame of the same key as one that was not made whole (the output had no
// key for it, or its buffer went missing) is made.
TEST_F(PresentationPlaybackTest, AVrFrameIsRepeatedOnlyAfterOneMadeWholeWithItsKey)
{
    PageElement* a = Add("A", 0, 0);
    auto p = Play(List(Step({a}, 0, 3)), false);
    p->SetVr();
    p->SetSize(8, 4);
    Start(*p);
    for (int render = 0; render < 12; ++render)
        p->TimeElapsed(render == 0 ? 0 : 16666);
    // The key comes only now: the frame made had none.
    output.Key = {1};
    // The current key is compared with the one held when the last frame was made. That frame had
    // none, so a new frame starts here.
    p->TimeElapsed(16666);
    EXPECT_FALSE(p->IsVrFrameRepeated());
    EXPECT_EQ(output.Frames.size(), 13u);
    // The buffer goes in the middle of the frame: the frame is not kept.
    p->TakeLastBuffer(nullptr);
    for (int render = 1; render < 12; ++render)
        p->TimeElapsed(16666);
    // From here on a buffer is present and the key is still {1}. What prevents a repeat is that
    // the previous frame lost its buffer after the first face, so the 25th render is the start of
    // a new frame.
    p->TakeLastBuffer(std::make_unique<std::uint8_t[]>(8 * 4 * 16));
    p->TimeElapsed(16666);
    EXPECT_FALSE(p->IsVrFrameRepeated());
    EXPECT_EQ(output.Frames.size(), 25u);
}

TEST_F(PresentationPlaybackTest, AnUnfinishedVrFrameGetsItsFacesEvenWhilePaused)
{
    PageElement* a = Add("A", 0, 0);
    auto p = Play(List(Step({a}, 0, 3)), false);
    p->SetVr();
    p->SetSize(8, 4);
    Start(*p);
    p->StopResumeKeyPressed();
    p->TimeElapsed(kSecond);
    p->TimeElapsed(kSecond);
    // A paused 2D play draws nothing, but here each call still adds a face, so that a frame can be
    // completed. GetVrFace gives the face to be drawn next, hence 2 after faces 0 and 1.
    EXPECT_EQ(output.Frames.size(), 2u);
    EXPECT_EQ(p->GetVrFace(), 2);
}

// A VR frame is made with the camera at the end of the advance, as a video
// frame is: the phases passed on the way draw no face, and the time left
// after them is carried on.
TEST_F(PresentationPlaybackTest, InVrAPhaseChangeCarriesTheRestAndDrawsOneFace)
{
    PageElement* a = Add("A", 0, 0);
    PageElement* b = Add("B", 300, 0);
    PageElement* c = Add("C", 600, 0);
    auto p = Play(List(Step({a}, 0, 1), Step({b}, 4, 1), Step({c}, 4, 1)), false);
    p->SetVr();
    p->SetSize(8, 4);
    Start(*p);
    for (int render = 0; render < 12; ++render)
        p->TimeElapsed(0);
    ASSERT_TRUE(p->IsVrFrameComplete());
    output.Frames.clear();
    // Out of the first stop, half way through the transition.
    p->TimeElapsed(3 * kSecond);
    EXPECT_FALSE(p->GetIsStopped());
    EXPECT_DOUBLE_EQ(p->GetTransitionPercent(), 0.5);
    ASSERT_EQ(output.Frames.size(), 1u);
    EXPECT_EQ(output.Frames[0].face, 0);
    EXPECT_EQ(output.Frames[0].eye, 0);
    EXPECT_FALSE(output.Frames[0].isStopped);
    // These eleven seconds complete the frame and must not reach the clock, which is why the
    // transition is still at 0.5 afterwards.
    for (int render = 1; render < 12; ++render)
        p->TimeElapsed(kSecond);
    ASSERT_TRUE(p->IsVrFrameComplete());
    EXPECT_DOUBLE_EQ(p->GetTransitionPercent(), 0.5);
    // Through the rest of the transition, the second stop and into the
    // next transition, a quarter of the way.
    output.Frames.clear();
    // The 4 seconds are used as 2 for the rest of the transition, 1 for B's stop and 1 of the 4
    // seconds towards C. Two phase boundaries are crossed, yet one face is drawn.
    p->TimeElapsed(4 * kSecond);
    EXPECT_EQ(p->GetCurrentIndex(), 1);
    EXPECT_FALSE(p->GetIsStopped());
    EXPECT_DOUBLE_EQ(p->GetTransitionPercent(), 0.25);
    ASSERT_EQ(output.Frames.size(), 1u);
    EXPECT_EQ(output.Frames[0].index, 1);
    EXPECT_FALSE(output.Frames[0].isStopped);
}

// ---- Data rows ----

TEST_F(PresentationPlaybackTest, DataRowsFollowTheStepsOfAPieChart)
{
    PageElement* pie = AddPie("P", 0, 0, {1, 2, 3});
    PageElement* a = Add("A", 300, 0);
    auto p = Play(List(Step({pie}, 0, 1, 0), Step({pie}, 1, 1, 1), Step({a}, 1, 1), Step({pie}, 1, 1, 2)));
    Start(*p);
    EXPECT_EQ(p->GetStopDataRowIndex(), 0);
    struct Expected
    {
        int stopRow, fromRow, toRow;
    };
    // Each entry: after the stop of step i ends, the transition to step i + 1.
    const Expected transitions[] = {{0, 0, 1}, {1, -1, -1}, {-1, 2, 2}};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(p->GetStopDataRowIndex(), transitions[i].stopRow);
        // Each round uses 2 seconds and 1 microsecond for phases of 2 seconds, so the play runs
        // ahead by one microsecond more each time. That small lead keeps every check just inside
        // the phase it is meant for.
        p->TimeElapsed(kSecond + 1);
        ASSERT_FALSE(p->GetIsStopped());
        EXPECT_EQ(p->GetTransitionFromDataRowIndex(), transitions[i].fromRow);
        EXPECT_EQ(p->GetTransitionToDataRowIndex(), transitions[i].toRow);
        p->TimeElapsed(kSecond);
    }
    EXPECT_EQ(p->GetStopDataRowIndex(), 2);
}

TEST_F(PresentationPlaybackTest, MovementsNameTheirRowByCreationIndex)
{
    PageElement* pie = AddPie("P", 0, 0, {1, 2, 3});
    PageElement* plain = Add("A", 300, 0);
    // Rows by creation index 0, 2, 1 after moving the last one up.
    pie->GetData()->MoveRowUp(2);
    auto p = std::make_unique<Presentation>();
    p->SetOutput(&output);
    auto first = Step({pie}, 0, 1, 2);
    auto missing = Step({pie}, 1, 1, 7);
    auto noSource = Step({plain}, 1, 1, 0);
    p->AddNavigation(first.get());
    p->AddNavigation(missing.get());
    p->AddNavigation(noSource.get());
    Start(*p);
    // The step asks for creation index 2, and that row now stands second, so the result is
    // position 1 and not 2.
    EXPECT_EQ(p->GetStopDataRowIndex(), 1);
    p->TimeElapsed(kSecond + 1);
    // No row has creation index 7, which gives -1 for the target, while the row being left is
    // still known.
    EXPECT_EQ(p->GetTransitionToDataRowIndex(), -1);
    EXPECT_EQ(p->GetTransitionFromDataRowIndex(), 1);
    p->TimeElapsed(2 * kSecond);
    // The target is now the plain element, which has no data, so even row index 0 gives -1.
    EXPECT_EQ(p->GetTransitionToDataRowIndex(), -1);
    p->Close();
    p->ClearMemory();
    // The movements were not the presentation's.
    EXPECT_EQ(first->GetPageElements().size(), 1u);
}

// ---- 2D camera ----

TEST_F(PresentationPlaybackTest, FocusFramesTheElementAtTheOutputsAspect)
{
    PageElement* a = Add("A", 0, 0, nullptr, 100, 60);
    ASSERT_DOUBLE_EQ(a->GetHeight(), 60.0);
    auto p = Play(List(Step({a}, 0, 3)));
    // Box (-50, -50)..(150, 110) about (50, 30); the zoom of 6.75 is held at 4.
    const auto focus = PresentationTestAccess::FindFocus(*p, {a});
    // At a zoom of 4 the output shows 480 by 270 units. Half of each on either side of the centre
    // (50, 30) gives -190 to 290 across and -105 to 165 upwards.
    EXPECT_DOUBLE_EQ(focus[0], -190.0);
    EXPECT_DOUBLE_EQ(focus[1], -105.0);
    EXPECT_DOUBLE_EQ(focus[2], 290.0);
    EXPECT_DOUBLE_EQ(focus[3], 165.0);
    EXPECT_DOUBLE_EQ(p->GetAspectRatio(), 1920.0 / 1080.0);
}

TEST_F(PresentationPlaybackTest, FocusCentresOnTheStepsElementOrOnAMovementsBox)
{
    PageElement* a = Add("A", 0, 0);
    PageElement* b = Add("B", 1000, 0);
    auto p = Play(List(Step({a}, 0, 3)));
    // Centred on B, the box widened to reach A: 2 x (1150 - (-50))... about B's centre.
    auto focus = PresentationTestAccess::FindFocus(*p, {a, b});
    EXPECT_DOUBLE_EQ((focus[0] + focus[2]) / 2.0, 1050.0);
    EXPECT_DOUBLE_EQ((focus[1] + focus[3]) / 2.0, 50.0);
    EXPECT_DOUBLE_EQ(focus[2] - focus[0], 2.0 * 1100.0);
    p->SetIsAutoNavigation(false);
    // Without automatic steps no single element leads: the box of both elements with its margin,
    // -50 to 1150, is framed as it is, 1200 wide about 550.
    focus = PresentationTestAccess::FindFocus(*p, {a, b});
    EXPECT_DOUBLE_EQ((focus[0] + focus[2]) / 2.0, 550.0);
    EXPECT_DOUBLE_EQ(focus[2] - focus[0], 1200.0);
}

TEST_F(PresentationPlaybackTest, AVeryWideStepIsFramedAtTheSmallestZoom)
{
    PageElement* a = Add("A", 0, 0);
    PageElement* b = Add("B", 3e8, 0);
    ASSERT_DOUBLE_EQ(b->GetX(), 3e8);
    auto p = Play(List(Step({a}, 0, 3)));
    const auto focus = PresentationTestAccess::FindFocus(*p, {a, b});
    // Reaching both elements would need about 6e8 units across, a zoom near 0.0000032. The zoom is
    // held at 0.00001, so the frame is 1.92e8 wide and does not hold the whole step.
    EXPECT_DOUBLE_EQ(focus[2] - focus[0], 1920.0 / 0.00001);
    const auto none = PresentationTestAccess::FindFocus(*p, {});
    // With no elements the frame falls back to a zoom of 1, as wide as the output in pixels.
    EXPECT_DOUBLE_EQ(none[2] - none[0], 1920.0);
}

TEST_F(PresentationPlaybackTest, TheFlipRisesThenFallsBack)
{
    struct Case
    {
        double percent, rotate, originX;
    };
    // The origin moves evenly, but the tilt does not mirror itself: it is 22.5 degrees a quarter
    // of the way in and 11.25 a quarter before the end, so the fall from 90 is steeper at first
    // than the rise was at its end.
    const Case cases[] = {{0.0, 0.0, 0.0}, {0.25, 22.5, 25.0}, {0.5, 90.0, 50.0}, {0.75, 11.25, 75.0}, {1.0, 0.0, 100.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.percent);
        const auto focus = PresentationTestAccess::TransitionFocus(c.percent);
        EXPECT_NEAR(focus[4], c.rotate, 1e-12);
        EXPECT_DOUBLE_EQ(focus[0], c.originX);
        EXPECT_DOUBLE_EQ(focus[1], c.percent * 10.0);
        EXPECT_DOUBLE_EQ(focus[2], 1000.0 + c.originX);
        EXPECT_DOUBLE_EQ(focus[3], 500.0 + c.percent * 10.0);
    }
}

TEST_F(PresentationPlaybackTest, The2dCameraMovesBetweenStops)
{
    PageElement* a = Add("A", 0, 0, nullptr, 100, 60);
    PageElement* b = Add("B", 1000, 0, nullptr, 100, 60);
    auto p = Play(List(Step({a}, 0, 2), Step({b}, 1, 2)));
    Start(*p);
    p->TimeElapsed(0);
    EXPECT_DOUBLE_EQ(RenderEngine::GetOrthoLeftPresentation(), -190.0);
    EXPECT_DOUBLE_EQ(RenderEngine::GetOrthoRightPresentation(), 290.0);
    EXPECT_DOUBLE_EQ(RenderEngine::GetOrthoBottomPresentation(), -105.0);
    EXPECT_DOUBLE_EQ(RenderEngine::GetOrthoTopPresentation(), 165.0);
    EXPECT_TRUE(a->IsCurrentTransition);

    // A quarter into the transition: a quarter of the way, flip 22.5 degrees.
    p->TimeElapsed(2 * kSecond + kSecond / 4);
    // A is framed from -190 and B from 810; a quarter of those 1000 units gives 60. The top does
    // not change because both elements have the same height and vertical position.
    EXPECT_DOUBLE_EQ(RenderEngine::GetOrthoLeftPresentation(), 60.0);
    EXPECT_DOUBLE_EQ(RenderEngine::GetOrthoTopPresentation(), 165.0);
    EXPECT_DOUBLE_EQ(RenderEngine::GetOrthoRotatePresentation(), 22.5);
    // The mark passes to the target as soon as the transition begins, not on arrival.
    EXPECT_FALSE(a->IsCurrentTransition);
    EXPECT_TRUE(b->IsCurrentTransition);

    // Half way: flat on its edge.
    p->TimeElapsed(kSecond / 4);
    EXPECT_DOUBLE_EQ(RenderEngine::GetOrthoLeftPresentation(), 310.0);
    EXPECT_DOUBLE_EQ(RenderEngine::GetOrthoRotatePresentation(), 90.0);

    // At the next stop: B framed, at rest.
    p->TimeElapsed(kSecond / 2 + 1);
    EXPECT_TRUE(p->GetIsStopped());
    EXPECT_DOUBLE_EQ(RenderEngine::GetOrthoLeftPresentation(), 810.0);
    EXPECT_DOUBLE_EQ(RenderEngine::GetOrthoRightPresentation(), 1290.0);
    EXPECT_DOUBLE_EQ(RenderEngine::GetOrthoRotatePresentation(), 0.0);
}

TEST_F(PresentationPlaybackTest, ALateFrameNeverLeavesAStopTilted)
{
    PageElement* a = Add("A", 0, 0);
    PageElement* b = Add("B", 1000, 0);
    auto p = Play(List(Step({a}, 0, 2), Step({b}, 4, 2)));
    Start(*p);
    p->TimeElapsed(2 * kSecond + kSecond);
    EXPECT_DOUBLE_EQ(p->GetRotate(), 22.5);
    // A stall: the rest of the transition and part of the stop in one frame.
    output.Frames.clear();
    // Three seconds finish the transition and one falls into B's stop, so no call ever lands on
    // the exact end of the flip. The tilt has to be reset on entering the stop, or it would keep
    // the last value drawn.
    p->TimeElapsed(4 * kSecond);
    ASSERT_TRUE(p->GetIsStopped());
    EXPECT_DOUBLE_EQ(p->GetRotate(), 0.0);
    EXPECT_DOUBLE_EQ(RenderEngine::GetOrthoRotatePresentation(), 0.0);
    // Phase changes in 2D draw frames of their own, so the ones drawn on the way are checked as
    // well as the last.
    for (const RecordedFrame& frame : output.Frames)
    {
        if (frame.isStopped)
        {
            EXPECT_DOUBLE_EQ(frame.rotate, 0.0);
        }
    }
}

TEST_F(PresentationPlaybackTest, ATransitionToAnotherPageCutsToItsCamera)
{
    Page* second = modeltest::AddPage(book, "Second");
    PageElement* a = Add("A", 0, 0, nullptr, 100, 60);
    PageElement* x = Add("X", 5000, 0, second, 100, 60);
    PageElement* y = Add("Y", 6000, 0, second, 100, 60);
    auto p = Play(List(Step({a}, 0, 1), Step({x}, 1, 1), Step({y}, 1, 1)));
    Start(*p);
    p->TimeElapsed(kSecond + 1);
    ASSERT_FALSE(p->GetIsStopped());
    // One microsecond into the transition the camera already stands at X's frame, 5000 - 190.
    // Positions on two pages have no common space to travel through, so there is neither movement
    // nor flip.
    EXPECT_DOUBLE_EQ(RenderEngine::GetOrthoLeftPresentation(), 4810.0);
    EXPECT_DOUBLE_EQ(RenderEngine::GetOrthoRotatePresentation(), 0.0);
    EXPECT_EQ(output.Frames.back().page, second);
    // On the same page the camera moves again.
    p->TimeElapsed(2 * kSecond + kSecond / 2 - 1);
    ASSERT_FALSE(p->GetIsStopped());
    EXPECT_EQ(p->GetCurrentIndex(), 1);
    EXPECT_DOUBLE_EQ(RenderEngine::GetOrthoLeftPresentation(), 5310.0);
}

TEST_F(PresentationPlaybackTest, AMovementMarksAllItsElementsAndStepsWithoutElementsAreHarmless)
{
    PageElement* a = Add("A", 0, 0);
    PageElement* b = Add("B", 300, 0);
    for (bool is2d : {true, false})
    {
        SCOPED_TRACE(is2d ? "2D" : "3D");
        // The steps are added as raw pointers and stay owned by the test; declared before the
        // presentation, they outlive it.
        auto movement = Step({a, b}, 0, 1);
        auto empty = Step({}, 1, 1);
        auto p = std::make_unique<Presentation>();
        p->SetIs2dRender(is2d);
        p->SetOutput(&output);
        p->SetSize(1920, 1080);
        p->AddNavigation(movement.get());
        p->AddNavigation(empty.get());
        Start(*p);
        p->TimeElapsed(0);
        EXPECT_TRUE(a->IsCurrentTransition);
        EXPECT_TRUE(b->IsCurrentTransition);
        output.Frames.clear();
        // The play lasts 3 seconds in all and this gives it 4, enough to go through the step
        // without elements and past the end.
        for (int i = 0; i < 8; ++i)
            p->TimeElapsed(kSecond / 2);
        EXPECT_TRUE(p->IsEnded());
        ASSERT_FALSE(output.Frames.empty());
        EXPECT_EQ(output.Frames.back().page, nullptr);
        EXPECT_TRUE(std::isfinite(RenderEngine::GetOrthoLeftPresentation()));
        EXPECT_TRUE(std::isfinite(RenderEngine::GetLookAtEyeX()));
    }
}

// ---- 3D camera ----

TEST_F(PresentationPlaybackTest, The3dEyeStandsBeyondTheElementByADistanceForTheOutput)
{
    PageElement* a = Add("A", 0, 0);
    PageElement* pie = AddPie("P", 300, 0, {1});
    a->Radius3d = 600;
    a->Tetha3d = 1.5;
    a->Z3d = -600;
    pie->Tetha3d = 0.0;
    pie->Z3d = 250;
    struct Case
    {
        double dpi;
        bool video, vr;
        double distance;
    };
    // On screen the distance falls with the square of the density: 1000 x (144 / 192)^2 = 562.5.
    // Video gives 675 at 192 dpi but the same 562.5 at 144. VR keeps 1000 at either density, even
    // when video is set too.
    const Case cases[] = {
        {192, false, false, 1000}, {144, false, false, 562.5}, {192, true, false, 675},
        {144, true, false, 562.5}, {192, false, true, 1000},   {144, true, true, 1000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        PrimaryWindow::SetDpiForTesting(c.dpi);
        Presentation p;
        if (c.video)
            p.SetVideo();
        if (c.vr)
            p.SetVr();
        const auto plain = PresentationTestAccess::FindLookAt(p, {a, pie});
        EXPECT_DOUBLE_EQ(plain[0], 600 + c.distance);
        EXPECT_DOUBLE_EQ(plain[1], 1.5);
        EXPECT_DOUBLE_EQ(plain[2], -600);
        // The first element of the step decides where the eye stands. The chart lies on the axis
        // with no radius, so the distance alone remains.
        const auto onAxis = PresentationTestAccess::FindLookAt(p, {pie, a});
        EXPECT_DOUBLE_EQ(onAxis[0], c.distance);
        EXPECT_DOUBLE_EQ(onAxis[2], 250);
        const auto none = PresentationTestAccess::FindLookAt(p, {});
        EXPECT_DOUBLE_EQ(none[0], c.distance);
        EXPECT_DOUBLE_EQ(none[1], 0.0);
        EXPECT_DOUBLE_EQ(none[2], 0.0);
    }
}

TEST_F(PresentationPlaybackTest, The3dCameraTurnsTheLongWayWithoutWrapping)
{
    PageElement* a = Add("A", 0, 0);
    PageElement* b = Add("B", 300, 0);
    a->Radius3d = 300;
    a->Tetha3d = 0.1;
    a->Z3d = 0;
    b->Radius3d = 600;
    b->Tetha3d = 6.0;
    b->Z3d = -600;
    auto p = Play(List(Step({a}, 0, 1), Step({b}, 2, 1)), false);
    Start(*p);
    p->TimeElapsed(0);
    EXPECT_DOUBLE_EQ(RenderEngine::GetLookAtEyeX(), 1300 * std::cos(0.1));
    EXPECT_DOUBLE_EQ(RenderEngine::GetLookAtEyeY(), 1300 * std::sin(0.1));
    EXPECT_DOUBLE_EQ(RenderEngine::GetLookAtEyeZ(), 0.0);
    // Half way: angle, distance and height half way, looking at the axis.
    p->TimeElapsed(2 * kSecond);
    ASSERT_FALSE(p->GetIsStopped());
    // The angle is the plain mean of 0.1 and 6.0. The short way across zero would be under 0.4
    // radians, but the camera takes the 5.9 the other way round.
    EXPECT_DOUBLE_EQ(p->GetLookAtTetha(), 3.05);
    EXPECT_DOUBLE_EQ(p->GetLookAtDistance(), 1450.0);
    EXPECT_DOUBLE_EQ(p->GetLookAtZ(), -300.0);
    EXPECT_DOUBLE_EQ(RenderEngine::GetLookAtEyeX(), 1450 * std::cos(3.05));
    EXPECT_DOUBLE_EQ(RenderEngine::GetLookAtCenterX(), 0.0);
    EXPECT_DOUBLE_EQ(RenderEngine::GetLookAtCenterY(), 0.0);
    EXPECT_DOUBLE_EQ(RenderEngine::GetLookAtCenterZ(), -300.0);
    // At the stop the eye stands beyond B.
    p->TimeElapsed(kSecond + 1);
    EXPECT_TRUE(p->GetIsStopped());
    EXPECT_DOUBLE_EQ(p->GetLookAtTetha(), 6.0);
    EXPECT_DOUBLE_EQ(RenderEngine::GetLookAtEyeZ(), -600.0);
}

TEST_F(PresentationPlaybackTest, AnAutomaticAnimationPlaysToItsEnd)
{
    Chain({"A", "B", "C"});
    for (bool all3d : {false, true})
    {
        SCOPED_TRACE(all3d ? "3D" : "2D");
        auto p = Build(all3d, true, 1, 2);
        p->SetSize(1280, 720);
        Start(*p);
        p->TimeElapsed(0);
        std::int64_t played = 0;
        // The limit of 60 seconds keeps a play that never ends from hanging the test.
        while (!p->IsEnded() && played < 60 * kSecond)
        {
            p->TimeElapsed(16666);
            played += 16666;
        }
        EXPECT_TRUE(p->IsEnded());
        // Everything but the first step's transition (zero here) is played.
        EXPECT_GE(played, p->TotalMicroSeconds());
        // The total is 8 seconds: 480 frames of 16666 make 7999680 microseconds and the 481st
        // passes the end at 8016346. The bound is strict, so a total that is an exact multiple of
        // the frame time would fail here, since the end needs time beyond the total.
        EXPECT_LT(played, p->TotalMicroSeconds() + 16666);
        p->Close();
        p->ClearMemory();
        EXPECT_TRUE(p->GetNavigations().empty());
    }
}

TEST_F(PresentationPlaybackTest, SizesWithoutAUsableHeightGiveAnAspectOfOne)
{
    Presentation p;
    EXPECT_DOUBLE_EQ(p.GetAspectRatio(), 1.0);
    // A height of zero would make the ratio a division by zero, so it gives 1, like a size that
    // was never set.
    p.SetSize(1920, 0);
    EXPECT_DOUBLE_EQ(p.GetAspectRatio(), 1.0);
}
}

// ---- Through the render engine ----

namespace
{
TEST_F(PresentationPlaybackTest, VideoAndVrFramesComeFromTheRenderEngine)
{
    REQUIRE_GL_CONTEXT(context, 64, 64);
    PageElement* a = Add("A", 0, 0);
    {
        auto p = Play(List(Step({a}, 0, 1)));
        // Play has attached the recording output; removing it before Start makes the frames come
        // from the render engine itself.
        p->SetOutput(nullptr);
        p->SetVideo();
        p->SetSize(64, 36);
        Start(*p);
        p->TimeElapsed(0);
        const std::uint8_t* frame = p->GetLastBuffer();
        ASSERT_NE(frame, nullptr);
        bool opaque = true;
        bool uniform = true;
        for (int i = 0; i < 64 * 36; ++i)
        {
            opaque = opaque && frame[4 * i + 3] == 255;
            // Compares the three colour bytes of each pixel with those of the first pixel, so a
            // single differing pixel is enough to show that something was drawn.
            uniform = uniform && std::equal(frame + 4 * i, frame + 4 * i + 3, frame);
        }
        EXPECT_TRUE(opaque);
        // The element stands out from the background.
        EXPECT_FALSE(uniform);
    }
    {
        // The steps are made by hand and no 3D layout has run, so the element is given its place
        // on a ring here.
        a->Radius3d = 300;
        a->Tetha3d = 1.5;
        auto p = Play(List(Step({a}, 0, 1)), false);
        p->SetOutput(nullptr);
        p->SetVr();
        p->SetSize(16, 16);
        Start(*p);
        for (int render = 0; render < 12; ++render)
            p->TimeElapsed(0);
        EXPECT_TRUE(p->IsVrFrameComplete());
        EXPECT_NE(p->GetLastBuffer(), nullptr);
        p->Close();
        p->ClearMemory();
    }
}
}
