/*
 * Lets a test act on the state of an X display and of a log file instead of on fixed delays.
 * WaitFor is the polling loop, and the queries of XServer and FrameLog are made to be its
 * conditions: they read windows and the log afresh, and a window that has gone gives an empty,
 * zero or false answer. Window lists, titles and focus checks are built from a few small requests
 * that share one connection and its root window. Requests to the window manager return before it
 * has acted, so their effect has to be waited for. A FrameLog hands its path on through the
 * environment, so it must exist before the program that reads it is started.
 */
#include "tests/support/EndToEndWatch.h"
#include "Platform/X11Connection.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace endtoend
{
// The condition is tested before the clock, so a state already reached succeeds even with a limit
// of 0. After the limit it is tested once more, which counts a state that came during the last
// test. With a limit of 100 and an interval of 30, the tests fall at about 0, 30, 60, 90 and 120
// ms. A slow condition uses up the limit too.
bool WaitFor(const std::function<bool()>& condition, int milliseconds, int interval)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition())
    {
        if (timer.elapsed() >= milliseconds)
            return condition();
        QThread::msleep(static_cast<unsigned long>(interval));
    }
    return true;
}

XServer::XServer(const std::string& display) : display_(display), connection_(xcb_connect(display.c_str(), nullptr))
{
    // xcb_connect returns an object even when it fails, so the failure shows only here; reading
    // the setup of such a connection would dereference null.
    if (xcb_connection_has_error(connection_))
        return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

XServer::~XServer()
{
    // xcb wants this for a failed connection too, so it does not depend on the constructor having
    // got through.
    xcb_disconnect(connection_);
}

xcb_atom_t XServer::Atom(const char* name) const
{
    return X11Atom(connection_, name);
}

std::string XServer::AtomName(xcb_atom_t atom) const
{
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr);
    // A failed request gives a null reply, which std::free accepts. The name in the reply has no
    // terminating zero, so its length must be passed.
    std::string name;
    if (reply)
        name.assign(xcb_get_atom_name_name(reply), static_cast<std::size_t>(xcb_get_atom_name_name_length(reply)));
    std::free(reply);
    return name;
}

std::vector<std::uint32_t> XServer::Values(xcb_window_t window, const char* property) const
{
    std::vector<std::uint32_t> values;
    // The 4096 counts 32-bit units, so at most 4096 values are read and a longer list is cut
    // there.
    const auto cookie = xcb_get_property(connection_, 0, window, Atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    if (reply && reply->format == 32)
    {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 12 bytes make 3 values. A property that is not set has format 0
        // and leaves the list empty.
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

std::vector<std::string> XServer::AtomNames(xcb_window_t window, const char* property) const
{
    std::vector<std::string> names;
    for (const std::uint32_t atom : Values(window, property))
        names.push_back(AtomName(atom));
    return names;
}

bool XServer::Text(xcb_window_t window, const char* property, std::string* text) const
{
    const auto cookie = xcb_get_property(connection_, 0, window, Atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    // Found means that the property exists, even if it is empty or not made of bytes; in the
    // latter case text keeps what the caller had in it.
    const bool found = reply && reply->type != XCB_ATOM_NONE;
    if (found && reply->format == 8)
        text->assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return found;
}

std::string XServer::Title(xcb_window_t window) const
{
    std::string title;
    // The older property is read only when the newer one is missing; an empty newer one still
    // counts and gives an empty title.
    if (!Text(window, "_NET_WM_NAME", &title))
        Text(window, "WM_NAME", &title);
    return title;
}

std::vector<std::uint32_t> XServer::TopLevels() const
{
    std::vector<std::uint32_t> windows;
    // The manager's list is taken whole, untitled windows included. The root's children then add
    // titled windows: with a manager just those that bypass it, without one all of them, mapped or
    // not.
    if (HasManager())
        windows = Values(root_, "_NET_CLIENT_LIST");
    for (const std::uint32_t window : rootChildren())
        if (!Title(window).empty() && (!HasManager() || IsUnmanaged(window)))
            windows.push_back(window);
    return windows;
}

std::vector<std::uint32_t> XServer::Unmanaged() const
{
    std::vector<std::uint32_t> windows;
    for (const std::uint32_t window : rootChildren())
        if (IsUnmanaged(window) && IsShown(window))
            windows.push_back(window);
    return windows;
}

bool XServer::IsUnmanaged(xcb_window_t window) const
{
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
    // Override-redirect is the window's own request that a manager leave it alone. It says nothing
    // about whether a manager is running.
    const bool unmanaged = reply && reply->override_redirect;
    std::free(reply);
    return unmanaged;
}

std::vector<std::uint32_t> XServer::rootChildren() const
{
    std::vector<std::uint32_t> children;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
    if (tree)
        children.assign(xcb_query_tree_children(tree), xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
    std::free(tree);
    return children;
}

// Both sources run from the bottom window to the top one, which is why Top() reads from the end.
std::vector<std::uint32_t> XServer::Stacking() const
{
    if (HasManager())
        return Values(root_, "_NET_CLIENT_LIST_STACKING");
    return rootChildren();
}

std::uint32_t XServer::Top() const
{
    const std::vector<std::uint32_t> stacking = Stacking();
    if (HasManager())
        return stacking.empty() ? 0 : stacking.back();
    // With no manager: the topmost shown window with a title.
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it)
        if (IsShown(*it) && !Title(*it).empty())
            return *it;
    return 0;
}

std::uint32_t XServer::Find(const std::string& title) const
{
    // The shown one first: a window of the title may stay unmapped behind.
    std::uint32_t hidden = 0;
    // A shown match ends the search at once, while an unmapped one is merely remembered. Titles
    // must match exactly, and 0 means that none did.
    for (const std::uint32_t window : TopLevels())
        if (Title(window) == title)
        {
            if (IsShown(window))
                return window;
            hidden = window;
        }
    return hidden;
}

bool XServer::IsShown(xcb_window_t window) const
{
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
    // Viewable means that the window and all its ancestors are mapped; a mapped window inside an
    // unmapped frame does not count as shown.
    const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return shown;
}

QRect XServer::ClientArea(xcb_window_t window) const
{
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    // The geometry's own position is relative to the parent, which may be a manager's frame. For a
    // borderless client at (1, 20) in a frame at (100, 50), translating its origin gives (101, 70)
    // on the screen.
    xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
    QRect area;
    if (geometry && place)
        area = QRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(place);
    return area;
}

std::uint32_t XServer::InputFocus() const
{
    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
    // The result need not be a window: 0 is no focus and 1 is the focus that follows the pointer.
    // TakesKeys() handles both.
    const std::uint32_t window = focus ? focus->focus : 0;
    std::free(focus);
    return window;
}

// Climbs from inner through its parents until it meets window, the root or a failed request. With
// 30 inside 20 inside 10, asking for 20 stops after one step with true; asking for 40 climbs to
// the root and gives false. A window counts as inside itself.
bool XServer::IsInside(std::uint32_t inner, std::uint32_t window) const
{
    std::uint32_t current = inner;
    while (current != 0 && current != root_ && current != window)
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, current), nullptr);
        current = tree ? tree->parent : 0;
        std::free(tree);
    }
    return current != 0 && current == window;
}

bool XServer::TakesKeys(std::uint32_t window) const
{
    std::uint32_t focus = InputFocus();
    if (focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == root_)
    {
        // The keys go to the top-level window under the pointer.
        xcb_query_pointer_reply_t* pointer =
            xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr);
        // This is the root's direct child under the pointer, or 0 over the bare root, which then
        // gives false.
        focus = pointer ? pointer->child : 0;
        std::free(pointer);
    }
    return window != 0 && IsInside(focus, window);
}

void XServer::Close(xcb_window_t window) const
{
    askManager(window, "_NET_CLOSE_WINDOW", XCB_CURRENT_TIME, 2); // from a pager
}

void XServer::Activate(xcb_window_t window) const
{
    // The source and the time stand in the opposite order to the close request, so askManager()
    // takes them as plain first and second values.
    askManager(window, "_NET_ACTIVE_WINDOW", 2, XCB_CURRENT_TIME); // from a pager
}

void XServer::askManager(xcb_window_t window, const char* request, std::uint32_t first, std::uint32_t second) const
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom(request);
    message.data.data32[0] = first;
    message.data.data32[1] = second;
    // The message goes to the root with the masks a window manager listens with, though it names
    // the window concerned. With no manager nothing acts on it.
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    // Without the flush the request could stay in xcb's buffer while the caller waits for its
    // effect.
    xcb_flush(connection_);
}

bool XServer::Ping(xcb_window_t window, int milliseconds) const
{
    // A connection of its own that listens on the root, where the answer goes.
    xcb_connection_t* connection = xcb_connect(display_.c_str(), nullptr);
    // Closes the connection on every return below, including the one for a failed connection.
    const auto end = std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)>(connection, xcb_disconnect);
    if (xcb_connection_has_error(connection))
        return false;
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Listening is requested before the ping on the same connection, and the server keeps that
    // order, so even a quick answer is not missed.
    xcb_change_window_attributes(connection, root_, XCB_CW_EVENT_MASK, &mask);
    static std::uint32_t serial = 0;
    const std::uint32_t stamp = ++serial;
    // Atoms belong to the server, not to a connection, so one looked up on the shared connection
    // is valid on this one.
    const xcb_atom_t ping = Atom("_NET_WM_PING");
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom("WM_PROTOCOLS");
    message.data.data32[0] = ping;
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = window;
    // The answer is a copy of the message: this marks it as this ping's.
    message.data.data32[3] = 0x5A560000u | (stamp & 0xFFFFu);
    // With an empty event mask the server delivers the message to the client that created the
    // window, whatever events it selected.
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
    {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event)
        {
            // A null event means either an empty queue or a lost connection; this tells them
            // apart, so a lost one does not use up the whole limit.
            if (xcb_connection_has_error(connection))
                return false;
            QThread::msleep(10);
            continue;
        }
        bool answered = false;
        // The server sets the top bit on events that a client sent. The answer therefore arrives
        // as 161, and masking gives 33, the client message code.
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE)
        {
            const auto* reply = reinterpret_cast<const xcb_client_message_event_t*>(event);
            answered = reply->window == root_ && reply->data.data32[0] == ping &&
                       reply->data.data32[3] == message.data.data32[3];
        }
        std::free(event);
        if (answered)
            return true;
    }
    return false;
}

QImage XServer::Screenshot() const
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, 0, 0, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), ~0u),
        nullptr);
    QImage shot;
    // A screen of 24 bits a pixel keeps each in 32.
    if (image && image->depth == 24 && xcb_get_image_data_length(image) >= width * height * 4)
        shot = QImage(xcb_get_image_data(image), width, height, width * 4, QImage::Format_RGB32).copy();
    std::free(image);
    return shot;
}

// Changes the environment of the whole process, so one log at a time: a second would replace the
// path, and the first to be destroyed removes it for both.
FrameLog::FrameLog(const QString& path) : path_(path)
{
    qputenv("TALVERMIND_ZAVU_FRAME_LOG", path.toUtf8());
}

FrameLog::~FrameLog()
{
    qunsetenv("TALVERMIND_ZAVU_FRAME_LOG");
}

int FrameLog::Frames() const
{
    QFile file(path_);
    // Counting line ends leaves out a last line still being written. A file that does not exist
    // yet counts as 0 frames.
    return file.open(QIODevice::ReadOnly) ? static_cast<int>(file.readAll().count('\n')) : 0;
}

// Take after from Frames() before the action that draws: with 12 before and a count of 3, this
// waits for 15 lines in total.
bool FrameLog::WaitForFrames(int after, int count, int milliseconds) const
{
    return WaitFor([&] { return Frames() >= after + count; }, milliseconds);
}

// Each new count restarts the quiet time. With 300 ms of quiet and the last change seen at 200 ms,
// it returns true at about 500 ms. A log that never grows counts as still, and the limit must be
// longer than the quiet time for that to be seen.
bool FrameLog::WaitUntilStill(int quietMilliseconds, int milliseconds) const
{
    QElapsedTimer total;
    total.start();
    QElapsedTimer quiet;
    quiet.start();
    int frames = Frames();
    while (total.elapsed() < milliseconds)
    {
        QThread::msleep(100);
        const int now = Frames();
        if (now != frames)
        {
            frames = now;
            quiet.restart();
        }
        else if (quiet.elapsed() >= quietMilliseconds)
            return true;
    }
    return false;
}
} // namespace endtoend
