/*
 * Drives the real program from outside, as a user at an X display would: it runs as a child
 * process, xdotool sends it keys and mouse actions, and the X connection and screenshots show what
 * came of them. A test calls Start first and then WaitForMainWindow or WaitUntilReady, which
 * record the main window that Sync needs. Since the program works on its own time, steps wait for
 * a visible condition instead of sleeping for a fixed time. Keys go out only once the target
 * window takes them. The larger steps report a test failure with details and also return false or
 * an empty result, so a caller can stop early.
 */
#include "tests/InterfaceEngine/EndToEndSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>

#include <cstdio>
#include <limits>

namespace endtoend
{
namespace
{
// How often a test looks at the screen while it waits for what it shows.
constexpr int kScreenshotInterval = 200;
// How many pixels may change while the screen is at rest: a text box's
// blinking cursor.
constexpr int kBlinkingPixels = 200;

// Window ids are written in hexadecimal, as X tools show them: 255 becomes 0xff.
std::string name(std::uint32_t window)
{
    return "0x" + QString::number(window, 16).toStdString();
}

// The pixels in which two screenshots differ (all when they cannot be compared).
int differingPixels(const QImage& a, const QImage& b)
{
    // The largest int is above any threshold, so a missing or resized screenshot counts as a
    // change. Equal formats also mean that both rows are laid out alike when they are read as
    // 32-bit pixels below.
    if (a.isNull() || a.size() != b.size() || a.format() != b.format())
        return std::numeric_limits<int>::max();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
    {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        // The mask drops the top byte, the alpha value, so 0xFF102030 and 0x00102030 count as the
        // same pixel.
        for (int x = 0; x < a.width(); ++x)
            differing += ((rowA[x] ^ rowB[x]) & 0xFFFFFFu) != 0 ? 1 : 0;
    }
    return differing;
}
} // namespace

// getenv gives null when the variable is not set, and a std::string must not be built from null;
// the empty string takes its place.
Program::Program() : Program(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "")
{
}

Program::Program(const std::string& display) : display_(display), x_(display)
{
    // The program runs in another process, so the test works out scale and layout for itself;
    // WaitUntilReady takes its click point from PrimaryWindow.
    PrimaryWindow::SetPixelScale();
    PrimaryWindow::SetLayoutMetrics();
}

Program::~Program()
{
    // A test that returns early after a failure thus leaves no program running on the display.
    Stop();
}

// Only builds the environment, so a test can add to it before passing it to Start. The program
// inherits everything else from the test, and its configuration folder is replaced.
QProcessEnvironment Program::Environment(const QString& configFolder, const QString& answers)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
    environment.insert(QStringLiteral("TALVERMIND_ZAVU_TEST_ANSWERS"), answers);
    return environment;
}

// True means only that the process runs; its window may come much later, so wait for that before
// sending input.
bool Program::Start(const QProcessEnvironment& environment, rlim_t fileSizeLimit)
{
    // One object runs one program at a time. This also forgets the main window of the previous
    // run.
    Stop();
    if (!x_.IsOpen())
    {
        ADD_FAILURE() << "no connection to the X display";
        return false;
    }
    process_ = std::make_unique<QProcess>();
    // Environment and channel mode take effect when the process is started, so both are set before
    // start(). Merging puts error messages in sequence with the normal output.
    process_->setProcessEnvironment(environment);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    StartAsFromATerminal(*process_, fileSizeLimit);
    process_->start(ProgramPath(), {});
    if (!process_->waitForStarted(kLimit))
    {
        ADD_FAILURE() << "the program did not start";
        return false;
    }
    return true;
}

bool Program::WaitForMainWindow()
{
    // Stays 0 if the window does not come, and the wait ends early when the program has exited.
    main_ = WaitForWindow(kMainTitle);
    if (main_ == 0)
        ADD_FAILURE() << "the main window did not appear; " << Describe() << "\n" << Output();
    return main_ != 0;
}

// Uses the File menu as a probe: once its drop-down opens, the program accepts input. The menu is
// closed again, so the test begins with nothing open.
bool Program::WaitUntilReady()
{
    if (!WaitForMainWindow())
        return false;
    // Until the questions at start are answered the program drops input: a
    // click of the File menu's title, again once the program has handled the
    // one before without opening the drop-down.
    const std::string dropDown = "ExpandedMenuWindow1";
    // Titles count from 0 while the drop-down windows count from 1, so title 0 belongs to
    // ExpandedMenuWindow1.
    const QPoint title = MenuTitle(0);
    const bool opened = WaitFor([&] {
        // Looking before clicking means that a drop-down which opened late is noticed and not
        // clicked a second time.
        if (!IsRunning() || IsShown(dropDown))
            return true;
        Click(title);
        return Sync() && IsShown(dropDown);
    });
    // The wait also ends as fulfilled when the program has exited, so its result alone does not
    // prove that the menu opened.
    if (!IsRunning() || !opened)
    {
        ADD_FAILURE() << "the program does not answer a click of its menu; " << Describe() << "\n" << Output();
        return false;
    }
    // The editor's empty right edge, off the pages' elements.
    Click(QPoint(PrimaryWindow::GetWidth() - 40, (ViewTop() + ViewBottom()) / 2));
    if (!WaitUntilGone(dropDown))
    {
        ADD_FAILURE() << "the File menu's drop-down did not close";
        return false;
    }
    return true;
}

// Does nothing without a process, so repeated calls are harmless. The program is killed, not asked
// to close, and so gets no chance to save or to ask questions. Clearing the main window keeps Sync
// from using an id that belongs to a dead process.
void Program::Stop()
{
    if (!process_)
        return;
    process_->kill();
    process_->waitForFinished(kLimit);
    process_.reset();
    main_ = 0;
}

std::uint32_t Program::WaitForWindow(const std::string& title, int milliseconds) const
{
    return waitForShown(title, false, milliseconds);
}

// Being shown is not enough here: the window must also take the keys, or what is typed next would
// go elsewhere.
std::uint32_t Program::WaitForKeyboardWindow(const std::string& title, int milliseconds) const
{
    return waitForShown(title, true, milliseconds);
}

std::uint32_t Program::waitForShown(const std::string& title, bool withKeys, int milliseconds) const
{
    // The window as it was seen: what holds after that is for the test to look at.
    std::uint32_t window = 0;
    // Kept apart from the id, because a window can be found by its title before it is shown; in
    // that case a timeout must still give 0.
    bool isSeen = false;
    WaitFor(
        [&] {
            window = x_.Find(title);
            isSeen = window != 0 && x_.IsShown(window) && (!withKeys || x_.TakesKeys(window));
            return isSeen || !IsRunning();
        },
        milliseconds);
    return isSeen ? window : 0;
}

// Tells apart two windows with the same title, where a search by title alone could return the
// known one. If several others match, the last one listed is taken.
std::uint32_t Program::WaitForOtherWindow(const std::string& title, std::uint32_t other, int milliseconds) const
{
    std::uint32_t window = 0;
    WaitFor(
        [&] {
            for (const std::uint32_t candidate : x_.TopLevels())
                if (candidate != other && x_.IsShown(candidate) && x_.Title(candidate) == title)
                    window = candidate;
            return window != 0 || !IsRunning();
        },
        milliseconds);
    return window;
}

// A window that has not come up yet counts as gone too, so wait for it to appear before calling
// this.
bool Program::WaitUntilGone(const std::string& title, int milliseconds) const
{
    return WaitFor([&] { return !IsShown(title); }, milliseconds);
}

bool Program::IsShown(const std::string& title) const
{
    const std::uint32_t window = x_.Find(title);
    return window != 0 && x_.IsShown(window);
}

bool Program::WaitForKeys(std::uint32_t window, int milliseconds) const
{
    return WaitFor([&] { return x_.TakesKeys(window); }, milliseconds);
}

// The gate for sending keys: the window must take them, and the program must have caught up with
// earlier input.
bool Program::readyForKeys(std::uint32_t window, const QString& what) const
{
    if (!WaitForKeys(window))
    {
        const std::uint32_t focus = x_.InputFocus();
        // The focus can be on an inner window that has no useful title, so the top-level window
        // around it is named where there is one.
        std::string holder = " \"" + x_.Title(focus) + "\"";
        for (const std::uint32_t top : x_.TopLevels())
            if (x_.IsInside(focus, top))
                holder = " (in " + name(top) + " \"" + x_.Title(top) + "\")";
        KeepScreenshot("end-to-end-keys-not-taken.png");
        ADD_FAILURE() << "window " << name(window) << " (" << x_.Title(window) << ") never took the keys for "
                      << what.toStdString() << "; the input focus is on " << name(focus) << holder << "; "
                      << Describe();
        return false;
    }
    // The program has handled what came before: a click moves the keyboard
    // between its windows (the editor's view is one inside the main window)
    // once it has read the server's answer to it, and keys that come
    // earlier go where the keyboard was.
    if (main_ != 0 && !Sync())
    {
        ADD_FAILURE() << "the program did not answer before " << what.toStdString() << "; " << Describe();
        return false;
    }
    return true;
}

// The names are sent one after the other in a single xdotool call. That call names no window, so
// the keys go to whatever holds the focus, which is why readiness is checked first.
bool Program::Keys(std::uint32_t window, const QStringList& names) const
{
    if (!readyForKeys(window, names.join(QLatin1Char(' '))))
        return false;
    return xdotool(QStringList{QStringLiteral("key")} + names);
}

// The delay is the pause between keystrokes, in milliseconds.
bool Program::Type(std::uint32_t window, const QString& text, int delay) const
{
    if (!readyForKeys(window, text))
        return false;
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delay), text});
}

// The key stays down on the display until ReleaseKey is called with the same name.
bool Program::PressKey(std::uint32_t window, const QString& name) const
{
    if (!readyForKeys(window, name))
        return false;
    return xdotool({QStringLiteral("keydown"), name});
}

// Does not check the focus, so a key can be released even after its window has closed.
void Program::ReleaseKey(const QString& name) const
{
    xdotool({QStringLiteral("keyup"), name});
}

// For a window that may rightly be without the keyboard: it neither waits nor records a failure,
// and just returns false.
bool Program::KeysIfTaken(std::uint32_t window, const QStringList& names) const
{
    return x_.TakesKeys(window) && xdotool(QStringList{QStringLiteral("key")} + names);
}

void Program::Focus(std::uint32_t window) const
{
    xdotool({QStringLiteral("windowfocus"), QString::number(window)});
}

void Program::MoveTo(QPoint point) const
{
    xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
}

void Program::Click(QPoint point, int button) const
{
    // xdotool clicks wherever the pointer is, so the move has to come first.
    MoveTo(point);
    xdotool({QStringLiteral("click"), QString::number(button)});
}

void Program::PressButton() const
{
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
}

void Program::ReleaseButton() const
{
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

// Moves in steps so that the program sees motion while the button is down. From x 0 to 100 in 4
// steps the pointer stops at 25, 50, 75 and 100; the last step lands exactly on the target.
void Program::Drag(QPoint from, QPoint to, int steps) const
{
    MoveTo(from);
    PressButton();
    for (int step = 1; step <= steps; ++step)
        MoveTo(from + (to - from) * step / steps);
    ReleaseButton();
}

void Program::Raise(std::uint32_t window) const
{
    xdotool({QStringLiteral("windowraise"), QString::number(window)});
}

// The menu id counts from 1, and the item is given as a point on the screen, not as an entry's
// name or position.
bool Program::ChooseMenuItem(int id, QPoint item) const
{
    // A click of the title, and again once the program has handled the one
    // before without opening the drop-down: under load a click that comes
    // right after a dialog closed was seen to open nothing (once in many
    // runs), as a user would click again.
    const std::string dropDown = "ExpandedMenuWindow" + std::to_string(id);
    int clicks = 0;
    WaitFor([&] {
        if (!IsRunning() || IsShown(dropDown))
            return true;
        // True only on the second pass, so the note appears once however many clicks follow.
        if (clicks++ == 1)
            std::fprintf(stderr, "A click of menu %d's title opened nothing; clicking again.\n", id);
        Click(MenuTitle(id - 1));
        return Sync() && IsShown(dropDown);
    });
    // The loop also ends when the program has exited, so the window itself decides. This further
    // wait gives a slow drop-down another chance and returns 0 for a program that is gone.
    if (WaitForWindow(dropDown) == 0)
    {
        ADD_FAILURE() << "the drop-down of menu " << id << " did not open; " << Describe();
        return false;
    }
    Click(item);
    return true;
}

// The second ping is sent only after the first was answered. Without a recorded main window the
// result is false, so this cannot succeed before WaitForMainWindow has.
bool Program::Sync() const
{
    return main_ != 0 && IsRunning() && x_.Ping(main_) && x_.Ping(main_);
}

// Returns the last picture taken even if the condition was never met, so the caller has to test
// the result again. The condition is never given a null image.
QImage Program::ScreenshotWhen(const std::function<bool(const QImage&)>& condition, int milliseconds) const
{
    QImage screen;
    WaitFor(
        [&] {
            screen = Screenshot();
            return (!screen.isNull() && condition(screen)) || !IsRunning();
        },
        milliseconds, kScreenshotInterval);
    return screen;
}

// The screen is at rest when no two successive pictures differ by more than the cursor's share for
// the whole quiet time: 200 changed pixels pass, 201 start the count again. The quiet time must be
// shorter than the overall limit.
QImage Program::SettledScreenshot(int quietMilliseconds) const
{
    if (!Sync())
    {
        ADD_FAILURE() << "the program did not answer; " << Describe();
        return {};
    }
    QElapsedTimer quiet;
    quiet.start();
    QImage last = Screenshot();
    const bool settled = WaitFor(
        [&] {
            QImage now = Screenshot();
            if (differingPixels(now, last) > kBlinkingPixels)
                quiet.restart();
            last = std::move(now);
            return quiet.elapsed() >= quietMilliseconds;
        },
        kLimit, kScreenshotInterval);
    if (!settled)
    {
        ADD_FAILURE() << "the screen never came to rest";
        return {};
    }
    return last;
}

// Writes next to the test executable and skips a missing picture without a word, since it mostly
// accompanies a failure that is reported anyway.
void Program::KeepScreenshot(const char* name) const
{
    const QImage screen = Screenshot();
    if (!screen.isNull())
        screen.save(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromLatin1(name));
}

bool Program::xdotool(const QStringList& arguments) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Input must go to the display this object was made for, which can differ from the one in the
    // test's own environment.
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display_));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("xdotool"), arguments);
    // Waiting for the tool to end keeps successive actions in order. False also covers a tool that
    // could not be started.
    return process.waitForFinished(kLimit) && process.exitCode() == 0;
}

bool AnswerFileDialog(const Program& program, const QString& title, const QString& folder, const QString& name,
                      bool replacing, const char* screenshot)
{
    const std::string caption = title.toStdString();
    const std::uint32_t dialog = program.WaitForKeyboardWindow(caption);
    if (dialog == 0)
    {
        ADD_FAILURE() << "the dialog " << caption << " did not come up with the keyboard; " << program.Describe();
        return false;
    }
    // The folder and Return (the dialog goes there), then the name; each
    // typed over what the box holds.
    for (const QString& text : {folder + QLatin1Char('/'), name})
    {
        // Selecting all first makes the typed text replace the old content instead of being added
        // to it.
        if (!program.Key(dialog, QStringLiteral("ctrl+a")) || !program.Type(dialog, text))
            return false;
        // Only the folder is confirmed here; Return for the name waits until the screenshot has
        // been taken.
        if (text != name && !program.Key(dialog, QStringLiteral("Return")))
            return false;
    }
    if (screenshot)
    {
        // Gives the program time to handle the typed name, so that the picture can show it.
        program.Sync();
        program.KeepScreenshot(screenshot);
    }
    if (!program.Key(dialog, QStringLiteral("Return")))
        return false;
    if (replacing)
    {
        // The question whether to replace the file has the dialog's title.
        const std::uint32_t question = program.WaitForOtherWindow(caption, dialog);
        if (question == 0)
        {
            ADD_FAILURE() << "no question whether to replace the file; " << program.Describe();
            return false;
        }
        if (!program.Key(question, QStringLiteral("alt+y")))
            return false;
    }
    // Success requires the dialog to close, not merely that the keys were sent.
    return program.WaitUntilGone(caption);
}
} // namespace endtoend
