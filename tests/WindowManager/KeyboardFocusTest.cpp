// The keyboard as the user meets it under openbox (and under i3, in
// I3EndToEndTest.cpp): every box and dialog has it when it appears,
// whichever window had it before, a window that closes gives it back to the
// window that opened it though another program had it meanwhile, a program
// minimised while a window of it was open comes back with one request of
// its taskbar entry, and a box answered while the program is minimised
// leaves it for one click of a real taskbar to bring back.
#include "tests/WindowManager/KeyboardFocusTest.h"

#include <QtCore/QStandardPaths>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using wm::kPresentationTitle;
using wm::WaitFor;

TEST_F(KeyboardFocusTest, EveryBoxAndDialogHasTheKeyboardWhenItAppears)
{
    isAttentionAnswered_ = false;
    ASSERT_NO_FATAL_FAILURE(Start(true));
    PlayWithTheKeyboard(5);
}

// Another program's window is open, and the user gave it the keyboard (its
// taskbar entry) and came back (Alt+Tab) while a window of the program was
// open: when that window closes, by its keys, the window that opened it
// has the keyboard again, not the other program's, which the manager had
// focused last before.
TEST_F(KeyboardFocusTest, AClosingWindowGivesTheKeyboardToTheMainWindowNotToAnotherProgram)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    const std::uint32_t other = OpenOtherWindow(QStringLiteral("Other program"));
    ASSERT_NE(other, 0u) << "the other program's window did not open";
    CloseWithAnotherProgramOpen(other, [this, other](std::uint32_t, const ClosingCase&) {
        x_->Activate(other);
        ASSERT_TRUE(Keys(other, {QStringLiteral("alt+Tab")}));
    });
}

namespace
{
struct MinimisedCase
{
    const char* Title;
    std::function<void()> Open;
    // Closing the window plays the presentation (the box's answer).
    bool Plays;
};
} // namespace

// Minimised while a dialog or a box is open, then the window closed: one
// request of the taskbar brings the program back with the keyboard.
TEST_F(KeyboardFocusTest, AProgramMinimisedWhileAWindowWasOpenComesBackWithOneRequest)
{
    isAttentionAnswered_ = false;
    ASSERT_NO_FATAL_FAILURE(Start(true));
    const std::vector<MinimisedCase> windows = {
        {"About Talvermind Zavu", [this] { ChooseMenuItem(4, 1); }, false},
        {"Attention", [this] { PlayFromAnimationSettings(2); }, true}, // Auto animate in 2D, Ok
    };
    for (const MinimisedCase& c : windows)
    {
        SCOPED_TRACE(c.Title);
        ASSERT_NO_FATAL_FAILURE(c.Open());
        const std::uint32_t window = WaitForActiveWindow(c.Title);
        ASSERT_NE(window, 0u) << "the window did not open";
        ASSERT_TRUE(Xdotool({QStringLiteral("windowminimize"), QString::number(main_)}));
        ASSERT_TRUE(WaitFor([this] { return !x_->IsShown(main_); })) << "the program was not minimised";
        x_->Close(window);
        ASSERT_TRUE(WaitUntilGone(c.Title)) << "the window did not close";
        if (c.Plays)
        {
            // The box's answer plays the presentation: Esc ends it.
            const std::uint32_t presentation = WaitForActiveWindow(kPresentationTitle);
            ASSERT_NE(presentation, 0u) << "the answer did not play the presentation";
            ASSERT_TRUE(Keys(presentation, {QStringLiteral("Escape")}));
            ASSERT_TRUE(WaitUntilGone(kPresentationTitle));
        }
        ASSERT_TRUE(Sync() && Settle());

        x_->Activate(main_);
        EXPECT_TRUE(WaitFor([this] { return x_->IsShown(main_) && HasTheKeyboard(main_); }))
            << "one request did not bring the program back; the active window is " << Name(ActiveWindow());
        // Back as it was for the next window.
        for (int attempt = 0; attempt < 3 && !x_->IsShown(main_); ++attempt)
        {
            x_->Activate(main_);
            WaitFor([this] { return x_->IsShown(main_); }, 10000);
        }
        ASSERT_TRUE(x_->IsShown(main_));
        ASSERT_TRUE(WaitForKeyboard(main_));
    }
}

// A box that comes up while the program is minimised (a video finished) and
// is answered there leaves the program minimised, and one click on the
// program's entry in a real taskbar (tint2) brings it back. The taskbar takes
// a click on the entry of the active program for a request to minimise it,
// so the manager must not go on naming the gone box active.
TEST_F(KeyboardFocusTest, ABoxAnsweredWhileTheProgramIsMinimisedLeavesItForTheTaskbarToBringBack)
{
    if (QStandardPaths::findExecutable(QStringLiteral("tint2")).isEmpty())
        GTEST_SKIP() << "tint2 is not installed (tools/setup.sh installs it)";
    // A taskbar of one row of task buttons along the bottom, 200 pixels each.
    const QString taskbarConfiguration = home_.path() + QStringLiteral("/tint2rc");
    {
        QFile file(taskbarConfiguration);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("panel_items = T\npanel_position = bottom left horizontal\npanel_size = 100% 40\n"
                   "panel_margin = 0 0\npanel_padding = 0 0 0\nstrut_policy = follow_size\n"
                   "taskbar_mode = single_desktop\ntaskbar_padding = 0 0 0\n"
                   "task_maximum_size = 200 40\ntask_padding = 0 0 0\ntask_text = 1\n"
                   "mouse_left = toggle_iconify\n");
    }
    QProcess taskbar;
    taskbar.setProcessEnvironment(Environment(QProcessEnvironment::systemEnvironment()));
    taskbar.setProcessChannelMode(QProcess::MergedChannels);
    taskbar.start(QStringLiteral("tint2"), {QStringLiteral("-c"), taskbarConfiguration});
    ASSERT_TRUE(taskbar.waitForStarted(wm::kLimit));
    const std::unique_ptr<QProcess, void (*)(QProcess*)> endTaskbar(&taskbar, [](QProcess* process) {
        process->kill();
        process->waitForFinished(5000);
    });
    // The taskbar has taken its strip of the screen.
    ASSERT_TRUE(WaitFor([this] {
        const std::vector<std::uint32_t> workArea = x_->Values(x_->Root(), "_NET_WORKAREA");
        return workArea.size() >= 4 && workArea[3] == 1080 - 40;
    })) << "the taskbar did not come up";

    isAttentionAnswered_ = false;
    ASSERT_NO_FATAL_FAILURE(Start(true));
    // A short video: the first page, no transition, a one-second stop, 720p.
    ASSERT_TRUE(ChooseMenuItem(3, 2));
    const std::uint32_t settings = WaitForActiveWindow("Animation settings");
    ASSERT_NE(settings, 0u);
    const QRect area = x_->ClientArea(settings);
    // A click at a point of the dialog, and a choice from a list there.
    const auto click = [this, &area](int x, int y) { Click(area.left() + x, area.top() + y); };
    const auto choose = [this, &click, settings](int x, int y, const QStringList& keys) {
        click(x, y);
        ASSERT_TRUE(Keys(settings, keys));
    };
    click(280, 75);  // "Current page"
    click(280, 245); // "Generate video file"
    choose(Pick(520, 435) + 100, Pick(227, 232) + 20,
           {QStringLiteral("Home"), QStringLiteral("Down"), QStringLiteral("Return")}); // 720p
    choose(Pick(300, 215) + 30, 546, {QStringLiteral("Home"), QStringLiteral("Return")}); // no transition
    choose(Pick(820, 695) + 30, 546,
           {QStringLiteral("Home"), QStringLiteral("Down"), QStringLiteral("Return")}); // one second
    click(600, 685); // Ok
    const std::uint32_t save = WaitForActiveWindow("Generate video file");
    ASSERT_NE(save, 0u) << "Ok asked for no file name";
    ASSERT_TRUE(TypeText(save, home_.path() + QStringLiteral("/made.wmv")));
    ASSERT_TRUE(Keys(save, {QStringLiteral("Return")}));
    ASSERT_NE(WaitForWindow("Please wait..."), 0u) << "the video did not start";

    // Minimised from its taskbar entry while the video is made.
    const QPoint entry(100, 1080 - 20);
    Click(entry.x(), entry.y());
    ASSERT_TRUE(WaitFor([this] { return !x_->IsShown(main_); })) << "the taskbar did not minimise the program";
    const std::uint32_t box = WaitForWindow("Attention", 600000);
    ASSERT_NE(box, 0u) << "the video did not end with its box";
    ASSERT_FALSE(x_->IsShown(main_)) << "the video's end brought the program back";
    // The user answers the box.
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(box)});
    ASSERT_TRUE(Keys(box, {QStringLiteral("Return")}));
    ASSERT_TRUE(WaitUntilGone("Attention")) << "Return did not answer the box";
    ASSERT_TRUE(Sync() && Settle());
    EXPECT_FALSE(x_->IsShown(main_)) << "closing the box brought the minimised program back";
    EXPECT_NE(ActiveWindow(), box) << "the manager still names the gone box active";

    Click(entry.x(), entry.y());
    EXPECT_TRUE(WaitFor([this] { return x_->IsShown(main_); }))
        << "one click on the taskbar entry did not bring the program back; the active window is "
        << Name(ActiveWindow());
}
