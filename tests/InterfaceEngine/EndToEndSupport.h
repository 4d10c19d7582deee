#pragma once
// What the end-to-end tests need to start the real program: the test
// command's X display, the program built next to the tests and the tools
// that drive and look at it (tools/setup.sh installs them), and the ways of
// driving it that several tests share (Program).
//
// The test command's display has no window manager: the keys go to the
// window that has the X input focus, which the program gives a window it
// shows or that is clicked, or, while no window has taken it, to the window
// under the pointer. The tests act only on what the program shows: a key is
// pressed only once the window it is meant for takes the keys, a window is
// clicked once it is shown, and every wait is for a state (a window, the
// keyboard, the screen, a file, the program's answer to a ping) with a
// generous limit, so that a slow or busy machine makes the tests slower,
// not wrong.
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QPoint>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRect>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include "InterfaceEngine/Panel/ListSelectorGeometry.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "tests/support/EndToEndWatch.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include <csignal>

#include <sys/resource.h>

namespace endtoend
{
inline QString ProgramPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/talvermind-zavu");
}

// Why the test cannot run here, or empty when everything is there.
inline std::string Missing(std::initializer_list<const char*> tools)
{
    if (!std::getenv("DISPLAY"))
        return "needs the X display of the test command";
    if (!QFileInfo::exists(ProgramPath()))
        return "the program is not built next to the tests";
    for (const char* tool : tools)
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return std::string(tool) + " is not installed (tools/setup.sh installs it)";
    return {};
}

// The program, when it is started, takes the signals that end it at their
// defaults, as from a terminal's shell (a test run started in the background
// may ignore SIGINT, which the program would inherit); with bytes not 0, it
// runs under a file-size limit as a shell's `ulimit -f` sets it: no file it
// writes may grow past that many bytes, and the signal the system sends with
// a write past the limit is at its default, which ends a process, so the
// program itself must see to it. (The tests take that signal as the program
// does, with a handler, which the program does not inherit.)
inline void StartAsFromATerminal(QProcess& program, rlim_t bytes)
{
    program.setChildProcessModifier([bytes] {
        for (const int signal : {SIGTERM, SIGHUP, SIGINT})
            ::signal(signal, SIG_DFL);
        if (bytes != 0)
        {
            const rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
    });
}

// Whether the program still runs, as of now: QProcess learns that it ended
// only in an event loop or a wait, and the tests run neither while they
// drive it.
inline bool IsRunning(QProcess& program)
{
    return program.state() == QProcess::Running && !program.waitForFinished(0);
}

// How the program is, for a test's message: running or how it ended.
inline std::string Describe(QProcess& program)
{
    if (IsRunning(program))
        return "the program runs";
    if (program.exitStatus() == QProcess::CrashExit)
        return "the program was ended by signal " + std::to_string(program.exitCode());
    return "the program ended with code " + std::to_string(program.exitCode());
}

// The program's menu as it lays it out on this screen (after
// PrimaryWindow::SetPixelScale and SetLayoutMetrics): the centre of a title
// (0 File .. 4 Help) and of an item of a drop-down.
inline QPoint MenuTitle(int index)
{
    const int th = PrimaryWindow::GetTitlebarHeight();
    const int width = 121 * th / 50;
    const int gap = 15 * th / 50;
    return QPoint(7 * th + index * (width + gap) + width / 2, th / 2);
}
inline QPoint MenuItem(int dropDownLeft, int index)
{
    const int th = PrimaryWindow::GetTitlebarHeight();
    const int top = (9 * th + 9) / 10 + (th + 4 * th / 100) * index + 10;
    return QPoint(dropDownLeft * th / 50 + 10 + 758 * th / 100 / 2, top + th / 2);
}

// The centre of a toolbar button as the program lays the toolbar out: the
// buttons and separators before it from the left (New is the first).
inline QPoint ToolbarButton(int buttonsBefore, int separatorsBefore)
{
    const int tbh = PrimaryWindow::GetToolbarHeight();
    const int left = buttonsBefore * (3 * tbh / 4 + tbh / 8) + 3 * tbh / 8 + separatorsBefore * (13 * tbh / 40 + tbh / 10);
    return QPoint(left + 3 * tbh / 8, PrimaryWindow::GetTitlebarHeight() + tbh / 2);
}

// The centre of the palette's first tile (the Elements panel is up at start).
inline QPoint FirstPaletteTile()
{
    const ListSelectorGeometry palette(ListItemType::Small, PrimaryWindow::GetWidgetHeight(), PrimaryWindow::GetWidth(),
                                       PrimaryWindow::GetHeight(), 0, -1);
    return QPoint(palette.SlotX(0) + palette.TileWidth / 2, palette.SlotY(0) + palette.TileHeight / 2);
}

// The top of the editor's view and its bottom (exclusive) on the screen.
inline int ViewTop()
{
    return PrimaryWindow::GetTitlebarHeight() + PrimaryWindow::GetToolbarHeight() +
           PrimaryWindow::GetRenderVerticalMargin();
}
inline int ViewBottom()
{
    return ViewTop() + PrimaryWindow::GetRenderHeightPixels();
}

const char* const kMainTitle = "Talvermind Zavu";

// The real program, started by a test on the test command's display and
// driven there as a user drives it: real mouse and key events (xdotool),
// each once the program can take it, and waits for what it shows. The
// program is ended, if it still runs, with the object.
class Program
{
public:
    // Lays the program's parts out as the program does on this display (the
    // test command's, or the one given, where the program must be started).
    Program();
    explicit Program(const std::string& display);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The system's environment with the program's settings in that folder
    // and these message-box answers by caption.
    static QProcessEnvironment Environment(const QString& configFolder, const QString& answers);

    // Starts the program as from a terminal; with fileSizeLimit not 0 under
    // that file-size limit (StartAsFromATerminal). False (and a failure)
    // when it did not start.
    bool Start(const QProcessEnvironment& environment, rlim_t fileSizeLimit = 0);
    // Waits until the main window is shown; false (and a failure) when it
    // never is.
    bool WaitForMainWindow();
    // Waits until the program takes input: its main window is shown and the
    // questions at start are answered, until when it drops all input (a
    // click of the File menu's title, again until its drop-down opens; a
    // click on the editor's empty right edge closes it again). The main
    // window has the keyboard then. False (and a failure) when it never did.
    bool WaitUntilReady();
    // Ends the program if it still runs.
    void Stop();

    bool IsRunning() const { return process_ && endtoend::IsRunning(*process_); }
    // The program's process (0 when not started).
    qint64 ProcessId() const { return process_ ? process_->processId() : 0; }
    std::string Describe() const { return process_ ? endtoend::Describe(*process_) : "the program was not started"; }
    // What the program wrote so far (standard output and error).
    std::string Output() const { return process_ ? process_->readAll().toStdString() : std::string(); }
    // Whether the program ends within the time given.
    bool Ends(int milliseconds = kLimit) { return process_ && process_->waitForFinished(milliseconds); }

    const XServer& X() const { return x_; }
    // The main window, once it is shown (0 before).
    std::uint32_t Main() const { return main_; }

    // The shown top-level window of that title, once it is there, waited
    // for while the program runs; 0 when it never came.
    std::uint32_t WaitForWindow(const std::string& title, int milliseconds = kLimit) const;
    // The same, once it also takes the keys.
    std::uint32_t WaitForKeyboardWindow(const std::string& title, int milliseconds = kLimit) const;
    // The same for a window of that title other than the one given (a
    // dialog's question with the dialog's title).
    std::uint32_t WaitForOtherWindow(const std::string& title, std::uint32_t other, int milliseconds = kLimit) const;
    // Whether no window of that title is shown (any more), within the time.
    bool WaitUntilGone(const std::string& title, int milliseconds = kLimit) const;
    // Whether a window of that title is shown now.
    bool IsShown(const std::string& title) const;
    // The window's area on the screen.
    QRect Area(std::uint32_t window) const { return x_.ClientArea(window); }

    // Whether the window takes the keys now, and within the time.
    bool TakesKeys(std::uint32_t window) const { return x_.TakesKeys(window); }
    bool WaitForKeys(std::uint32_t window, int milliseconds = kLimit) const;
    // Presses and releases the keys once the window takes them and the
    // program has handled the input sent before (where the keys go within
    // the window follows the clicks); false (and a failure) when it never
    // does.
    bool Keys(std::uint32_t window, const QStringList& names) const;
    bool Key(std::uint32_t window, const QString& name) const { return Keys(window, {name}); }
    // Types the text once the window takes the keys.
    bool Type(std::uint32_t window, const QString& text, int delay = 20) const;
    // Presses the key once the window takes it, and releases it.
    bool PressKey(std::uint32_t window, const QString& name) const;
    void ReleaseKey(const QString& name) const;
    // Presses and releases the keys if the window takes them now; whether
    // it did.
    bool KeysIfTaken(std::uint32_t window, const QStringList& names) const;
    // Gives the window the input focus, as a window manager does (a test
    // waits until it takes the keys).
    void Focus(std::uint32_t window) const;

    void MoveTo(QPoint point) const;
    // Moves the pointer there and clicks the button.
    void Click(QPoint point, int button = 1) const;
    // The left button pressed and released where the pointer is.
    void PressButton() const;
    void ReleaseButton() const;
    // A drag with the left button in steps, as a hand makes it.
    void Drag(QPoint from, QPoint to, int steps = 10) const;
    // Raises the window over the others (as a window manager may).
    void Raise(std::uint32_t window) const;
    // Opens drop-down id (1 File .. 5 Help) by its title and clicks its item
    // at that point once the drop-down is shown; false (and a failure) when
    // it did not open.
    bool ChooseMenuItem(int id, QPoint item) const;
    // The same with the item where MenuItem puts it.
    bool ChooseMenuItem(int id, int dropDownLeft, int item) const
    {
        return ChooseMenuItem(id, MenuItem(dropDownLeft, item));
    }

    // Waits until the program has handled every input event sent to it so
    // far (two pings, one after the other: the second is read only after
    // the events read with the first were handled); false when it did not
    // answer.
    bool Sync() const;
    // What the screen shows now.
    QImage Screenshot() const { return x_.Screenshot(); }
    // Screenshots until one satisfies the condition, while the program runs
    // and within the time given; the last one.
    QImage ScreenshotWhen(const std::function<bool(const QImage&)>& condition, int milliseconds = kLimit) const;
    // Once the program has handled the input sent to it, the screen once it
    // has stayed the same (but for a blinking text cursor) for the time
    // given: what the input did is drawn, before the test looks at what did
    // not happen. Null when it never came to rest (a failure).
    QImage SettledScreenshot(int quietMilliseconds = 1000) const;
    // Keeps what the screen shows beside the tests under that name, for a look.
    void KeepScreenshot(const char* name) const;

private:
    bool xdotool(const QStringList& arguments) const;
    // Waits until the window takes the keys and the program has handled the
    // input sent before; false (and a failure) when it never does.
    bool readyForKeys(std::uint32_t window, const QString& what) const;
    // The window of this title once it is shown (and, withKeys, takes the
    // keys), or 0 when it is not by then or the program ended.
    std::uint32_t waitForShown(const std::string& title, bool withKeys, int milliseconds) const;

    std::string display_;
    XServer x_;
    std::unique_ptr<QProcess> process_;
    std::uint32_t main_ = 0;
};

// Chooses a file in the running program's open or save dialog with this
// title, as a user types it: the folder into the file-name box and Return
// (the dialog goes there), then the name and Return; with replacing, Yes to
// the dialog's question whether to replace the file. With screenshot, the
// screen as the name is accepted is kept beside the tests under that name.
// Whether the dialog closed.
bool AnswerFileDialog(const Program& program, const QString& title, const QString& folder, const QString& name,
                      bool replacing = false, const char* screenshot = nullptr);
} // namespace endtoend
