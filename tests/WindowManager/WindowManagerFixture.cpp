#include "tests/WindowManager/WindowManagerFixture.h"

#include <QtCore/QStandardPaths>

#include "InterfaceEngine/Shell/PrimaryWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace wm
{
bool WaitFor(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition())
    {
        if (timer.elapsed() >= milliseconds)
            return condition();
        QThread::msleep(50);
    }
    return true;
}

XServer::XServer(const std::string& display) : display_(display), connection_(xcb_connect(display.c_str(), nullptr))
{
    if (xcb_connection_has_error(connection_))
        return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

XServer::~XServer()
{
    xcb_disconnect(connection_);
}

xcb_atom_t XServer::Atom(const char* name) const
{
    const auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (reply)
        atom = reply->atom;
    std::free(reply);
    return atom;
}

std::string XServer::AtomName(xcb_atom_t atom) const
{
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr);
    std::string name;
    if (reply)
        name.assign(xcb_get_atom_name_name(reply), static_cast<std::size_t>(xcb_get_atom_name_name_length(reply)));
    std::free(reply);
    return name;
}

std::vector<std::uint32_t> XServer::Values(xcb_window_t window, const char* property) const
{
    std::vector<std::uint32_t> values;
    const auto cookie = xcb_get_property(connection_, 0, window, Atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    if (reply && reply->format == 32)
    {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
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
    if (!Text(window, "_NET_WM_NAME", &title))
        Text(window, "WM_NAME", &title);
    return title;
}

std::vector<std::uint32_t> XServer::TopLevels() const
{
    std::vector<std::uint32_t> windows;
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
    const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return shown;
}

QRect XServer::ClientArea(xcb_window_t window) const
{
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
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
    const std::uint32_t window = focus ? focus->focus : 0;
    std::free(focus);
    return window;
}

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

void XServer::Close(xcb_window_t window) const
{
    sendToManager(window, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2}); // from a pager
}

void XServer::Activate(xcb_window_t window) const
{
    sendToManager(window, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME}); // from a pager
}

void XServer::sendToManager(xcb_window_t window, const char* type, std::initializer_list<std::uint32_t> data) const
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom(type);
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
}

bool XServer::Ping(xcb_window_t window, int milliseconds) const
{
    // A connection of its own that listens on the root, where the answer goes.
    xcb_connection_t* connection = xcb_connect(display_.c_str(), nullptr);
    const auto end = std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)>(connection, xcb_disconnect);
    if (xcb_connection_has_error(connection))
        return false;
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root_, XCB_CW_EVENT_MASK, &mask);
    static std::uint32_t serial = 0;
    const std::uint32_t stamp = ++serial;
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
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
    {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event)
        {
            if (xcb_connection_has_error(connection))
                return false;
            QThread::msleep(10);
            continue;
        }
        bool answered = false;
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

Panel::Panel(const XServer& x) : x_(x), window_(xcb_generate_id(x.Connection()))
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x.Connection())).data;
    width_ = screen->width_in_pixels;
    screenHeight_ = screen->height_in_pixels;
    xcb_create_window(x.Connection(), XCB_COPY_FROM_PARENT, window_, x.Root(), 0,
                      static_cast<std::int16_t>(screenHeight_ - HEIGHT), static_cast<std::uint16_t>(width_), HEIGHT, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const xcb_atom_t dock = x.Atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(x.Connection(), XCB_PROP_MODE_REPLACE, window_, x.Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                        32, 1, &dock);
    // Where it asks to be, so that the manager does not place it elsewhere.
    std::uint32_t hints[18] = {};
    hints[0] = 1 | 2 | 4 | 8; // the user's and the program's position and size
    hints[2] = static_cast<std::uint32_t>(screenHeight_ - HEIGHT);
    hints[3] = static_cast<std::uint32_t>(width_);
    hints[4] = HEIGHT;
    xcb_change_property(x.Connection(), XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    reserve(false);
    xcb_map_window(x.Connection(), window_);
    xcb_flush(x.Connection());
}

Panel::~Panel()
{
    xcb_destroy_window(x_.Connection(), window_);
    xcb_flush(x_.Connection());
}

void Panel::MoveToTop()
{
    const std::uint32_t place[2] = {0, 0};
    xcb_configure_window(x_.Connection(), window_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    reserve(true);
    xcb_flush(x_.Connection());
}

void Panel::reserve(bool atTop)
{
    // left, right, top, bottom, then the start and end of each strip.
    std::uint32_t strut[12] = {};
    const std::uint32_t right = static_cast<std::uint32_t>(width_ - 1);
    if (atTop)
    {
        strut[2] = HEIGHT;
        strut[9] = right;
    }
    else
    {
        strut[3] = HEIGHT;
        strut[11] = right;
    }
    xcb_change_property(x_.Connection(), XCB_PROP_MODE_REPLACE, window_, x_.Atom("_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, strut);
    xcb_change_property(x_.Connection(), XCB_PROP_MODE_REPLACE, window_, x_.Atom("_NET_WM_STRUT"),
                        XCB_ATOM_CARDINAL, 32, 4, strut);
}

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
    return file.open(QIODevice::ReadOnly) ? static_cast<int>(file.readAll().count('\n')) : 0;
}

bool FrameLog::WaitForFrames(int after, int count, int milliseconds) const
{
    return WaitFor([&] { return Frames() >= after + count; }, milliseconds);
}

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

std::vector<std::uint32_t> ScreenSample(const XServer& x)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x.Connection())).data;
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    std::vector<std::uint32_t> sample;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        x.Connection(),
        xcb_get_image(x.Connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, x.Root(), 0, 0, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), ~0u),
        nullptr);
    if (!image)
        return sample;
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image));
    if (xcb_get_image_data_length(image) >= width * height * 4)
        for (int y = 0; y < height; y += 4)
            for (int x0 = 0; x0 < width; x0 += 4)
                sample.push_back(data[y * width + x0] & 0xFFFFFFu);
    std::free(image);
    return sample;
}

std::uint32_t ScreenPixel(const XServer& x, QPoint point)
{
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        x.Connection(),
        xcb_get_image(x.Connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, x.Root(), static_cast<std::int16_t>(point.x()),
                      static_cast<std::int16_t>(point.y()), 1, 1, ~0u),
        nullptr);
    std::uint32_t pixel = 0;
    if (image && xcb_get_image_data_length(image) >= 4)
        pixel = *reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image)) & 0xFFFFFFu;
    std::free(image);
    return pixel;
}

double DifferingShare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    if (a.empty() || a.size() != b.size())
        return 1.0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differing += a[i] != b[i] ? 1 : 0;
    return static_cast<double>(differing) / static_cast<double>(a.size());
}

double DrawnShare(const std::vector<std::uint32_t>& sample)
{
    if (sample.empty())
        return 0.0;
    const auto drawn = std::count_if(sample.begin(), sample.end(), [](std::uint32_t pixel) { return pixel != 0; });
    return static_cast<double>(drawn) / static_cast<double>(sample.size());
}

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}
} // namespace wm

void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.width() << "x" << rect.height() << " at " << rect.x() << "," << rect.y();
}

using wm::kLimit;
using wm::WaitFor;

QProcess* WindowManagerEndToEndTest::server_ = nullptr;
QProcess* WindowManagerEndToEndTest::manager_ = nullptr;
QTemporaryDir* WindowManagerEndToEndTest::configuration_ = nullptr;
std::string* WindowManagerEndToEndTest::display_ = nullptr;
const char* WindowManagerEndToEndTest::managerName_ = "openbox";

void WindowManagerEndToEndTest::StartServer(const char* manager, const QStringList& arguments)
{
    managerName_ = manager;
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString program = manager ? QStandardPaths::findExecutable(QString::fromLatin1(manager)) : QString();
    if (xvfb.isEmpty() || (manager && program.isEmpty()))
        return;
    server_ = new QProcess();
    // The server writes the number of the display it took. It keeps going
    // when its last client leaves (with no manager, the program of a test
    // that ends), rather than starting anew while the next test connects.
    server_->start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"), QStringLiteral("-noreset")});
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kLimit && !server_->canReadLine())
        server_->waitForReadyRead(500);
    const QString number = QString::fromLatin1(server_->readLine()).trimmed();
    if (number.isEmpty())
        return;
    display_ = new std::string(":" + number.toStdString());
    wm::XServer x(*display_);
    if (!x.IsOpen())
    {
        delete display_;
        display_ = nullptr;
        return;
    }
    if (!manager)
        return;
    manager_ = new QProcess();
    manager_->setProcessEnvironment(Environment(QProcessEnvironment::systemEnvironment()));
    manager_->setProcessChannelMode(QProcess::MergedChannels);
    manager_->start(program, arguments);
    // The manager names itself before it has finished starting, and a window
    // mapped meanwhile may never be managed: it is ready once a window of
    // the test's own, mapped, appears among its windows.
    const auto managesWindows = [&x] {
        if (!x.HasManager())
            return false;
        xcb_connection_t* connection = x.Connection();
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const xcb_window_t probe = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, x.Root(), 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(connection, probe);
        xcb_flush(connection);
        const auto isManaged = [&x, probe] {
            const std::vector<std::uint32_t> clients = x.Values(x.Root(), "_NET_CLIENT_LIST");
            return std::find(clients.begin(), clients.end(), probe) != clients.end();
        };
        const bool managed = WaitFor(isManaged, 5000);
        xcb_destroy_window(connection, probe);
        xcb_flush(connection);
        return managed && WaitFor([&] { return !isManaged(); }, 5000);
    };
    if (!WaitFor(managesWindows))
    {
        delete display_;
        display_ = nullptr;
    }
}

void WindowManagerEndToEndTest::StartI3Server()
{
    configuration_ = new QTemporaryDir();
    const QString path = configuration_->filePath(QStringLiteral("config"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // i3 as it comes, with two bindings of the tests' own: Alt+space moves the
    // focus between the floating and the tiled windows, Alt+Return opens
    // another program's window, as a terminal opens.
    file.write("# i3 config file (v4)\nfont pango:monospace 8\nbar {\n    position bottom\n}\n"
               "bindsym Mod1+space focus mode_toggle\n"
               "bindsym Mod1+Return exec xev -name Terminal\n");
    file.close();
    StartServer("i3", {QStringLiteral("-c"), path});
}

bool WindowManagerEndToEndTest::WaitForI3Bar() const
{
    return WaitFor(
        [this] { return Xdotool({QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("^i3bar$")}); });
}

void WindowManagerEndToEndTest::TearDownTestSuite()
{
    for (QProcess** process : {&manager_, &server_})
    {
        if (!*process)
            continue;
        (*process)->terminate();
        if (!(*process)->waitForFinished(5000))
        {
            (*process)->kill();
            (*process)->waitForFinished(5000);
        }
        delete *process;
        *process = nullptr;
    }
    delete display_;
    display_ = nullptr;
    delete configuration_;
    configuration_ = nullptr;
}

QProcessEnvironment WindowManagerEndToEndTest::Environment(QProcessEnvironment base)
{
    if (display_)
        base.insert(QStringLiteral("DISPLAY"), QString::fromStdString(*display_));
    return base;
}

void WindowManagerEndToEndTest::SetUp()
{
    const std::string missing = managerName_ ? endtoend::Missing({"xdotool", "Xvfb", managerName_})
                                             : endtoend::Missing({"xdotool", "Xvfb"});
    if (!missing.empty())
        GTEST_SKIP() << missing;
    ASSERT_NE(display_, nullptr) << "the test's X server with " << (managerName_ ? managerName_ : "no manager")
                                 << " did not start";
    x_ = std::make_unique<wm::XServer>(*display_);
    ASSERT_TRUE(x_->IsOpen());
    ASSERT_TRUE(home_.isValid());
    // The program lays itself out for this screen, as the metrics here
    // (the same Xvfb screen and DPI).
    PrimaryWindow::SetPixelScale();
    PrimaryWindow::SetLayoutMetrics(1920, 1080);
    small_ = PrimaryWindow::UseSmallFontForForms();
    th_ = PrimaryWindow::GetTitlebarHeight();
}

void WindowManagerEndToEndTest::TearDown()
{
    if (editor_)
    {
        editor_->kill();
        editor_->waitForFinished(5000);
    }
    // Nothing of this test's stays open for the next.
    if (x_ && x_->IsOpen())
        WaitFor([this] { return x_->TopLevels().empty(); }, 10000);
}

void WindowManagerEndToEndTest::Start(bool withSample, const QString& answers)
{
    QProcessEnvironment environment = Environment(QProcessEnvironment::systemEnvironment());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("TALVERMIND_ZAVU_TEST_ANSWERS"),
                       QStringLiteral("Sample Talvermind book=%1;In File menu=ok;Very important warning=ok;"
                                      "%3SHIFT key=no;%2")
                           .arg(withSample ? QStringLiteral("yes") : QStringLiteral("no"), answers,
                                isAttentionAnswered_ ? QStringLiteral("Attention=ok;") : QString()));
    environment.insert(QStringLiteral("TALVERMIND_ZAVU_TEST_BOOK_ON_EXIT"), LeftBookFile());
    editor_ = std::make_unique<QProcess>();
    editor_->setProcessEnvironment(environment);
    editor_->setProcessChannelMode(QProcess::MergedChannels);
    editor_->start(endtoend::ProgramPath(), {});
    ASSERT_TRUE(editor_->waitForStarted(kLimit));
    ASSERT_TRUE(WaitFor([this] { return (main_ = x_->Find(wm::kMainTitle)) != 0 && x_->IsShown(main_); }))
        << "the main window did not appear\n"
        << editor_->readAll().toStdString();
    // Until the questions at start are answered the program drops input: a
    // click of the File menu's title, again until its drop-down opens.
    const std::string dropDown = "ExpandedMenuWindow1";
    const QPoint title = MenuTitle(0);
    const bool answers = WaitFor([&] {
        if (!IsRunning() || WaitForWindow(dropDown, 0) != 0)
            return true;
        Click(title.x(), title.y());
        return WaitForWindow(dropDown, 5000) != 0;
    });
    ASSERT_TRUE(IsRunning()) << endtoend::Describe(*editor_) << "\n" << editor_->readAll().toStdString();
    ASSERT_TRUE(answers) << "the program does not answer a click of its menu";
    ClickTheEditor();
    ASSERT_TRUE(WaitFor([&] {
        const std::uint32_t window = x_->Find(dropDown);
        return window == 0 || !x_->IsShown(window);
    })) << "the File menu's drop-down did not close";
}

bool WindowManagerEndToEndTest::Xdotool(const QStringList& arguments) const
{
    QProcess process;
    process.setProcessEnvironment(Environment(QProcessEnvironment::systemEnvironment()));
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(kLimit) && process.exitCode() == 0;
}

void WindowManagerEndToEndTest::MoveTo(QPoint point) const
{
    Xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
}

void WindowManagerEndToEndTest::Click(int x, int y) const
{
    MoveTo(QPoint(x, y));
    Xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

void WindowManagerEndToEndTest::Drag(QPoint from, QPoint to, bool release) const
{
    MoveTo(from);
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 8; ++step)
        MoveTo(from + (to - from) * step / 8);
    if (release)
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

bool WindowManagerEndToEndTest::Settle(int quietMilliseconds) const
{
    // What the manager and the program show: the windows, their order,
    // places, the active one and the keyboard.
    const auto state = [this] {
        std::vector<std::int64_t> values;
        for (const std::uint32_t window : x_->Stacking())
        {
            const QRect area = x_->ClientArea(window);
            values.insert(values.end(), {window, x_->IsShown(window) ? 1 : 0, area.x(), area.y(), area.width(),
                                         area.height()});
        }
        values.push_back(ActiveWindow());
        values.push_back(x_->InputFocus());
        return values;
    };
    QElapsedTimer total;
    total.start();
    QElapsedTimer quiet;
    quiet.start();
    std::vector<std::int64_t> last = state();
    while (total.elapsed() < kLimit)
    {
        QThread::msleep(100);
        std::vector<std::int64_t> now = state();
        if (now != last)
        {
            last = std::move(now);
            quiet.restart();
        }
        else if (quiet.elapsed() >= quietMilliseconds)
            return true;
    }
    return false;
}

bool WindowManagerEndToEndTest::Sync() const
{
    return main_ != 0 && x_->Ping(main_) && x_->Ping(main_);
}

bool WindowManagerEndToEndTest::HasTheKeyboard(std::uint32_t window) const
{
    if (window == 0)
        return false;
    if (x_->HasManager() && ActiveWindow() != window)
        return false;
    return x_->IsInside(x_->InputFocus(), window);
}

bool WindowManagerEndToEndTest::WaitForKeyboard(std::uint32_t window, int milliseconds) const
{
    return WaitFor([&] { return HasTheKeyboard(window); }, milliseconds);
}

bool WindowManagerEndToEndTest::Keys(std::uint32_t window, const QStringList& names) const
{
    if (!WaitForKeyboard(window))
    {
        ADD_FAILURE() << "window " << Name(window) << " (" << x_->Title(window) << ") never had the keyboard for "
                      << names.join(QLatin1Char(' ')).toStdString() << "; the active window is "
                      << Name(ActiveWindow()) << ", the input focus " << Name(x_->InputFocus());
        return false;
    }
    return Xdotool(QStringList{QStringLiteral("key")} + names);
}

bool WindowManagerEndToEndTest::TypeText(std::uint32_t window, const QString& text) const
{
    if (!WaitForKeyboard(window))
    {
        ADD_FAILURE() << "window " << Name(window) << " (" << x_->Title(window) << ") never had the keyboard to type "
                      << text.toStdString();
        return false;
    }
    return Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

bool WindowManagerEndToEndTest::PressKey(std::uint32_t window, const QString& key) const
{
    if (!WaitForKeyboard(window))
    {
        ADD_FAILURE() << "window " << Name(window) << " (" << x_->Title(window) << ") never had the keyboard for "
                      << key.toStdString();
        return false;
    }
    return Xdotool({QStringLiteral("keydown"), key});
}

void WindowManagerEndToEndTest::ReleaseKey(const QString& key) const
{
    Xdotool({QStringLiteral("keyup"), key});
}

bool WindowManagerEndToEndTest::HoldKey(std::uint32_t window, const QString& key, int milliseconds) const
{
    if (!PressKey(window, key))
        return false;
    // The length of the hold is the action itself.
    QThread::msleep(static_cast<unsigned long>(milliseconds));
    ReleaseKey(key);
    return true;
}

std::uint32_t WindowManagerEndToEndTest::WaitForWindow(const std::string& title, int milliseconds) const
{
    std::uint32_t window = 0;
    WaitFor([&] { return (window = x_->Find(title)) != 0 && x_->IsShown(window); }, milliseconds);
    return window != 0 && x_->IsShown(window) ? window : 0;
}

std::uint32_t WindowManagerEndToEndTest::WaitForActiveWindow(const std::string& title, int milliseconds) const
{
    std::uint32_t window = 0;
    WaitFor([&] { return (window = x_->Find(title)) != 0 && x_->IsShown(window) && HasTheKeyboard(window); },
            milliseconds);
    return window != 0 && x_->IsShown(window) && HasTheKeyboard(window) ? window : 0;
}

bool WindowManagerEndToEndTest::WaitUntilGone(const std::string& title, int milliseconds) const
{
    return WaitFor(
        [&] {
            const std::uint32_t window = x_->Find(title);
            return window == 0 || !x_->IsShown(window);
        },
        milliseconds);
}

QPoint WindowManagerEndToEndTest::MenuTitle(int n) const
{
    const double w = 121.0 / 50.0 * th_;
    const double gap = 15.0 / 50.0 * th_;
    return QPoint(static_cast<int>(7.0 * th_ + n * (w + gap) + w / 2.0), th_ / 2);
}

bool WindowManagerEndToEndTest::ChooseMenuItem(int n, int k) const
{
    const QPoint title = MenuTitle(n);
    Click(title.x(), title.y());
    const std::string dropDown = "ExpandedMenuWindow" + std::to_string(n + 1);
    if (WaitForWindow(dropDown) == 0)
    {
        ADD_FAILURE() << "the drop-down of menu " << n << " did not open";
        return false;
    }
    Click(title.x() + th_, static_cast<int>(th_ + 10 + k * 1.04 * th_ + th_ / 2.0));
    return true;
}

QPoint WindowManagerEndToEndTest::EmptyEditorSpot() const
{
    return QPoint(PrimaryWindow::GetWidth() - 60, PrimaryWindow::GetHeight() / 2);
}

void WindowManagerEndToEndTest::ClickTheEditor() const
{
    const QPoint spot = EmptyEditorSpot();
    Click(spot.x(), spot.y());
}

void WindowManagerEndToEndTest::PlayFromAnimationSettings(int k) const
{
    const int okTop = k == 0 ? 520 : 660;
    ASSERT_TRUE(ChooseMenuItem(3, k));
    const std::uint32_t settings = WaitForActiveWindow("Animation settings");
    ASSERT_NE(settings, 0u) << "the animation settings did not open with the keyboard";
    const QRect area = x_->ClientArea(settings);
    Click(area.left() + 600, area.top() + okTop + 25); // Ok
}

bool WindowManagerEndToEndTest::AnswerAttention(const QString& key, int milliseconds, const char* releaseIn) const
{
    const std::uint32_t box = WaitForActiveWindow("Attention");
    if (box == 0)
        return false;
    if (!PressKey(box, key))
        return false;
    QThread::msleep(static_cast<unsigned long>(milliseconds));
    if (releaseIn)
    {
        // The release is meant for the window the answer opens.
        EXPECT_NE(WaitForActiveWindow(releaseIn), 0u)
            << releaseIn << " did not come up with the keyboard while " << key.toStdString() << " was held";
    }
    ReleaseKey(key);
    return true;
}

std::uint32_t WindowManagerEndToEndTest::FloatingWindowOfSize(QSize size) const
{
    std::vector<std::uint32_t> windows = x_->Stacking();
    const std::vector<std::uint32_t> unmanaged = x_->Unmanaged();
    windows.insert(windows.end(), unmanaged.begin(), unmanaged.end());
    for (const std::uint32_t window : windows)
        if (window != main_ && x_->IsShown(window) && x_->ClientArea(window).size() == size)
            return window;
    return 0;
}

std::string WindowManagerEndToEndTest::Name(std::uint32_t window)
{
    return QString::number(window, 16).toStdString();
}

QString WindowManagerEndToEndTest::LeftBookFile() const
{
    return home_.path() + QStringLiteral("/left.tbx");
}

bool WindowManagerEndToEndTest::IsRunning() const
{
    return editor_ && endtoend::IsRunning(*editor_);
}

std::uint32_t WindowManagerEndToEndTest::ActiveWindow() const
{
    const std::vector<std::uint32_t> active = x_->Values(x_->Root(), "_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active.front();
}
