// The work area the program lays its main window out for when the window
// manager publishes none (i3): the screen less the strips that the docks
// shown on the display reserve, each where it meets the screen.
#include <gtest/gtest.h>

#include "Platform/WindowManagerHints.h"
#include "Platform/X11Connection.h"

#include <QtCore/QRect>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

// How a failing check shows a rectangle.
void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.width() << "x" << rect.height() << " at " << rect.x() << "," << rect.y();
}

namespace
{
// One window for Docks::Add to make. The length of Strut alone picks the property that is set, so
// it must hold exactly 4 or 12 values.
struct Dock
{
    // _NET_WM_STRUT_PARTIAL's 12 values, or _NET_WM_STRUT's 4.
    std::vector<std::uint32_t> Strut;
    // A dock that is not shown still exists and carries its strut; it is just not mapped.
    bool IsShown = true;
    // Inside a frame, as a manager puts it.
    bool IsFramed = false;
};

// Screen and Expected are functions because the display's size is known only once the test runs.
struct WorkAreaCase
{
    const char* Name;
    std::vector<Dock> Docks;
    // The screen, and the work area expected, as parts of the display
    // (width w, height h).
    QRect (*Screen)(int w, int h);
    QRect (*Expected)(int w, int h);
};

QRect whole(int w, int h)
{
    return QRect(0, 0, w, h);
}

// An odd width rounds down: 1367 gives columns 0 to 682.
QRect leftHalf(int w, int h)
{
    return QRect(0, 0, w / 2, h);
}

// Docks made on the display for one case, destroyed with it.
class Docks
{
public:
    Docks() : x_(xcb_connect(nullptr, nullptr), xcb_disconnect)
    {
        // xcb_connect returns an object even when it fails, so the error has to be asked for.
        // Returning here leaves screen_ null, which is what IsOpen and the destructor go by.
        if (xcb_connection_has_error(x_.get()))
            return;
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(x_.get())).data;
    }
    ~Docks()
    {
        if (!screen_)
            return;
        // Runs from the newest window to the oldest, so a framed dock goes before its frame.
        // Destroying the frame first would take the dock with it, and the dock's own request would
        // then fail.
        for (const xcb_window_t window : windows_)
            xcb_destroy_window(x_.get(), window);
        // Waits until the windows are gone, so that the next case does not still find them.
        sync();
    }
    Docks(const Docks&) = delete;
    Docks& operator=(const Docks&) = delete;

    bool IsOpen() const { return screen_ != nullptr; }
    // Like Height and Add, needs IsOpen to be true, as screen_ is null otherwise.
    int Width() const { return screen_->width_in_pixels; }
    int Height() const { return screen_->height_in_pixels; }

    void Add(const Dock& dock)
    {
        xcb_window_t parent = screen_->root;
        if (dock.IsFramed)
        {
            // The dock becomes a child of the frame and a grandchild of the root, so looking
            // through the root's direct children alone would miss it. The frame is mapped whatever
            // IsShown says.
            parent = make(parent);
            xcb_map_window(x_.get(), parent);
        }
        const xcb_window_t window = make(parent);
        const char* name = dock.Strut.size() == 12 ? "_NET_WM_STRUT_PARTIAL" : "_NET_WM_STRUT";
        xcb_change_property(x_.get(), XCB_PROP_MODE_REPLACE, window, atom(name), XCB_ATOM_CARDINAL, 32,
                            static_cast<std::uint32_t>(dock.Strut.size()), dock.Strut.data());
        if (dock.IsShown)
            xcb_map_window(x_.get(), window);
        sync();
    }

    // Publishes a work area on the root, as a stacking manager does, or
    // takes it away.
    void PublishWorkArea(bool isPublished)
    {
        const std::uint32_t area[4] = {0, 0, static_cast<std::uint32_t>(Width()), static_cast<std::uint32_t>(Height())};
        if (isPublished)
            xcb_change_property(x_.get(), XCB_PROP_MODE_REPLACE, screen_->root, atom("_NET_WORKAREA"),
                                XCB_ATOM_CARDINAL, 32, 4, area);
        else
            xcb_delete_property(x_.get(), screen_->root, atom("_NET_WORKAREA"));
        sync();
    }

private:
    // The window is 10 x 10 at its parent's corner whatever strut it gets, so the strip expected
    // in a case comes from the property and not from the window's own place.
    xcb_window_t make(xcb_window_t parent)
    {
        const xcb_window_t window = xcb_generate_id(x_.get());
        xcb_create_window(x_.get(), XCB_COPY_FROM_PARENT, window, parent, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, 0, nullptr);
        windows_.insert(windows_.begin(), window);
        return window;
    }

    xcb_atom_t atom(const char* name) const
    {
        return X11Atom(x_.get(), name);
    }

    // The server has carried out every request so far: the program's own
    // connection sees them.
    void sync() const { std::free(xcb_get_input_focus_reply(x_.get(), xcb_get_input_focus(x_.get()), nullptr)); }

    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> x_;
    // Points into the setup data that the connection owns, so it is valid only as long as x_.
    const xcb_screen_t* screen_ = nullptr;
    std::vector<xcb_window_t> windows_;
};

// A partial strut lists left, right, top and bottom widths, then a first and last position for
// each side. Only the bottom width (index 3) and its columns (indexes 10 and 11) are set here.
std::vector<std::uint32_t> bottom(std::uint32_t height, std::uint32_t first, std::uint32_t last)
{
    return {0, 0, 0, height, 0, 0, 0, 0, 0, 0, first, last};
}
} // namespace

TEST(WindowManagerHintsTest, WithoutAPublishedWorkAreaTheScreenLosesTheStripsThatShownDocksReserve)
{
    Docks probe;
    // An empty area for a plain rectangle means that the function has nothing to offer here, as
    // when a work area is already published; the cases could not hold then.
    if (!probe.IsOpen() || WindowManagerHints::UnpublishedWorkArea(QRect(0, 0, 100, 100)).isEmpty())
        GTEST_SKIP() << "needs an X display without a window manager's work area";
    const int width = probe.Width();
    const int height = probe.Height();
    // Strut ranges include their last pixel: a display 1920 wide ends at column 1919.
    const auto right = static_cast<std::uint32_t>(width - 1);
    const auto lowest = static_cast<std::uint32_t>(height - 1);
    // The first column right of leftHalf: at a width of 1920 the half covers 0 to 959 and a bar
    // from 960 does not touch it.
    const auto middle = static_cast<std::uint32_t>(width / 2);
    const std::vector<WorkAreaCase> cases = {
        {"no dock", {}, whole, whole},
        {"a bar along the bottom", {{bottom(22, 0, right)}}, whole, [](int w, int h) { return QRect(0, 0, w, h - 22); }},
        {"a panel along the top, a plain strut", {{{0, 0, 40, 0}}}, whole,
         [](int w, int h) { return QRect(0, 40, w, h - 40); }},
        {"panels on the left and the right",
         {{{60, 0, 0, 0, 0, lowest, 0, 0, 0, 0, 0, 0}}, {{0, 30, 0, 0, 0, 0, 0, lowest, 0, 0, 0, 0}}}, whole,
         [](int w, int h) { return QRect(60, 0, w - 90, h); }},
        {"two bars at the bottom: the higher one counts", {{bottom(22, 0, right)}, {bottom(40, 0, right)}}, whole,
         [](int w, int h) { return QRect(0, 0, w, h - 40); }},
        {"a dock in a manager's frame", {{bottom(22, 0, right), true, true}}, whole,
         [](int w, int h) { return QRect(0, 0, w, h - 22); }},
        {"a hidden dock reserves nothing", {{bottom(22, 0, right), false}}, whole, whole},
        {"a bar under the other half of the display", {{bottom(22, middle, right)}}, leftHalf, leftHalf},
        {"a bar under the whole display, for its left half", {{bottom(22, 0, right)}}, leftHalf,
         [](int w, int h) { return QRect(0, 0, w / 2, h - 22); }},
    };
    for (const WorkAreaCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Made anew for each case and destroyed at the end of the round, so no dock carries over
        // into the next.
        Docks docks;
        for (const Dock& dock : c.Docks)
            docks.Add(dock);
        EXPECT_EQ(WindowManagerHints::UnpublishedWorkArea(c.Screen(width, height)), c.Expected(width, height));
    }
}

TEST(WindowManagerHintsTest, APublishedWorkAreaIsLeftToQt)
{
    Docks docks;
    if (!docks.IsOpen() || WindowManagerHints::UnpublishedWorkArea(QRect(0, 0, 100, 100)).isEmpty())
        GTEST_SKIP() << "needs an X display without a window manager's work area";
    docks.Add({bottom(22, 0, static_cast<std::uint32_t>(docks.Width() - 1))});
    docks.PublishWorkArea(true);
    const QRect area = WindowManagerHints::UnpublishedWorkArea(QRect(0, 0, docks.Width(), docks.Height()));
    // The property sits on the root window, which outlives this connection, and the destructor
    // removes only windows. It is taken away before the check so that later tests do not find it.
    docks.PublishWorkArea(false);
    EXPECT_TRUE(area.isEmpty()) << "a work area of " << area.width() << "x" << area.height();
}
