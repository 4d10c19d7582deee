#pragma once
// The keyboard tests' fixture, under openbox (KeyboardFocusTest.cpp) and
// under i3 (I3EndToEndTest.cpp): what both play.
#include "tests/WindowManager/WindowManagerFixture.h"

#include <cstdint>
#include <string>

class KeyboardFocusTest : public WindowManagerEndToEndTest
{
protected:
    // F2 opens the animation settings, Ok (Display is chosen) the
    // "Attention" box: each has the keyboard, the box also once all is at
    // rest, and Return answers the box at once, so the presentation plays
    // (Esc ends it). Several times: the keyboard went astray now and then only.
    void PlayWithTheKeyboard(int times)
    {
        for (int time = 0; time < times; ++time)
        {
            SCOPED_TRACE("time " + std::to_string(time));
            ClickTheEditor();
            ASSERT_TRUE(Keys(main_, {QStringLiteral("F2")}));
            const std::uint32_t settings = WaitForWindow("Animation settings");
            ASSERT_NE(settings, 0u) << "F2 opened no animation settings";
            ASSERT_TRUE(WaitForKeyboard(settings)) << "the settings opened without the keyboard";
            const QRect area = x_->ClientArea(settings);
            Click(area.left() + 600, area.top() + 685); // Ok
            const std::uint32_t box = WaitForWindow("Attention");
            ASSERT_NE(box, 0u) << "Ok showed no box";
            EXPECT_TRUE(WaitForKeyboard(box)) << "the box opened without the keyboard (the manager's active window: "
                                              << Name(ActiveWindow()) << ", the box: " << Name(box) << ")";
            ASSERT_TRUE(Sync() && Settle());
            EXPECT_TRUE(HasTheKeyboard(box)) << "the box lost the keyboard";
            ASSERT_TRUE(Keys(box, {QStringLiteral("Return")}));
            const std::uint32_t presentation = WaitForActiveWindow(wm::kPresentationTitle);
            ASSERT_NE(presentation, 0u) << "Return did not answer the box";
            ASSERT_TRUE(Keys(presentation, {QStringLiteral("Escape")}));
            ASSERT_TRUE(WaitUntilGone(wm::kPresentationTitle)) << "Esc did not end the presentation";
            ASSERT_TRUE(WaitForKeyboard(main_)) << "the main window did not get the keyboard back";
        }
    }
};
