#pragma once
// What the end-to-end tests watch of the real program they start: its
// windows on an X server as the window manager (or, with none, the server)
// shows them, the keyboard, its answers to pings, the screen, and the frames
// it logs; and the wait for such a state, with a generous limit, so that a
// slow or busy machine makes the tests slower, not wrong.
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace endtoend
{
// How long a test waits for a state the program should come to: long, so
// that only a program that never gets there fails.
constexpr int kLimit = 90000;

// Polls the condition (every interval) until it holds or the time is up;
// whether it holds.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = kLimit, int interval = 50);

// A connection to the test's X server that reads what the window manager
// and the program tell each other.
class XServer
{
public:
    explicit XServer(const std::string& display);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool IsOpen() const { return root_ != XCB_WINDOW_NONE; }
    xcb_connection_t* Connection() const { return connection_; }
    xcb_window_t Root() const { return root_; }

    xcb_atom_t Atom(const char* name) const;
    std::string AtomName(xcb_atom_t atom) const;
    // A property of 32-bit values (windows, atoms, cardinals); empty when
    // the window has none.
    std::vector<std::uint32_t> Values(xcb_window_t window, const char* property) const;
    std::vector<std::string> AtomNames(xcb_window_t window, const char* property) const;
    // A text property; false when the window has none.
    bool Text(xcb_window_t window, const char* property, std::string* text) const;
    std::string Title(xcb_window_t window) const;

    // Whether a window manager runs on the server.
    bool HasManager() const { return !Values(root_, "_NET_SUPPORTING_WM_CHECK").empty(); }
    // The program's top-level windows that carry a title: those the manager
    // manages and those it does not (menus, pop-ups); with no manager, the
    // children of the root.
    std::vector<std::uint32_t> TopLevels() const;
    // The shown windows no manager manages (override-redirect: menus, pop-ups, tooltips).
    std::vector<std::uint32_t> Unmanaged() const;
    bool IsUnmanaged(xcb_window_t window) const;
    // The managed windows, bottom to top (the root's children with no manager).
    std::vector<std::uint32_t> Stacking() const;
    std::uint32_t Top() const;
    // The top-level window of that title, or 0.
    std::uint32_t Find(const std::string& title) const;
    bool IsShown(xcb_window_t window) const;
    // The window's own area (inside the manager's frame) on the screen.
    QRect ClientArea(xcb_window_t window) const;
    // The window that has the X input focus (0 for none, the root for the root).
    std::uint32_t InputFocus() const;
    // Whether inner is window or one of its descendants.
    bool IsInside(std::uint32_t inner, std::uint32_t window) const;
    // Whether the keys typed now go to the window (or a window inside it):
    // it has the input focus, or, while the focus follows the pointer or is
    // on the root (as on a server with no manager until a program takes the
    // focus, or after the window that had it went), the pointer is over it.
    bool TakesKeys(std::uint32_t window) const;
    // Asks the manager to close the window, as its close box does.
    void Close(xcb_window_t window) const;
    // Asks the manager to activate the window, as a taskbar or a pager does.
    void Activate(xcb_window_t window) const;
    // Sends the window's program a ping (as a window manager does, to see
    // whether it still answers) and waits for the answer: the program has
    // read every event sent to it before. False when no answer came.
    bool Ping(xcb_window_t window, int milliseconds = kLimit) const;
    // What the screen shows now (null when it cannot be read).
    QImage Screenshot() const;

private:
    std::vector<std::uint32_t> rootChildren() const;
    // Sends the window manager a request about the window, with its first
    // two values.
    void askManager(xcb_window_t window, const char* request, std::uint32_t first, std::uint32_t second) const;

    std::string display_;
    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};

// The program started by the test logs every frame it presents to this
// file for as long as it lives.
class FrameLog
{
public:
    explicit FrameLog(const QString& path);
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    // The frames presented so far.
    int Frames() const;
    // Whether this many more frames than `after` came (within the limit).
    bool WaitForFrames(int after, int count = 5, int milliseconds = kLimit) const;
    // Whether the frames stopped: none for quietMilliseconds, within the
    // limit (a running presentation draws on every pass of the main loop).
    bool WaitUntilStill(int quietMilliseconds = 2500, int milliseconds = kLimit) const;

private:
    QString path_;
};
} // namespace endtoend
