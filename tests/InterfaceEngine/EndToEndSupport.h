#pragma once
// What the end-to-end tests need to start the real program: the test
// command's X display, the program built next to the tests and the tools
// that drive and look at it (tools/setup.sh installs them), and the ways of
// driving it that several tests share: xdotool's windows, clicks and the
// program's menu.
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QPoint>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include "InterfaceEngine/Panel/ListSelectorGeometry.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"

#include <cstdlib>
#include <initializer_list>
#include <string>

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

// The program, when it is started, runs under a file-size limit as a shell's
// `ulimit -f` sets it: no file it writes may grow past that many bytes, and
// the signal the system sends with a write past the limit is at its default,
// which ends a process, so the program itself must see to it. (The tests
// take that signal as the program does, with a handler, which the program
// does not inherit.)
inline void LimitFileSize(QProcess& program, rlim_t bytes)
{
    program.setChildProcessModifier([bytes] {
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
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

// Runs xdotool with the arguments; its standard output.
inline QString Xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The first shown window with exactly this title, waited for up to the time
// given and, with a program given, only while it runs; its id or empty.
inline QString WaitForWindow(const QString& title, int milliseconds, QProcess* program = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    while (!program || IsRunning(*program))
    {
        const QString found = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)});
        if (!found.isEmpty())
            return found.split('\n').front();
        if (timer.elapsed() >= milliseconds)
            break;
        QThread::msleep(300);
    }
    return {};
}

// Whether no window with exactly this title is shown any more, waited for
// up to the time given.
inline bool WaitUntilGone(const QString& title, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!WaitForWindow(title, 0).isEmpty())
    {
        if (timer.elapsed() >= milliseconds)
            return false;
        QThread::msleep(200);
    }
    return true;
}

// A click at a point of the screen, and at a point of a window.
inline void ClickAt(int x, int y)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
    QThread::msleep(150);
    Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    QThread::msleep(400);
}
inline void ClickInWindow(const QString& window, int x, int y)
{
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
             QString::number(y)});
    QThread::msleep(200);
    Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    QThread::msleep(500);
}

// Presses the keys over the window (given the keyboard first) until a window
// with this title shows, a few times at most (the program may still be busy
// drawing when the first keys come); its id or empty.
inline QString PressUntilShown(const QString& window, const QString& keys, const QString& title)
{
    QString shown;
    for (int attempt = 0; attempt < 5 && shown.isEmpty(); ++attempt)
    {
        Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        Xdotool({QStringLiteral("key"), keys});
        shown = WaitForWindow(title, 4000);
    }
    return shown;
}

// Chooses a file in the running program's open or save dialog with this
// title, as a user types it: the folder into the file-name box and Return
// (the dialog goes there), then the name and Return; with replacing, Yes to
// the dialog's question whether to replace the file. With screenshot, the
// screen as the name is accepted is kept beside the tests under that name.
// Whether the dialog closed.
inline bool AnswerFileDialog(QProcess& program, const QString& title, const QString& folder,
                             const QString& name, bool replacing = false, const QString& screenshot = {})
{
    const QString dialog = WaitForWindow(title, 30000, &program);
    if (dialog.isEmpty())
        return false;
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
    QThread::msleep(300);
    for (const QString& text : {folder + QLatin1Char('/'), name})
    {
        Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), text});
        // The dialog reads the folder in the background: give it time.
        QThread::msleep(1000);
        if (text != name)
            Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    }
    if (!screenshot.isEmpty())
        QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-window"), QStringLiteral("root"),
                           QCoreApplication::applicationDirPath() + QLatin1Char('/') + screenshot});
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    if (replacing)
    {
        // The question has the dialog's title and the keyboard.
        QThread::msleep(2000);
        Xdotool({QStringLiteral("key"), QStringLiteral("alt+y")});
    }
    return WaitUntilGone(title, 20000);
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

// Opens drop-down id (1 File .. 5 Help) of the running program by its title
// and clicks its item once it is on the screen; false when it did not open.
inline bool ChooseMenuItem(QProcess& program, int id, int dropDownLeft, int item)
{
    const QPoint title = MenuTitle(id - 1);
    ClickAt(title.x(), title.y());
    if (WaitForWindow(QStringLiteral("ExpandedMenuWindow%1").arg(id), 30000, &program).isEmpty())
        return false;
    const QPoint at = MenuItem(dropDownLeft, item);
    ClickAt(at.x(), at.y());
    return true;
}
} // namespace endtoend
