#pragma once
// What the program tells the X11 window manager about a top-level window
// beyond what Qt says for it, and what it reads of the manager's that Qt
// does not. Each hint is written again every time the window is shown,
// before it is mapped (a manager drops a window's state when the window is
// hidden). Without an X11 connection (another platform, tests without a
// display) nothing is written or read.
//
//   WindowManagerHints::SkipTaskbar(outputWindow);   // no taskbar or pager entry
//   WindowManagerHints::Modal(outputWindow);     // stays above its owner, takes its focus
//   WindowManagerHints::KeepTitleAsGiven(box);   // an empty title stays empty
//   WindowManagerHints::FixPlace(mainWindow);    // the user cannot move or resize it
//   WindowManagerHints::Activate(owner, closing); // the manager gives owner the keyboard
#include <QtCore/QRect>
#include <QtCore/Qt>

class QWidget;
class QWindow;

class WindowManagerHints
{
public:
    WindowManagerHints() = delete;

    // The window gets no entry in taskbars and pagers
    // (_NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER).
    static void SkipTaskbar(QWidget* window);
    static void SkipTaskbar(QWindow* window);
    // A dialog window with an owner (its transient parent) is the owner's
    // modal child (_NET_WM_STATE_MODAL): the manager keeps it above the
    // owner and gives it the focus when the owner is activated. Only the
    // manager is told: Qt's own modality would also block the owner's
    // input, its close request included.
    static void Modal(QWindow* window);
    // The manager shows the window's title as it is, also when it is empty
    // (Qt names an untitled window after the program).
    static void KeepTitleAsGiven(QWidget* window);
    // The manager offers neither moving nor resizing (the Motif functions
    // hold only minimise and close): the program keeps the window in place.
    static void FixPlace(QWidget* window);

    // Before a window that has the keyboard is hidden while the window that
    // owns it is minimised: the keyboard goes back to the screen first, so
    // that the manager notes that no window of the program is active. A
    // manager (openbox) may otherwise go on naming the hidden window active,
    // and a taskbar then takes a click on the program's entry for a click on
    // the active program and minimises it again instead of restoring it.
    static void LetGoOfKeyboard(QWidget* window);

    // The flags of a frameless pop-up (a menu's drop-down, the floating drag
    // button) that the manager does not manage: the program places and
    // stacks it itself, it takes no focus and has no taskbar entry.
    static Qt::WindowFlags UnmanagedPopupFlags();

    // Asks the window manager to make window the active one, as the user's
    // last press in from (the program's window that had the keyboard) asks
    // it (_NET_ACTIVE_WINDOW from an application, with that press's time):
    // the manager, not the program, moves the keyboard, so it does not give
    // it to a window of its own choosing afterwards. False, and nothing
    // asked, without a manager that takes the request.
    static bool Activate(QWindow* window, const QWindow* from);

    // Whether a window manager runs on the display (one that tells its
    // presence the usual way, _NET_SUPPORTING_WM_CHECK).
    static bool IsManagerRunning();
    // The work area, for a manager that publishes none (_NET_WORKAREA; i3
    // does not, and Qt then takes the whole screen for it): the screen,
    // given in the display's pixels, less the strips that docks and panels
    // reserve along its edges (_NET_WM_STRUT_PARTIAL, else _NET_WM_STRUT),
    // as such a manager gives its workspaces. An empty rectangle when the
    // manager publishes a work area, or without an X11 connection.
    static QRect UnpublishedWorkArea(const QRect& screen);
};
