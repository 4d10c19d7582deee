#pragma once
// The real program under a window manager (openbox, i3) or none, on an X
// server of the test program's own, driven with real mouse and key events
// (xdotool), so that the manager and the clicks touch no other test
// program's windows on the shared display.
//
// The tests act only on what the program shows: a window is clicked once it
// is mapped where the manager put it, a key is pressed only once the window
// it is meant for has the keyboard (the manager's active window holding the
// X input focus), and every wait is for a state (a window, a title, the
// keyboard, a line in the frame log, a file) with a generous limit, so that
// a slow or busy machine makes the tests slower, not wrong.
#include <gtest/gtest.h>

#include "tests/InterfaceEngine/EndToEndSupport.h"
#include "tests/support/EndToEndWatch.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QPoint>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace wm
{
using endtoend::FrameLog;
using endtoend::kLimit;
using endtoend::WaitFor;
using endtoend::XServer;

const char* const kPresentationTitle = "Talvermind Zavu presentation window";
const char* const kFullScreenTitle = "Talvermind Zavu full screen window";
const char* const kMainTitle = "Talvermind Zavu";

// A panel along the bottom or the top of the screen, as a desktop's taskbar
// is: a dock window that reserves a strip, so the work area leaves it out.
class Panel
{
public:
    static constexpr int HEIGHT = 40;

    explicit Panel(const XServer& x);
    ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    xcb_window_t Window() const { return window_; }
    // Takes the panel to the top edge of the screen.
    void MoveToTop();

private:
    void reserve(bool atTop);

    const XServer& x_;
    xcb_window_t window_;
    int width_ = 0;
    int screenHeight_ = 0;
};

// What the screen shows: every 4th pixel of every 4th row, as 0xRRGGBB.
std::vector<std::uint32_t> ScreenSample(const XServer& x);
// One pixel of the screen, as 0xRRGGBB.
std::uint32_t ScreenPixel(const XServer& x, QPoint point);
// The share of the sampled pixels that differ between two samples (1 when
// they cannot be compared).
double DifferingShare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);
// The share of the sampled pixels that are not black.
double DrawnShare(const std::vector<std::uint32_t>& sample);

bool Contains(const std::vector<std::string>& names, const std::string& name);
} // namespace wm

// How a failing check shows a window's rectangle.
void PrintTo(const QRect& rect, std::ostream* out);

class WindowManagerEndToEndTest : public ::testing::Test
{
protected:
    // One X server with openbox for the whole suite.
    static void SetUpTestSuite() { StartServer("openbox", {QStringLiteral("--sm-disable")}); }
    static void TearDownTestSuite();

    // The X server with this window manager (none when manager is null),
    // started with these arguments.
    static void StartServer(const char* manager, const QStringList& arguments);
    // The X server with i3 as it comes: its bar at the bottom, no work area,
    // the main window tiled over the rest of the screen.
    static void StartI3Server();
    // i3's bar is there (before the program starts); false when it never is.
    bool WaitForI3Bar() const;
    static QProcessEnvironment Environment(QProcessEnvironment base);

    void SetUp() override;
    void TearDown() override;

    // Starts the program (with or without the sample) and waits until it
    // takes input: its main window is up and the questions at start are
    // answered (a click of the File menu's title opens its drop-down).
    // answers: more message-box answers by caption. The book the program
    // ends with is written to LeftBookFile().
    void Start(bool withSample, const QString& answers = QString());

    bool Xdotool(const QStringList& arguments) const;
    void MoveTo(QPoint point) const;
    void Click(int x, int y) const;
    // A drag with the left button in steps, as a hand makes it; the button
    // is left held when release is false.
    void Drag(QPoint from, QPoint to, bool release = true) const;

    // Waits until nothing the manager and the program show changes (the
    // windows, their order and places, the active window, the keyboard) for
    // the time given: an action's effects have come, before the test looks
    // at what did not happen. False when it never came to rest.
    bool Settle(int quietMilliseconds = 1000) const;
    // Waits until the program has handled every input event sent to it so
    // far (two pings, one after the other: the second is read only after
    // the events read with the first were handled); false when it did not
    // answer.
    bool Sync() const;

    // The window is the manager's active window (with a manager) and has the
    // X input focus (itself or a window inside it).
    bool HasTheKeyboard(std::uint32_t window) const;
    bool WaitForKeyboard(std::uint32_t window, int milliseconds = wm::kLimit) const;
    // Presses and releases the keys once the window has the keyboard; false
    // (and a failure) when it never gets it.
    bool Keys(std::uint32_t window, const QStringList& names) const;
    // Presses the key once the window has the keyboard; false when it never
    // gets it.
    bool PressKey(std::uint32_t window, const QString& key) const;
    void ReleaseKey(const QString& key) const;
    // Types the text once the window has the keyboard.
    bool TypeText(std::uint32_t window, const QString& text) const;
    // A key held for a while, as a hand holds it: pressed once the window
    // has the keyboard, released after the time given.
    bool HoldKey(std::uint32_t window, const QString& key, int milliseconds = 150) const;

    // The shown window of that title, once it is there (0 when it never is).
    std::uint32_t WaitForWindow(const std::string& title, int milliseconds = wm::kLimit) const;
    // The same, once it also has the keyboard: a window the manager has
    // placed and given the focus, ready for clicks and keys.
    std::uint32_t WaitForActiveWindow(const std::string& title, int milliseconds = wm::kLimit) const;
    bool WaitUntilGone(const std::string& title, int milliseconds = wm::kLimit) const;

    // The title bar's menu: title n (0 File ... 4 Help), item k of its drop-down.
    QPoint MenuTitle(int n) const;
    // Opens drop-down n and, once it shows, clicks its item k; false when
    // the drop-down did not open.
    bool ChooseMenuItem(int n, int k) const;
    // A spot of the editor view with nothing on it.
    QPoint EmptyEditorSpot() const;
    void ClickTheEditor() const;
    int Pick(int normal, int smallForm) const { return small_ ? smallForm : normal; }

    // Opens the animation settings from the Presentation menu's item k (0
    // the user-defined animation, whose dialog is shorter) and plays the
    // animation with Ok (Display is chosen at first).
    void PlayFromAnimationSettings(int k) const;
    // Answers the real "Attention" box with a key held for the time given,
    // once the box has the keyboard; with releaseIn, the key is released
    // only once the window of that title has the keyboard (the window the
    // answer opens). False when no box came.
    bool AnswerAttention(const QString& key, int milliseconds = 150, const char* releaseIn = nullptr) const;

    // A shown window of the program's other than the main window, managed
    // or not, of this size (the palette's floating drag button); 0 for none.
    std::uint32_t FloatingWindowOfSize(QSize size) const;

    static std::string Name(std::uint32_t window);
    QString LeftBookFile() const;
    bool IsRunning() const;
    std::uint32_t ActiveWindow() const;

    static QProcess* server_;
    static QProcess* manager_;
    // The manager's configuration, while it needs one.
    static QTemporaryDir* configuration_;
    static std::string* display_;
    static const char* managerName_;

    std::unique_ptr<wm::XServer> x_;
    std::unique_ptr<QProcess> editor_;
    std::uint32_t main_ = 0;
    QTemporaryDir home_;
    bool small_ = false;
    int th_ = 0;
    // The "Attention" boxes are answered without showing them.
    bool isAttentionAnswered_ = true;
};
