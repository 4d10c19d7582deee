/*
 * Writes window properties and sends client messages for the window manager over the X connection
 * that Qt uses. The per-window requests go through attach, which sets a flag in a Hints object
 * that is both a child and an event filter of the window; Hints then writes the flagged properties
 * at each show event, and at once if the window is already visible. The flags are only ever set,
 * so a hint lasts as long as its window object. Activate, LetGoOfKeyboard and the work area query
 * keep no state and talk to the server directly. Replies from xcb belong to the caller and are
 * released with std::free.
 */
#include "Platform/WindowManagerHints.h"
#include "Platform/X11Connection.h"

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// The Motif hints' fields and bits that window managers read.
constexpr std::uint32_t kMotifFlagFunctions = 1u << 0;
// A manager reads a Motif field only if its flag bit is set, so a decorations field of zero means
// "none" only together with this bit.
constexpr std::uint32_t kMotifFlagDecorations = 1u << 1;
constexpr std::uint32_t kMotifFunctionMinimize = 1u << 3;
constexpr std::uint32_t kMotifFunctionClose = 1u << 5;

// Reads at most 1024 atoms. The result is empty when the request fails, the property is absent or
// it holds another type, so callers cannot tell these cases apart.
std::vector<xcb_atom_t> readAtoms(xcb_connection_t* x, xcb_window_t window, xcb_atom_t property)
{
    std::vector<xcb_atom_t> atoms;
    const xcb_get_property_cookie_t cookie = xcb_get_property(x, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(x, cookie, nullptr);
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32)
    {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The length is in bytes and an atom takes four: a reply of 12 bytes gives three atoms.
        atoms.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return atoms;
}

// The one value of a window's property of that type, or 0.
std::uint32_t readValue(xcb_connection_t* x, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    // Asks for a single 32-bit unit, so a longer property yields its first value. With a type that
    // does not match, the server returns no data and the result is 0.
    const xcb_get_property_cookie_t cookie = xcb_get_property(x, 0, window, property, type, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(x, cookie, nullptr);
    std::uint32_t value = 0;
    if (reply && reply->type == type && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

// Whether the manager says it takes the request (_NET_SUPPORTED on the root).
bool isSupported(xcb_connection_t* x, xcb_window_t root, const char* name)
{
    // The list is read from the root on each call, not kept, so a manager started or replaced
    // meanwhile is judged by its own list.
    const std::vector<xcb_atom_t> supported = readAtoms(x, root, X11Atom(x, "_NET_SUPPORTED"));
    return std::find(supported.begin(), supported.end(), X11Atom(x, name)) != supported.end();
}

// The time of the user's last press in the window, as the toolkit notes it
// for the manager (_NET_WM_USER_TIME, on the window its
// _NET_WM_USER_TIME_WINDOW names if there is one); 0 when none is noted.
std::uint32_t userTime(xcb_connection_t* x, xcb_window_t window)
{
    // A result of 0 means that no separate time window is named; the time is then looked for on
    // the window itself.
    const xcb_window_t timeWindow = readValue(x, window, X11Atom(x, "_NET_WM_USER_TIME_WINDOW"), XCB_ATOM_WINDOW);
    return readValue(x, timeWindow != 0 ? timeWindow : window, X11Atom(x, "_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL);
}

// The children of each of the windows, bottom first (one round trip for all).
std::vector<xcb_window_t> childrenOf(xcb_connection_t* x, const std::vector<xcb_window_t>& parents)
{
    // All requests are sent before the first reply is awaited. Waiting inside the first loop would
    // cost one round trip for each parent.
    std::vector<xcb_query_tree_cookie_t> cookies;
    for (const xcb_window_t parent : parents)
        cookies.push_back(xcb_query_tree(x, parent));
    std::vector<xcb_window_t> children;
    for (const xcb_query_tree_cookie_t cookie : cookies)
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, cookie, nullptr);
        // A window may be destroyed between being listed and being asked; its reply is then null
        // and it adds no children.
        if (tree)
            children.insert(children.end(), xcb_query_tree_children(tree),
                            xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
        std::free(tree);
    }
    return children;
}

// The strips a window reserves along the screen's edges, as
// _NET_WM_STRUT_PARTIAL gives them: left, right, top, bottom width, then
// the first and last pixel each covers along its edge.
using Strut = std::array<std::uint32_t, 12>;

// Reads the partial strut, else the plain one (which covers whole edges);
// false when the reply holds neither.
bool readStrut(xcb_get_property_reply_t* reply, int rootWidth, int rootHeight, Strut* strut)
{
    // An absent property comes back with type none, so this test also covers windows that reserve
    // nothing.
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32)
        return false;
    const int count = xcb_get_property_value_length(reply) / 4;
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    if (count >= 12)
    {
        std::copy(values, values + 12, strut->begin());
        return true;
    }
    if (count < 4)
        return false;
    // Builds the partial form from the plain one. On a root of 1920 by 1080, the plain strut 0, 0,
    // 30, 0 becomes a 30 pixel strip at the top, with the ranges 0 to 1079 for left and right and
    // 0 to 1919 for top and bottom.
    const auto width = static_cast<std::uint32_t>(rootWidth - 1);
    const auto height = static_cast<std::uint32_t>(rootHeight - 1);
    *strut = {values[0], values[1], values[2], values[3], 0, height, 0, height, 0, width, 0, width};
    return true;
}

// The hints of one window, written each time it is shown. Qt sends the show
// event before it maps the window and keeps the state atoms it finds there.
class Hints : public QObject
{
public:
    // Of finds an existing Hints by this name. The class has no Q_OBJECT macro, so the type alone
    // would match other child objects: no other direct child may carry the name.
    static constexpr const char* NAME = "windowManagerHints";

    // Each flag is picked by attach through a pointer to member and read again at every Write.
    bool SkipTaskbar = false;
    bool Modal = false;
    bool KeepTitle = false;
    bool FixPlace = false;

    // The target becomes the parent, so it deletes the hints along with itself.
    explicit Hints(QObject* target) : QObject(target) { setObjectName(QString::fromLatin1(NAME)); }

    // Returns the target's one Hints, creating it on first use. The filter is installed only at
    // creation, so asking for several hints does not handle an event several times. The target
    // must not be null.
    static Hints* Of(QObject* target)
    {
        if (auto* hints = target->findChild<Hints*>(QString::fromLatin1(NAME), Qt::FindDirectChildrenOnly))
            return hints;
        auto* hints = new Hints(target);
        target->installEventFilter(hints);
        return hints;
    }

    // Writes what applies to the window now (only its title while it is shown).
    void Write(bool isMapped)
    {
        xcb_connection_t* x = X11Connection();
        QWindow* window = nativeWindow();
        // winId would create a native window if there were none, so the platform handle is tested
        // first. Without one nothing is lost: the show event brings another Write.
        if (!x || !window || !window->handle())
            return;
        const auto id = static_cast<xcb_window_t>(window->winId());
        std::vector<const char*> states;
        if (SkipTaskbar)
            states.insert(states.end(), {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
        if (Modal)
            states.push_back("_NET_WM_STATE_MODAL");
        if (!states.empty())
            writeStates(x, id, isMapped, states);
        // The Motif hints are written only ahead of mapping, so for a window already on screen
        // they wait for the next show.
        if (FixPlace && !isMapped)
            writeFixedPlace(x, id);
        if (KeepTitle && window->title().isEmpty())
            writeEmptyTitle(x, id);
        // xcb only buffers requests. They go out on the connection Qt uses, so what is written
        // during the show event reaches the server ahead of Qt's own map request.
        xcb_flush(x);
    }

    // Qt writes a new title at once: an empty one is put back to empty.
    void WriteTitle()
    {
        xcb_connection_t* x = X11Connection();
        QWindow* window = nativeWindow();
        // A title with text in it is left as Qt wrote it; only an empty one needs replacing.
        if (!x || !window || !window->handle() || !window->title().isEmpty())
            return;
        writeEmptyTitle(x, static_cast<xcb_window_t>(window->winId()));
        xcb_flush(x);
    }

protected:
    // Returns false in every case, so the window still receives the event. At Show the window is
    // not mapped yet, which is why Write gets false.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent())
        {
            if (event->type() == QEvent::Show)
                Write(false);
            else if (event->type() == QEvent::WindowTitleChange && KeepTitle)
                WriteTitle();
        }
        return false;
    }

private:
    // The target may be a widget or a window. For a widget the result is null until it has a
    // native window, and Write and WriteTitle then do nothing.
    QWindow* nativeWindow() const
    {
        if (auto* widget = qobject_cast<QWidget*>(parent()))
            return widget->windowHandle();
        return qobject_cast<QWindow*>(parent());
    }

    // Adds the states (at most two at a time once the window is shown).
    static void writeStates(xcb_connection_t* x, xcb_window_t id, bool isMapped, const std::vector<const char*>& names)
    {
        // Before mapping, the property is edited directly; afterwards the manager is asked by
        // messages to the root window, as it then owns the property.
        const xcb_atom_t state = X11Atom(x, "_NET_WM_STATE");
        std::vector<xcb_atom_t> wanted;
        for (const char* name : names)
            wanted.push_back(X11Atom(x, name));
        if (isMapped)
        {
            // A shown window's state belongs to the manager: ask it.
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
            // One message carries two atoms. With both taskbar and modal flags set there are
            // three: the first message takes the two skip states, the second takes modal and a 0
            // for the unused place.
            for (std::size_t first = 0; first < wanted.size(); first += 2)
            {
                xcb_client_message_event_t message{};
                message.response_type = XCB_CLIENT_MESSAGE;
                message.format = 32;
                message.window = id;
                message.type = state;
                message.data.data32[0] = 1; // add
                message.data.data32[1] = wanted[first];
                message.data.data32[2] = first + 1 < wanted.size() ? wanted[first + 1] : 0;
                message.data.data32[3] = 1; // from an application
                xcb_send_event(x, 0, root,
                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                               reinterpret_cast<const char*>(&message));
            }
            return;
        }
        // The property is replaced as a whole, so the atoms already there are read first and kept;
        // an atom that is present is not added twice.
        std::vector<xcb_atom_t> atoms = readAtoms(x, id, state);
        for (const xcb_atom_t value : wanted)
            if (std::find(atoms.begin(), atoms.end(), value) == atoms.end())
                atoms.push_back(value);
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(atoms.size()), atoms.data());
    }

    // Replaces the whole Motif property, whatever it held before. Moving and resizing are refused
    // simply by not being among the functions listed.
    static void writeFixedPlace(xcb_connection_t* x, xcb_window_t id)
    {
        const xcb_atom_t motif = X11Atom(x, "_MOTIF_WM_HINTS");
        // Flags, functions, decorations (none: the window draws its own),
        // input mode, status.
        const std::uint32_t hints[5] = {kMotifFlagFunctions | kMotifFlagDecorations,
                                        kMotifFunctionMinimize | kMotifFunctionClose, 0, 0, 0};
        // The property's own atom serves as its type too, and 5 counts 32-bit items, not bytes.
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, id, motif, motif, 32, 5, hints);
    }

    // Empties both the UTF-8 name and the older WM_NAME, since a manager may fall back from one to
    // the other. The properties stay present with length zero instead of being deleted.
    static void writeEmptyTitle(xcb_connection_t* x, xcb_window_t id)
    {
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, id, X11Atom(x, "_NET_WM_NAME"), X11Atom(x, "UTF8_STRING"), 8, 0,
                            nullptr);
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    }
};

// The common path of all per-window hints. A null target is ignored, which is why callers test the
// window before asking whether it is visible.
void attach(QObject* target, bool Hints::*hint, bool isMapped)
{
    if (!target)
        return;
    Hints* hints = Hints::Of(target);
    hints->*hint = true;
    // Writes all flags set on the window so far, not just the new one; repeating a state already
    // held changes nothing.
    if (isMapped)
        hints->Write(true);
}
}

void WindowManagerHints::SkipTaskbar(QWidget* window)
{
    attach(window, &Hints::SkipTaskbar, window && window->isVisible());
}

void WindowManagerHints::SkipTaskbar(QWindow* window)
{
    attach(window, &Hints::SkipTaskbar, window && window->isVisible());
}

void WindowManagerHints::Modal(QWindow* window)
{
    attach(window, &Hints::Modal, window && window->isVisible());
}

void WindowManagerHints::KeepTitleAsGiven(QWidget* window)
{
    attach(window, &Hints::KeepTitle, window && window->isVisible());
}

void WindowManagerHints::FixPlace(QWidget* window)
{
    // Always passes false: Write leaves the Motif hints out for a mapped window, so a call on a
    // visible window takes effect when it is next shown.
    attach(window, &Hints::FixPlace, false);
}

void WindowManagerHints::LetGoOfKeyboard(QWidget* window)
{
    xcb_connection_t* x = X11Connection();
    // Only the active window may let go; otherwise the call would take the keyboard away from
    // another window, perhaps of another program.
    if (!x || !window || !window->isActiveWindow())
        return;
    // The constant is given twice, as the focus itself and as what it reverts to: keys then go to
    // whichever root window holds the pointer.
    xcb_set_input_focus(x, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
    xcb_flush(x);
}

// True means that the request was sent, not that the manager followed it. The checks run from
// cheap local ones to those that need a server round trip.
bool WindowManagerHints::Activate(QWindow* window, const QWindow* from)
{
    xcb_connection_t* x = X11Connection();
    if (!x || !window || !window->handle() || !IsManagerRunning())
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const xcb_atom_t activeWindow = X11Atom(x, "_NET_ACTIVE_WINDOW");
    if (!isSupported(x, root, "_NET_ACTIVE_WINDOW"))
        return false;
    // Without a source window, or one with no native handle, both the id and the time below are
    // sent as 0.
    const auto fromId = from && from->handle() ? static_cast<xcb_window_t>(from->winId()) : xcb_window_t{XCB_NONE};
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window->winId());
    message.type = activeWindow;
    message.data.data32[0] = 1; // from an application
    message.data.data32[1] = fromId != XCB_NONE ? userTime(x, fromId) : 0;
    message.data.data32[2] = fromId; // the window of the program's that was active
    // The message goes to the root with both substructure masks, since the manager is the client
    // that listens there.
    xcb_send_event(x, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(x);
    return true;
}

bool WindowManagerHints::IsManagerRunning()
{
    xcb_connection_t* x = X11Connection();
    if (!x)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(x, 0, root, X11Atom(x, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(x, cookie, nullptr);
    // A null reply, an absent property or one of another type all count as no manager.
    const bool isRunning = reply && reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply) == 4;
    std::free(reply);
    return isRunning;
}

QRect WindowManagerHints::UnpublishedWorkArea(const QRect& screen)
{
    xcb_connection_t* x = X11Connection();
    if (!x || screen.isEmpty())
        return {};
    const xcb_screen_t* display = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const xcb_window_t root = display->root;
    // Asks for zero units of data: the type in the reply is enough to tell whether the property
    // exists.
    const xcb_get_property_cookie_t workArea =
        xcb_get_property(x, 0, root, X11Atom(x, "_NET_WORKAREA"), XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
    xcb_get_property_reply_t* published = xcb_get_property_reply(x, workArea, nullptr);
    const bool isPublished = published && published->type != XCB_ATOM_NONE;
    std::free(published);
    if (isPublished)
        return {};

    // Managers put a frame of their own around the windows they manage:
    // the docks are among the root's children or theirs.
    std::vector<xcb_window_t> windows = childrenOf(x, {root});
    const std::vector<xcb_window_t> framed = childrenOf(x, windows);
    // The list now holds two levels, the root's children followed by their children. A strut on a
    // window nested deeper is not found.
    windows.insert(windows.end(), framed.begin(), framed.end());
    const xcb_atom_t partial = X11Atom(x, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t plain = X11Atom(x, "_NET_WM_STRUT");
    // Both properties of every window are requested before any reply is read, which keeps the wait
    // near one round trip even with many windows.
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
    for (const xcb_window_t window : windows)
        cookies.emplace_back(xcb_get_property(x, 0, window, partial, XCB_ATOM_CARDINAL, 0, 12),
                             xcb_get_property(x, 0, window, plain, XCB_ATOM_CARDINAL, 0, 4));
    const int rootWidth = display->width_in_pixels;
    const int rootHeight = display->height_in_pixels;
    std::vector<std::pair<xcb_window_t, Strut>> struts;
    for (std::size_t i = 0; i < windows.size(); ++i)
    {
        // Both replies are collected even when the partial one is enough, so that each can be
        // freed.
        xcb_get_property_reply_t* partialReply = xcb_get_property_reply(x, cookies[i].first, nullptr);
        xcb_get_property_reply_t* plainReply = xcb_get_property_reply(x, cookies[i].second, nullptr);
        Strut strut{};
        // The plain strut is consulted only if the partial one cannot be read.
        if (readStrut(partialReply, rootWidth, rootHeight, &strut) ||
            readStrut(plainReply, rootWidth, rootHeight, &strut))
            struts.emplace_back(windows[i], strut);
        std::free(partialReply);
        std::free(plainReply);
    }

    // Each strip is measured from the edge of the whole display; it takes
    // from the screen only where the two meet.
    int left = screen.left();
    int top = screen.top();
    // The right and bottom edges are kept exclusive, one past QRect's inclusive values: a screen
    // covering 0 to 1919 has a right edge of 1920.
    int right = screen.right() + 1;
    int bottom = screen.bottom() + 1;
    // Tests whether a strut's range, with its last pixel included, meets the half-open range
    // from..to of the screen.
    const auto along = [](std::uint32_t first, std::uint32_t last, int from, int to) {
        return static_cast<long long>(first) < to && static_cast<long long>(last) >= from;
    };
    // The cap of 2 to the power 20 keeps a huge reserved width from overflowing when it is
    // converted to int and subtracted from the root's size.
    const auto width = [](std::uint32_t value) { return static_cast<int>(std::min<std::uint32_t>(value, 1u << 20)); };
    for (const auto& [window, strut] : struts)
    {
        // A hidden dock reserves nothing.
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr);
        // Viewable also requires every ancestor to be mapped, so a dock inside a hidden frame is
        // skipped too.
        const bool isShown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!isShown)
            continue;
        if (strut[0] > 0 && along(strut[4], strut[5], screen.top(), screen.bottom() + 1))
            left = std::max(left, width(strut[0]));
        // On a root 3840 wide, a right strip of 50 moves the edge of a screen covering 1920 to
        // 3839 from 3840 to 3790. For a screen covering 0 to 1919 the minimum stays at 1920.
        if (strut[1] > 0 && along(strut[6], strut[7], screen.top(), screen.bottom() + 1))
            right = std::min(right, rootWidth - width(strut[1]));
        if (strut[2] > 0 && along(strut[8], strut[9], screen.left(), screen.right() + 1))
            top = std::max(top, width(strut[2]));
        if (strut[3] > 0 && along(strut[10], strut[11], screen.left(), screen.right() + 1))
            bottom = std::min(bottom, rootHeight - width(strut[3]));
    }
    // Strips that leave no room are disregarded altogether, so a screen that was not empty does
    // not give an empty area, which would mean that the manager publishes one.
    if (right <= left || bottom <= top)
        return screen;
    return QRect(left, top, right - left, bottom - top);
}

Qt::WindowFlags WindowManagerHints::UnmanagedPopupFlags()
{
    // The bypass flag makes the window override-redirect, so its mapping and placing do not pass
    // through the manager.
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint;
}
