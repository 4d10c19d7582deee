// The real program under openbox: every dialog (the video's wait window too)
// stays above the window that owns it whatever the user clicks, the main
// window stays over the work area, dialogs at the bottom left sit above the
// bottom panel, the drop-down menu, the floating drag button and the
// full-screen and presentation windows have no taskbar entries, and the
// output windows stay above the main window with the keyboard.
#include "tests/WindowManager/WindowManagerFixture.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

using wm::Contains;
using wm::kFullScreenTitle;
using wm::kPresentationTitle;
using wm::WaitFor;

namespace
{
struct DialogCase
{
    const char* Title;
    std::function<void()> Open;
    bool IsBottomLeft;
    int Height;
};
} // namespace

TEST_F(WindowManagerEndToEndTest, EveryDialogStaysAboveTheMainWindowWhateverTheUserClicks)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    const int height = PrimaryWindow::GetHeight();
    auto menu = [this](int n, int k) { return [this, n, k] { ChooseMenuItem(n, k); }; };
    const std::vector<DialogCase> dialogs = {
        {"About Talvermind Zavu", menu(4, 1), false, 470},
        {"Credits", menu(4, 2), false, 500},
        {"License agreement", menu(4, 4), false, 600},
        {"Page backgrounds", menu(2, 6), false, 400},
        {"Export to image options", menu(2, 5), false, 300},
        {"Animation settings", menu(3, 2), false, 800},
        // The Pages panel's selector, then its "Edit page" button.
        {"Edit page",
         [this, height] {
             Click(115, height - 26);
             Click(24, height - 68);
         },
         true, 260},
    };
    for (const DialogCase& dialog : dialogs)
    {
        SCOPED_TRACE(dialog.Title);
        dialog.Open();
        const std::uint32_t window = WaitForActiveWindow(dialog.Title);
        ASSERT_NE(window, 0u) << "the dialog did not open with the keyboard";

        // The manager knows its owner and that it is a dialog.
        EXPECT_EQ(x_->Values(window, "WM_TRANSIENT_FOR"), std::vector<std::uint32_t>{main_});
        EXPECT_TRUE(Contains(x_->AtomNames(window, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG"));
        // Its frame has a close box and no maximise.
        const std::vector<std::string> actions = x_->AtomNames(window, "_NET_WM_ALLOWED_ACTIONS");
        EXPECT_TRUE(Contains(actions, "_NET_WM_ACTION_CLOSE"));
        EXPECT_FALSE(Contains(actions, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
        EXPECT_FALSE(Contains(actions, "_NET_WM_ACTION_MAXIMIZE_VERT"));
        const std::vector<std::uint32_t> motif = x_->Values(window, "_MOTIF_WM_HINTS");
        ASSERT_GE(motif.size(), 3u);
        EXPECT_EQ(motif[1] & ((1u << 3) | (1u << 4)), 0u) << "the program asks for minimise or maximise";
        EXPECT_EQ(motif[2] & ((1u << 5) | (1u << 6)), 0u) << "the program asks for minimise or maximise buttons";

        if (dialog.IsBottomLeft)
        {
            // Its own area ends just above the bottom panel, 7 pixels from
            // the left; the frame goes around it.
            const QRect area = x_->ClientArea(window);
            EXPECT_EQ(area.left(), 7);
            EXPECT_EQ(area.top() + area.height(),
                      height - static_cast<int>(1.04 * PrimaryWindow::GetWidgetHeight()));
            EXPECT_EQ(area.height(), dialog.Height);
        }

        // A click on the main window leaves the dialog on top.
        ClickTheEditor();
        ASSERT_TRUE(Sync() && Settle());
        EXPECT_EQ(Name(x_->Top()), Name(window)) << "the main window came over the dialog";
        Click(PrimaryWindow::GetWidth() / 2, th_ / 2);
        ASSERT_TRUE(Sync() && Settle());
        EXPECT_EQ(Name(x_->Top()), Name(window)) << "the main window came over the dialog";

        x_->Close(window);
        ASSERT_TRUE(WaitUntilGone(dialog.Title)) << "the dialog did not close";
        EXPECT_TRUE(WaitForKeyboard(main_)) << "the main window did not get the keyboard back";
    }
}

TEST_F(WindowManagerEndToEndTest, TheColourPaletteStaysAboveThePageBackgroundsDialog)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    ASSERT_TRUE(ChooseMenuItem(2, 6));
    const std::uint32_t backgrounds = WaitForActiveWindow("Page backgrounds");
    ASSERT_NE(backgrounds, 0u);
    const QRect area = x_->ClientArea(backgrounds);
    Click(area.left() + Pick(520, 375) + 12, area.top() + Pick(52, 45) + 25); // editor row: "Select color"
    Click(area.left() + Pick(695, 495) + 33, area.top() + Pick(45, 40) + 33); // its swatch
    const std::uint32_t palette = WaitForActiveWindow("Select color");
    ASSERT_NE(palette, 0u);
    EXPECT_EQ(x_->Values(palette, "WM_TRANSIENT_FOR"), std::vector<std::uint32_t>{backgrounds});

    // A click on the page backgrounds dialog, then on the editor.
    Click(area.left() + 30, area.top() + area.height() - 30);
    ASSERT_TRUE(Sync() && Settle());
    EXPECT_EQ(Name(x_->Top()), Name(palette)) << "the palette went behind its owner";
    ClickTheEditor();
    ASSERT_TRUE(Sync() && Settle());
    const std::vector<std::uint32_t> stacking = x_->Stacking();
    ASSERT_GE(stacking.size(), 3u);
    EXPECT_EQ(Name(stacking.back()), Name(palette));
    EXPECT_EQ(Name(stacking[stacking.size() - 2]), Name(backgrounds));
}

TEST_F(WindowManagerEndToEndTest, AfterNoToTheVrQuestionTheAnimationSettingsAreStillOnTop)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    ASSERT_TRUE(ChooseMenuItem(3, 1)); // "Auto animate in 3D"
    const std::uint32_t settings = WaitForActiveWindow("Animation settings");
    ASSERT_NE(settings, 0u);
    const QRect area = x_->ClientArea(settings);
    Click(area.left() + 280, area.top() + 245); // "Generate video file"
    Click(area.left() + Pick(520, 435) + 100, area.top() + Pick(227, 232) + 20); // the size
    ASSERT_TRUE(Keys(settings, {QStringLiteral("Home"), QStringLiteral("Down"), QStringLiteral("Down"),
                                QStringLiteral("Down"), QStringLiteral("Down"),
                                QStringLiteral("Return")})); // VR 360 (2048x2048)
    Click(area.left() + 600, area.top() + 685); // Ok
    const std::uint32_t question = WaitForActiveWindow("Warning");
    ASSERT_NE(question, 0u) << "the VR question was not asked";
    EXPECT_EQ(Name(x_->Top()), Name(question));
    // No: the right one of the buttons at the right of the box's bottom band.
    const QRect box = x_->ClientArea(question);
    Click(box.left() + box.width() - 74, box.top() + box.height() - 50);
    ASSERT_TRUE(WaitUntilGone("Warning"));

    EXPECT_TRUE(WaitForKeyboard(settings)) << "the settings did not get the keyboard back";
    EXPECT_EQ(Name(x_->Top()), Name(settings)) << "the settings went behind the main window";
    ClickTheEditor();
    ASSERT_TRUE(Sync() && Settle());
    EXPECT_EQ(Name(x_->Top()), Name(settings)) << "the settings went behind the main window";
}

TEST_F(WindowManagerEndToEndTest, TheWaitWindowStaysAboveTheEditorWhileAVideoIsMade)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    ASSERT_TRUE(ChooseMenuItem(3, 2)); // "Auto animate in 2D"
    const std::uint32_t settings = WaitForActiveWindow("Animation settings");
    ASSERT_NE(settings, 0u);
    const QRect area = x_->ClientArea(settings);
    Click(area.left() + 280, area.top() + 245); // "Generate video file": every page, 1080p
    Click(area.left() + 600, area.top() + 685); // Ok
    const std::uint32_t save = WaitForActiveWindow("Generate video file");
    ASSERT_NE(save, 0u) << "no save dialog";
    ASSERT_TRUE(TypeText(save, home_.path() + QStringLiteral("/video.webm")));
    ASSERT_TRUE(Keys(save, {QStringLiteral("Return")}));

    const std::uint32_t wait = WaitForWindow("Please wait...");
    ASSERT_NE(wait, 0u) << "the wait window is not shown";
    EXPECT_EQ(x_->Values(wait, "WM_TRANSIENT_FOR"), std::vector<std::uint32_t>{main_});
    ClickTheEditor();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(x_->IsShown(wait));
    EXPECT_EQ(Name(x_->Top()), Name(wait)) << "the main window came over the wait window and its Stop";
}

TEST_F(WindowManagerEndToEndTest, TheMainWindowStaysOverTheWorkArea)
{
    wm::Panel panel(*x_);
    ASSERT_TRUE(WaitFor([this] {
        const std::vector<std::uint32_t> workArea = x_->Values(x_->Root(), "_NET_WORKAREA");
        return workArea.size() >= 4 && workArea[3] == 1080 - wm::Panel::HEIGHT;
    })) << "the panel did not change the work area";
    ASSERT_NO_FATAL_FAILURE(Start(false));
    const QRect workArea(0, 0, 1920, 1080 - wm::Panel::HEIGHT);
    EXPECT_EQ(x_->ClientArea(main_), workArea);

    // The user drags it away with Alt held, or resizes it with Alt and the
    // right button (openbox's bindings).
    for (const auto& [button, from, to] : {std::tuple<int, QPoint, QPoint>{1, QPoint(1000, 500), QPoint(1300, 700)},
                                           std::tuple<int, QPoint, QPoint>{3, QPoint(1800, 900), QPoint(1500, 800)}})
    {
        SCOPED_TRACE(button == 1 ? "moved" : "resized");
        const QString b = QString::number(button);
        MoveTo(from);
        ASSERT_TRUE(PressKey(main_, QStringLiteral("alt")));
        Xdotool({QStringLiteral("mousedown"), b});
        for (int step = 1; step <= 5; ++step)
            MoveTo(from + (to - from) * step / 5);
        Xdotool({QStringLiteral("mouseup"), b});
        ReleaseKey(QStringLiteral("alt"));
        ASSERT_TRUE(Sync() && Settle());
        EXPECT_EQ(x_->ClientArea(main_), workArea) << "the window manager moved or resized the main window";
    }

    // The panel goes to the top: the window follows the work area.
    panel.MoveToTop();
    const QRect moved(0, wm::Panel::HEIGHT, 1920, 1080 - wm::Panel::HEIGHT);
    EXPECT_TRUE(WaitFor([&] { return x_->ClientArea(main_) == moved; }))
        << "the main window is at " << x_->ClientArea(main_).y() << " under the panel";
}

TEST_F(WindowManagerEndToEndTest, TheDropDownMenuTheDragButtonAndTheOutputWindowsHaveNoTaskbarEntry)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    // Managed with the state that keeps it out of taskbars and pagers, or
    // not managed at all (a menu, a pop-up).
    auto skipsTheTaskbar = [this](std::uint32_t window) {
        const std::vector<std::string> state = x_->AtomNames(window, "_NET_WM_STATE");
        return x_->IsUnmanaged(window) ||
               (Contains(state, "_NET_WM_STATE_SKIP_TASKBAR") && Contains(state, "_NET_WM_STATE_SKIP_PAGER"));
    };
    // The File menu's drop-down, twice (a manager forgets a hidden window's state).
    for (int time = 0; time < 2; ++time)
    {
        const QPoint title = MenuTitle(0);
        Click(title.x(), title.y());
        const std::uint32_t dropDown = WaitForWindow("ExpandedMenuWindow1");
        ASSERT_NE(dropDown, 0u) << "the drop-down did not open";
        EXPECT_TRUE(skipsTheTaskbar(dropDown)) << "time " << time;
        ClickTheEditor();
        ASSERT_TRUE(WaitFor([&] { return !x_->IsShown(dropDown); }));
    }

    // The floating button while a palette tile is dragged over the view.
    const QPoint tile = endtoend::FirstPaletteTile();
    const int side = static_cast<int>(0.416 * PrimaryWindow::GetWidgetHeight());
    const auto floatingButton = [&] { return FloatingWindowOfSize(QSize(side, side)); };
    Drag(tile, tile + QPoint(800, -480), false);
    std::uint32_t button = 0;
    EXPECT_TRUE(WaitFor([&] { return (button = floatingButton()) != 0; })) << "no floating button";
    if (button)
    {
        EXPECT_TRUE(skipsTheTaskbar(button));
    }
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_TRUE(WaitFor([&] { return floatingButton() == 0; })) << "the floating button stayed";

    // The full-screen page (View > Full screen), closed with Esc.
    ASSERT_TRUE(ChooseMenuItem(2, 4));
    const std::uint32_t fullScreen = WaitForActiveWindow(kFullScreenTitle);
    ASSERT_NE(fullScreen, 0u);
    EXPECT_TRUE(skipsTheTaskbar(fullScreen));
    ASSERT_TRUE(Keys(fullScreen, {QStringLiteral("Escape")}));
    ASSERT_TRUE(WaitUntilGone(kFullScreenTitle));

    // The presentation (Presentation > Auto animate in 2D, Ok to display it).
    ASSERT_NO_FATAL_FAILURE(PlayFromAnimationSettings(2));
    const std::uint32_t presentation = WaitForActiveWindow(kPresentationTitle);
    ASSERT_NE(presentation, 0u);
    EXPECT_TRUE(skipsTheTaskbar(presentation));
    ASSERT_TRUE(Keys(presentation, {QStringLiteral("Escape")}));
    EXPECT_TRUE(WaitUntilGone(kPresentationTitle));
}

namespace
{
struct OutputWindowCase
{
    const char* Title;
    std::function<void()> Open;
};
} // namespace

// The presentations and the full-screen page are owned by the main window:
// whatever activates the main window (Alt+Tab, a request of a taskbar) they
// stay above it with the keyboard, so Esc is in reach, and what the user
// then does where the main window's menu, toolbar, view and palette are
// reaches the output window, never the book behind it. A New chosen there
// would free the book the window shows. Closing the program from the window
// manager while one is open closes the window first, then asks as usual.
TEST_F(WindowManagerEndToEndTest, AnOutputWindowStaysAboveTheMainWindowAndNothingReachesTheBookBehindIt)
{
    // A New that got through would replace the book at once.
    ASSERT_NO_FATAL_FAILURE(Start(true, QStringLiteral("Warning - Document closing=yes")));
    const std::vector<OutputWindowCase> windows = {
        {kFullScreenTitle, [this] { ChooseMenuItem(2, 4); }},           // View > Full screen
        {kPresentationTitle, [this] { PlayFromAnimationSettings(2); }}, // Auto animate in 2D
        {kPresentationTitle, [this] { PlayFromAnimationSettings(1); }}, // Auto animate in 3D
        {kPresentationTitle, [this] { PlayFromAnimationSettings(0); }}, // User-defined
    };
    const QPoint newButton = endtoend::ToolbarButton(0, 0);
    const QPoint tile = endtoend::FirstPaletteTile();
    int index = 0;
    for (const OutputWindowCase& c : windows)
    {
        SCOPED_TRACE(std::to_string(index++) + " " + c.Title);
        c.Open();
        const std::uint32_t output = WaitForActiveWindow(c.Title);
        ASSERT_NE(output, 0u) << "the window did not open with the keyboard";
        EXPECT_EQ(x_->Values(output, "WM_TRANSIENT_FOR"), std::vector<std::uint32_t>{main_});

        // Alt+Tab, then an activation as a taskbar asks for it.
        ASSERT_TRUE(Keys(output, {QStringLiteral("alt+Tab")}));
        ASSERT_TRUE(Sync() && Settle());
        EXPECT_EQ(Name(x_->Top()), Name(output)) << "Alt+Tab put the main window over the output window";
        x_->Activate(main_);
        ASSERT_TRUE(Sync() && Settle());
        EXPECT_EQ(Name(x_->Top()), Name(output)) << "the main window came over the output window";
        EXPECT_TRUE(HasTheKeyboard(output)) << "the keyboard is not with the output window";

        // Where File > New, the toolbar's New and the close question's
        // Return would be: the output window covers them.
        Click(MenuTitle(0).x(), MenuTitle(0).y());
        Click(MenuTitle(0).x() + th_, static_cast<int>(th_ + 10 + th_ / 2.0));
        Click(newButton.x(), newButton.y());
        ASSERT_TRUE(Keys(output, {QStringLiteral("Return")}));
        // A drag over the view, a palette tile dropped on it.
        Drag(QPoint(348, 749), QPoint(500, 600));
        Drag(tile, QPoint(1400, 400));
        ASSERT_TRUE(Sync() && Settle());
        ASSERT_TRUE(IsRunning()) << editor_->readAll().toStdString();
        EXPECT_TRUE(x_->IsShown(output));
        EXPECT_EQ(Name(x_->Top()), Name(output));

        ASSERT_TRUE(Keys(output, {QStringLiteral("Escape")}));
        ASSERT_TRUE(WaitUntilGone(c.Title)) << "Esc did not close the output window";
        ASSERT_TRUE(WaitForKeyboard(main_)) << "the main window did not get the keyboard back";
    }

    // Closed from the window manager while the full-screen page is open,
    // with changes not saved (View > Black borders and connections, twice:
    // the book is as it was, yet changed): the page closes first, and the
    // question is on top, where the user sees it.
    ASSERT_TRUE(ChooseMenuItem(2, 7));
    ASSERT_TRUE(ChooseMenuItem(2, 7));
    ASSERT_TRUE(ChooseMenuItem(2, 4));
    ASSERT_NE(WaitForActiveWindow(kFullScreenTitle), 0u);
    x_->Close(main_);
    const std::uint32_t question = WaitForActiveWindow("Warning - Unsaved changes");
    ASSERT_NE(question, 0u) << "no question before the program closes";
    EXPECT_EQ(x_->Find(kFullScreenTitle), 0u);
    EXPECT_EQ(Name(x_->Top()), Name(question)) << "the question is hidden";
    ASSERT_TRUE(Keys(question, {QStringLiteral("y")}));
    ASSERT_TRUE(editor_->waitForFinished(wm::kLimit)) << "the program did not end";
    // Ended without a fault (the sanitizers' leak report at the end, of
    // what the graphics driver keeps, is not one).
    const std::string output = editor_->readAll().toStdString();
    EXPECT_EQ(output.find("ERROR: AddressSanitizer"), std::string::npos) << output;
    EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;

    // The book it ended with is the sample as it was opened.
    QFile left(LeftBookFile());
    ASSERT_TRUE(left.open(QIODevice::ReadOnly)) << "the program wrote no book at its end";
    BookFile::ReadResult sample = BookFile::ReadBuffer(BookFile::SampleBuffer().get(), true);
    ASSERT_TRUE(sample);
    EXPECT_EQ(left.readAll().toStdString(), BookFile::WriteDocument(*sample.TheBook))
        << "what was done to the main window changed the book";
}

// The "Attention" box before a presentation or the full-screen page closes
// on the press of its key; the release then reaches the window that opened.
// That window acts only on keys it also had the press of: a held Return on
// the box starts the presentation running (not paused), a held Esc there
// leaves the output window open. Enter in the window still pauses and
// resumes, Esc still closes. The key is released only once the window has
// the keyboard, so that the release reaches it however slow the machine.
TEST_F(WindowManagerEndToEndTest, AKeyThatAnsweredAttentionDoesNotActInTheOutputWindowThatOpens)
{
    const wm::FrameLog log(home_.path() + QStringLiteral("/frames.log"));
    isAttentionAnswered_ = false;
    ASSERT_NO_FATAL_FAILURE(Start(true));

    // Auto animate in 2D, in 3D, user-defined.
    for (const int item : {2, 1, 0})
    {
        SCOPED_TRACE("Presentation menu item " + std::to_string(item));
        ASSERT_NO_FATAL_FAILURE(PlayFromAnimationSettings(item));
        ASSERT_TRUE(AnswerAttention(QStringLiteral("Return"), 150, kPresentationTitle))
            << "the real Attention box was not shown";
        const std::uint32_t output = WaitForActiveWindow(kPresentationTitle);
        ASSERT_NE(output, 0u) << "the presentation did not open";
        EXPECT_TRUE(log.WaitForFrames(log.Frames())) << "the presentation shows no frames";

        // Had the release of the answer paused it, this Enter would resume it.
        ASSERT_TRUE(HoldKey(output, QStringLiteral("Return")));
        EXPECT_TRUE(log.WaitUntilStill()) << "the presentation started paused (or Enter did not pause it)";
        ASSERT_TRUE(HoldKey(output, QStringLiteral("Return")));
        EXPECT_TRUE(log.WaitForFrames(log.Frames())) << "Enter did not resume the presentation";
        ASSERT_TRUE(HoldKey(output, QStringLiteral("Escape")));
        ASSERT_TRUE(WaitUntilGone(kPresentationTitle)) << "Esc did not close the presentation";
    }

    const std::vector<OutputWindowCase> windows = {
        {kFullScreenTitle, [this] { Keys(main_, {QStringLiteral("F5")}); }},
        {kPresentationTitle, [this] { PlayFromAnimationSettings(2); }},
    };
    for (const OutputWindowCase& c : windows)
    {
        SCOPED_TRACE(std::string("Esc on Attention before the ") + c.Title);
        ASSERT_TRUE(WaitForKeyboard(main_));
        ASSERT_NO_FATAL_FAILURE(c.Open());
        ASSERT_TRUE(AnswerAttention(QStringLiteral("Escape"), 150, c.Title)) << "the real Attention box was not shown";
        const std::uint32_t output = WaitForActiveWindow(c.Title);
        ASSERT_NE(output, 0u) << "the window did not open";
        ASSERT_TRUE(Sync() && Settle());
        EXPECT_NE(x_->Find(c.Title), 0u) << "the release of Esc on Attention closed the window";
        ASSERT_TRUE(HoldKey(output, QStringLiteral("Escape")));
        ASSERT_TRUE(WaitUntilGone(c.Title)) << "Esc did not close the window";
    }
    ASSERT_TRUE(IsRunning()) << editor_->readAll().toStdString();
}

namespace
{
struct HideCase
{
    const char* Name;
    QStringList Hide;
    QStringList Show;
};
} // namespace

// A paused presentation draws nothing on the main loop's passes; when the
// window was hidden (the program minimised, another desktop) and comes
// back, it shows its frame again, not the black the X server gives it.
TEST_F(WindowManagerEndToEndTest, APausedPresentationShowsItsFrameAgainWhenItComesBack)
{
    const wm::FrameLog log(home_.path() + QStringLiteral("/frames.log"));
    ASSERT_NO_FATAL_FAILURE(Start(true));
    const QString mainWindow = QString::number(main_);
    const std::vector<HideCase> cases = {
        {"the program minimised and brought back",
         {QStringLiteral("windowminimize"), mainWindow},
         {QStringLiteral("windowactivate"), mainWindow}},
        {"another desktop and back",
         {QStringLiteral("set_desktop"), QStringLiteral("1")},
         {QStringLiteral("set_desktop"), QStringLiteral("0")}},
    };
    for (const HideCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(PlayFromAnimationSettings(2));
        const std::uint32_t output = WaitForActiveWindow(kPresentationTitle);
        ASSERT_NE(output, 0u) << "the presentation did not open";
        ASSERT_TRUE(log.WaitForFrames(log.Frames())) << "the presentation shows no frames";
        ASSERT_TRUE(HoldKey(output, QStringLiteral("Return")));
        ASSERT_TRUE(log.WaitUntilStill()) << "Enter did not pause the presentation";
        const std::vector<std::uint32_t> paused = wm::ScreenSample(*x_);
        ASSERT_GT(wm::DrawnShare(paused), 0.2) << "the paused presentation shows nothing";

        const int frames = log.Frames();
        ASSERT_TRUE(Xdotool(c.Hide));
        ASSERT_TRUE(WaitFor([&] { return !x_->IsShown(output); })) << "the presentation was not hidden";
        ASSERT_TRUE(Xdotool(c.Show));
        ASSERT_TRUE(WaitFor([&] { return x_->IsShown(output); })) << "the presentation did not come back";
        EXPECT_TRUE(log.WaitForFrames(frames, 1)) << "nothing was drawn when the presentation came back";
        EXPECT_TRUE(WaitFor([&] { return wm::DifferingShare(paused, wm::ScreenSample(*x_)) < 0.01; }))
            << "the paused frame is not shown again";

        ASSERT_TRUE(HoldKey(output, QStringLiteral("Escape")));
        ASSERT_TRUE(WaitUntilGone(kPresentationTitle)) << "Esc did not close the presentation";
    }
}

namespace
{
struct CutOffDrag
{
    const char* Name;
    // Clicks made before the drag (a selection).
    std::vector<QPoint> Before;
    QPoint From;
    QPoint To;
    // Opens the window that takes the mouse while the button is held.
    std::function<void()> Interrupt;
    // Closes it again (the button is up by then).
    std::function<void()> Resume;
};
} // namespace

// A window that opens while the mouse button is held, an output window or a
// dialog, calls off the drag: the release goes to that window or is dropped
// while it is open, and nothing is added, moved or connected afterwards. The
// book the program ends with is the sample as it was opened.
TEST_F(WindowManagerEndToEndTest, AWindowOpenedDuringADragCallsTheDragOff)
{
    isAttentionAnswered_ = false;
    ASSERT_NO_FATAL_FAILURE(Start(true, QStringLiteral("Warning - Unsaved changes=yes")));
    // F5 and Return on its "Attention"; Esc in the page.
    const auto fullScreen = [&] {
        ASSERT_TRUE(Keys(main_, {QStringLiteral("F5")}));
        ASSERT_TRUE(AnswerAttention(QStringLiteral("Return"))) << "the real Attention box was not shown";
        ASSERT_NE(WaitForActiveWindow(kFullScreenTitle), 0u) << "the full-screen page did not open";
    };
    const auto leaveFullScreen = [this] {
        ASSERT_TRUE(Keys(x_->Find(kFullScreenTitle), {QStringLiteral("Escape")}));
        ASSERT_TRUE(WaitUntilGone(kFullScreenTitle)) << "Esc did not close the full-screen page";
    };
    // F2's animation settings, closed from the window manager.
    const auto settings = [this] {
        ASSERT_TRUE(Keys(main_, {QStringLiteral("F2")}));
        ASSERT_NE(WaitForActiveWindow("Animation settings"), 0u) << "the animation settings did not open";
    };
    const auto closeSettings = [this] {
        x_->Close(x_->Find("Animation settings"));
        ASSERT_TRUE(WaitUntilGone("Animation settings"));
    };
    // The sample's first page: the circle "Free time!" and, below it, the
    // diamond "Is it sunny?"; the circle's right drag handle once it is
    // selected. The drops land on empty canvas.
    const int side = static_cast<int>(0.416 * PrimaryWindow::GetWidgetHeight());
    const QPoint circle(690, 210);
    const QPoint diamond(690, 469);
    const QPoint rightHandle(801, 209);
    const std::vector<CutOffDrag> drags = {
        {"a palette tile and the full-screen page", {}, endtoend::FirstPaletteTile(), QPoint(895, 397), fullScreen,
         leaveFullScreen},
        {"a palette tile and the animation settings", {}, endtoend::FirstPaletteTile(), QPoint(1200, 300), settings,
         closeSettings},
        {"an element held and the full-screen page", {}, diamond, diamond, fullScreen, leaveFullScreen},
        {"a connection pulled from a handle and the full-screen page", {circle}, rightHandle, QPoint(1100, 300),
         fullScreen, leaveFullScreen},
    };
    for (const CutOffDrag& drag : drags)
    {
        SCOPED_TRACE(drag.Name);
        ASSERT_TRUE(WaitForKeyboard(main_));
        for (const QPoint& point : drag.Before)
            Click(point.x(), point.y());
        Drag(drag.From, drag.To, false);
        ASSERT_TRUE(Sync());
        ASSERT_NO_FATAL_FAILURE(drag.Interrupt());
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        ASSERT_TRUE(Sync());
        ASSERT_NO_FATAL_FAILURE(drag.Resume());
        ASSERT_TRUE(Sync() && Settle());
        // No floating tile is left following the mouse.
        EXPECT_EQ(FloatingWindowOfSize(QSize(side, side)), 0u) << "a palette tile still follows the mouse";
        // The mouse goes on without a button, then clicks empty canvas.
        MoveTo(QPoint(1300, 300));
        Click(1400, 250);
        ASSERT_TRUE(Sync());
        ASSERT_TRUE(IsRunning()) << editor_->readAll().toStdString();
    }

    x_->Close(main_);
    ASSERT_TRUE(editor_->waitForFinished(wm::kLimit)) << "the program did not end";
    QFile left(LeftBookFile());
    ASSERT_TRUE(left.open(QIODevice::ReadOnly)) << "the program wrote no book at its end";
    BookFile::ReadResult sample = BookFile::ReadBuffer(BookFile::SampleBuffer().get(), true);
    ASSERT_TRUE(sample);
    EXPECT_EQ(left.readAll().toStdString(), BookFile::WriteDocument(*sample.TheBook))
        << "a drag that a window cut off changed the book afterwards";
}
