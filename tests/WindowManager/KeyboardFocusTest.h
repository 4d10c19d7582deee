#pragma once
// The keyboard tests' fixture, under openbox (KeyboardFocusTest.cpp) and
// under i3 (I3EndToEndTest.cpp): what both play.
#include "tests/WindowManager/WindowManagerFixture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class KeyboardFocusTest : public WindowManagerEndToEndTest
{
protected:
    void TearDown() override
    {
        others_.clear();
        WindowManagerEndToEndTest::TearDown();
    }

    // Opens another program's window of that title (xev's: xmessage ends
    // itself when i3 leaves a new window unplaced beside a full-screen
    // one), which the manager places as it places any (i3 tiles it); it
    // closes at the latest when the test ends.
    std::uint32_t OpenOtherWindow(const QString& title)
    {
        auto process = std::unique_ptr<QProcess, void (*)(QProcess*)>(new QProcess(), [](QProcess* p) {
            p->kill();
            p->waitForFinished(5000);
            delete p;
        });
        process->setProcessEnvironment(Environment(QProcessEnvironment::systemEnvironment()));
        process->start(QStringLiteral("xev"), {QStringLiteral("-name"), title});
        others_.push_back(std::move(process));
        return WaitForWindow(title.toStdString());
    }

    // A window of the program that the main window opens, and the key that
    // closes it.
    struct ClosingCase
    {
        const char* Title;
        // Opens it; the main window has the keyboard.
        std::function<void()> Open;
        const char* CloseKey;
        // It takes the keyboard back itself when another program's window
        // gets it (an output window); the user brings back any other.
        bool TakesTheKeyboardBack;
    };

    // The full-screen page and the presentation (the "Attention" box
    // answered), a dialog and a box, each closed by its keys.
    std::vector<ClosingCase> ClosingCases() const
    {
        const auto key = [this](const char* name) {
            return [this, name] { ASSERT_TRUE(Keys(main_, {QString::fromLatin1(name)})); };
        };
        const auto play = [this] {
            ASSERT_TRUE(Keys(main_, {QStringLiteral("F2")}));
            const std::uint32_t settings = WaitForActiveWindow("Animation settings");
            ASSERT_NE(settings, 0u) << "F2 opened no animation settings";
            const QRect area = x_->ClientArea(settings);
            Click(area.left() + 600, area.top() + 685); // Ok
        };
        const auto menu = [this](int n, int k) { return [this, n, k] { ASSERT_TRUE(ChooseMenuItem(n, k)); }; };
        return {
            {wm::kFullScreenTitle, key("F5"), "Escape", true},
            {wm::kFullScreenTitle, key("F5"), "alt+F4", true},
            {wm::kPresentationTitle, play, "Escape", true},
            {wm::kPresentationTitle, play, "alt+F4", true},
            {"About Talvermind Zavu", menu(4, 1), "alt+F4", false},
            {"Summary", menu(0, 4), "Escape", false},
        };
    }

    // Each window of ClosingCases() opens from the main window while
    // another program's window (other) is open; the user gives other the
    // keyboard through the manager and comes back (lookAway), then closes
    // the window: the main window has the keyboard again, and the key
    // pressed next opens the full-screen page, so none goes to other.
    void CloseWithAnotherProgramOpen(std::uint32_t other,
                                     const std::function<void(std::uint32_t window, const ClosingCase&)>& lookAway)
    {
        for (const ClosingCase& c : ClosingCases())
        {
            SCOPED_TRACE(std::string(c.Title) + ", closed by " + c.CloseKey);
            ClickTheEditor();
            ASSERT_TRUE(WaitForKeyboard(main_)) << "a click did not give the main window the keyboard";
            ASSERT_NO_FATAL_FAILURE(c.Open());
            const std::uint32_t window = WaitForActiveWindow(c.Title);
            ASSERT_NE(window, 0u) << "the window did not open with the keyboard";
            // The program has done with opening it (an activation it asked
            // for would take the keyboard back from the other program).
            ASSERT_TRUE(Sync() && Settle());
            ASSERT_NO_FATAL_FAILURE(lookAway(window, c));
            ASSERT_TRUE(WaitForKeyboard(window)) << "the window did not get the keyboard back";
            ASSERT_TRUE(Keys(window, {QString::fromLatin1(c.CloseKey)}));
            ASSERT_TRUE(WaitUntilGone(c.Title)) << c.CloseKey << " did not close the window";
            // Whoever has the keyboard now keeps it, once all is at rest.
            ASSERT_TRUE(wm::WaitFor([&] { return HasTheKeyboard(main_) || HasTheKeyboard(other); }) && Sync() &&
                        Settle());
            const bool isBack = HasTheKeyboard(main_);
            EXPECT_TRUE(isBack) << "the main window did not get the keyboard back; the active window is "
                                << Name(ActiveWindow()) << ", the input focus " << Name(x_->InputFocus())
                                << (HasTheKeyboard(other) ? " (the other program's window)" : "");
            if (!isBack)
                continue;
            ASSERT_TRUE(Keys(main_, {QStringLiteral("F5")}));
            const std::uint32_t page = WaitForActiveWindow(wm::kFullScreenTitle);
            EXPECT_NE(page, 0u) << "the key pressed next did not reach the program";
            ASSERT_TRUE(page == 0 || Keys(page, {QStringLiteral("Escape")}));
            ASSERT_TRUE(WaitUntilGone(wm::kFullScreenTitle));
            ASSERT_TRUE(WaitForKeyboard(main_)) << "the main window did not get the keyboard back";
        }
    }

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

private:
    std::vector<std::unique_ptr<QProcess, void (*)(QProcess*)>> others_;
};
