/*
 * Drives the real program through end-to-end tests on a virtual X display, with a window manager
 * running there or with none. StartServer sets the display and manager up for a whole suite and
 * reports the outcome through display_, which SetUp checks before a test opens its own connection
 * x_. Start then launches the program, records its main window in main_ and waits until its menu
 * responds. From there the helpers send input through xdotool and read the result back through x_,
 * polling with time limits because the server, manager and program all react asynchronously. Keys,
 * TypeText and PressKey first wait until the intended window has the keyboard. The free functions
 * and Panel supply screen comparisons and a dock for managers to work around.
 */
#include "tests/WindowManager/WindowManagerFixture.h"

#include <QtCore/QStandardPaths>

#include "InterfaceEngine/Shell/PrimaryWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace wm
{
// The type, hints and strut are set before the window is mapped, because a manager looks at them
// when it takes the window on. The connection must still be open when the panel is destroyed,
// since the destructor sends its request through it.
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
    // Words 1 to 4 are x, y, width and height; x keeps its 0 from the initialiser. The flags in
    // word 0 cover just these, so the other words of the 18 are ignored.
    hints[2] = static_cast<std::uint32_t>(screenHeight_ - HEIGHT);
    hints[3] = static_cast<std::uint32_t>(width_);
    hints[4] = HEIGHT;
    xcb_change_property(x.Connection(), XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    reserve(false);
    xcb_map_window(x.Connection(), window_);
    // xcb merely queues requests. Unflushed, the panel could stay unmapped while the test already
    // waits for it.
    xcb_flush(x.Connection());
}

Panel::~Panel()
{
    xcb_destroy_window(x_.Connection(), window_);
    xcb_flush(x_.Connection());
}

// The strut has to change together with the position, otherwise the manager would go on keeping
// the bottom strip free. The two values follow the order of the mask bits, x before y.
void Panel::MoveToTop()
{
    const std::uint32_t place[2] = {0, 0};
    xcb_configure_window(x_.Connection(), window_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    reserve(true);
    xcb_flush(x_.Connection());
}

// Both edges start at zero and one is filled in, so replacing the property also drops the earlier
// reservation. On a screen 1920 wide the strip runs from 0 to 1919, as the end is inclusive.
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
    // The older property holds just the first four numbers, for managers that do not read the
    // partial form.
    xcb_change_property(x_.Connection(), XCB_PROP_MODE_REPLACE, window_, x_.Atom("_NET_WM_STRUT"),
                        XCB_ATOM_CARDINAL, 32, 4, strut);
}

// Takes every fourth pixel of every fourth row, which is enough to compare screens cheaply:
// 1920x1080 gives 480 x 270 = 129600 values. Two samples can be compared by index because the
// order is fixed, row by row.
std::vector<std::uint32_t> ScreenSample(const XServer& x)
{
    std::vector<std::uint32_t> sample;
    const QImage screen = x.Screenshot();
    for (int y = 0; y < screen.height(); y += 4)
    {
        // Reading a row as QRgb needs an image of 32 bits per pixel. The top byte is masked off
        // below, so alpha or padding cannot make equal colours differ.
        const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x0 = 0; x0 < screen.width(); x0 += 4)
            sample.push_back(row[x0] & 0xFFFFFFu);
    }
    return sample;
}

// Fetches a single pixel instead of the whole screen. A failed request, such as a point outside
// the screen, gives 0 and so looks the same as black. The reply is allocated by xcb and must be
// freed here.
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

// Samples that are empty or of unequal size count as wholly different, so two missing screenshots
// do not pass as equal, and the division below never meets a zero. 1296 differing values out of
// 129600 give 0.01.
double DifferingShare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    if (a.empty() || a.size() != b.size())
        return 1.0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differing += a[i] != b[i] ? 1 : 0;
    return static_cast<double>(differing) / static_cast<double>(a.size());
}

// Treats pure black as undrawn, so black that a program paints itself does not count. An empty
// sample gives 0.0 rather than a division by zero.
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

// GoogleTest finds this by the namespace of its argument, so it has to stay in the global one,
// where QRect lives. A failure then reads like "1920x40 at 0,1040".
void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.width() << "x" << rect.height() << " at " << rect.x() << "," << rect.y();
}

using wm::kLimit;
using wm::WaitFor;

// Shared by the tests of a suite. Null means not started, and TearDownTestSuite sets these four
// pointers back to null so that another suite can start its own.
QProcess* WindowManagerEndToEndTest::server_ = nullptr;
QProcess* WindowManagerEndToEndTest::manager_ = nullptr;
QTemporaryDir* WindowManagerEndToEndTest::configuration_ = nullptr;
std::string* WindowManagerEndToEndTest::display_ = nullptr;
// Null stands for a display without a manager.
const char* WindowManagerEndToEndTest::managerName_ = "openbox";

// Returns nothing: success shows as a display_ that is not null. Processes started before a
// failure stay in server_ and manager_ for TearDownTestSuite to stop.
void WindowManagerEndToEndTest::StartServer(const char* manager, const QStringList& arguments)
{
    // Set ahead of the early returns, since SetUp needs the name to say which program is missing
    // or did not start.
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
    // Waits in slices of at most 500 ms until a whole line has arrived, so a number received in
    // part is not taken for the display. The line "99" becomes ":99"; after a timeout the text is
    // empty and display_ stays null.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kLimit && !server_->canReadLine())
        server_->waitForReadyRead(500);
    const QString number = QString::fromLatin1(server_->readLine()).trimmed();
    if (number.isEmpty())
        return;
    display_ = new std::string(":" + number.toStdString());
    // Serves the start-up checks alone and closes when this function returns.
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
    // Must come after display_ is set, because Environment takes DISPLAY from it. Earlier, the
    // manager would start on the display of whoever runs the tests.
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
        // Destroyed whether it was managed or not, so a failed attempt leaves no window behind;
        // the next attempt makes a new one. Waiting for it to leave the list keeps it out of the
        // first test's view.
        xcb_destroy_window(connection, probe);
        xcb_flush(connection);
        return managed && WaitFor([&] { return !isManaged(); }, 5000);
    };
    if (!WaitFor(managesWindows))
    {
        // A manager that takes no window in time counts as not started, and SetUp then fails the
        // tests instead of running them against it.
        delete display_;
        display_ = nullptr;
    }
}

// The configuration lives in a temporary directory that is kept until TearDownTestSuite, so the
// path stays valid while i3 runs. If the file cannot be written, no server is started.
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
    // Writes out buffered text before i3 is started and reads the file.
    file.close();
    StartServer("i3", {QStringLiteral("-c"), path});
}

// xdotool's search exits with an error when nothing matches, so its exit status answers the
// question. The anchors keep longer class names from matching.
bool WindowManagerEndToEndTest::WaitForI3Bar() const
{
    return WaitFor(
        [this] { return Xdotool({QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("^i3bar$")}); });
}

// The manager goes first because it is a client of the server and would otherwise lose its
// connection while running. Each process gets 5 seconds to end by itself before it is killed.
// Whatever was never started is skipped, so this also works after a failed start.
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

// Works on its own copy of the environment. Without a display it comes back unchanged.
QProcessEnvironment WindowManagerEndToEndTest::Environment(QProcessEnvironment base)
{
    if (display_)
        base.insert(QStringLiteral("DISPLAY"), QString::fromStdString(*display_));
    return base;
}

void WindowManagerEndToEndTest::SetUp()
{
    // Checked before display_, which is null in both cases: a program that is not installed skips
    // the test, while one that is installed but did not start fails it.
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

// Also runs after SetUp has skipped or failed, when editor_ or x_ may be null.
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
    // Keeps the program's settings under home_, away from those of the user who runs the tests.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/config"));
    // The three texts are put in by one arg call, so a percent sign inside the caller's answers is
    // not taken for a placeholder. With a sample and no Attention entry the list starts "Sample
    // Talvermind book=yes;" and ends "SHIFT key=no;" followed by the caller's own entries.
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
    // The condition also stores the window in main_, which Sync and FloatingWindowOfSize rely on
    // later.
    ASSERT_TRUE(WaitFor([this] { return (main_ = x_->Find(wm::kMainTitle)) != 0 && x_->IsShown(main_); }))
        << "the main window did not appear\n"
        << editor_->readAll().toStdString();
    // Until the questions at start are answered the program drops input: a
    // click of the File menu's title, again until its drop-down opens.
    const std::string dropDown = "ExpandedMenuWindow1";
    const QPoint title = MenuTitle(0);
    const bool answers = WaitFor([&] {
        // A program that has exited ends the wait at once, and the assertions after it tell that
        // case from a program that runs but does not respond. Looking for the drop-down before
        // clicking avoids a second click on a menu that is already open.
        if (!IsRunning() || WaitForWindow(dropDown, 0) != 0)
            return true;
        Click(title.x(), title.y());
        return WaitForWindow(dropDown, 5000) != 0;
    });
    ASSERT_TRUE(IsRunning()) << endtoend::Describe(*editor_) << "\n" << editor_->readAll().toStdString();
    ASSERT_TRUE(answers) << "the program does not answer a click of its menu";
    // A click outside the menu closes it. The test begins once the drop-down is gone or hidden, so
    // its own first click does not land in it.
    ClickTheEditor();
    ASSERT_TRUE(WaitFor([&] {
        const std::uint32_t window = x_->Find(dropDown);
        return window == 0 || !x_->IsShown(window);
    })) << "the File menu's drop-down did not close";
}

// Blocks until xdotool has exited, which means the input was sent, not that the program has
// handled it. Not starting, running past kLimit or a nonzero exit all give false.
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

// Moves in eight steps so that the program sees motion with the button down, not a single jump.
// From 0,0 to 80,40 the stops are 10,5, then 20,10 and so on; multiplying before dividing makes
// the last one exactly the target. With release false the button stays down, and the caller has to
// let it go.
void WindowManagerEndToEndTest::Drag(QPoint from, QPoint to, bool release) const
{
    MoveTo(from);
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 8; ++step)
        MoveTo(from + (to - from) * step / 8);
    if (release)
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

// True once nothing has changed for quietMilliseconds, false if that does not happen within
// kLimit, so the quiet time must be shorter than kLimit. The state is sampled every 100 ms and a
// change restarts the count: with 300 ms of quiet and a change seen at 500, the earliest success
// is at about 800.
bool WindowManagerEndToEndTest::Settle(int quietMilliseconds) const
{
    // What the manager and the program show: the windows, their order,
    // places, the active one and the keyboard.
    const auto state = [this] {
        std::vector<std::int64_t> values;
        for (const std::uint32_t window : x_->Stacking())
        {
            const QRect area = x_->ClientArea(window);
            // Six numbers per window in stacking order, then the active window and the focus, so
            // two windows give 14. A plain comparison of the vectors thus also notices a window
            // that opens, closes or is restacked.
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

// The second ping is sent only after the first has succeeded. Before Start has found the main
// window the result is false.
bool WindowManagerEndToEndTest::Sync() const
{
    return main_ != 0 && x_->Ping(main_) && x_->Ping(main_);
}

// With a manager, both its active window and the X input focus must agree, as the two can change
// at different moments; without one, the focus alone decides. The focus may be on a child of the
// window. Zero is refused first, since ActiveWindow also returns 0 when nothing is active and
// would match it.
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

// Records a failure and sends nothing when the window does not get the keyboard, so the keys
// cannot end up in another window. The names go out in one xdotool call, in their order.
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
    // Leaves 20 ms between characters.
    return Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

// Leaves the key down on the whole display, so a successful call needs a matching ReleaseKey.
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

// Does not look at the keyboard's owner, because the window that got the press may have closed or
// lost the focus by now.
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

// Looks the title up anew at each poll, so a window that was closed and opened again under another
// id is still found. A window that exists but is not shown when time runs out gives 0.
std::uint32_t WindowManagerEndToEndTest::WaitForWindow(const std::string& title, int milliseconds) const
{
    std::uint32_t window = 0;
    return WaitFor([&] { return (window = x_->Find(title)) != 0 && x_->IsShown(window); }, milliseconds) ? window
                                                                                                            : 0;
}

std::uint32_t WindowManagerEndToEndTest::WaitForActiveWindow(const std::string& title, int milliseconds) const
{
    // The window as it was seen with the keyboard: what holds after that is
    // for the test to look at once the program has settled.
    std::uint32_t window = 0;
    return WaitFor([&] { return (window = x_->Find(title)) != 0 && x_->IsShown(window) && HasTheKeyboard(window); },
                   milliseconds)
               ? window
               : 0;
}

// Hidden counts as gone, since a window may be unmapped rather than destroyed.
bool WindowManagerEndToEndTest::WaitUntilGone(const std::string& title, int milliseconds) const
{
    return WaitFor(
        [&] {
            const std::uint32_t window = x_->Find(title);
            return window == 0 || !x_->IsShown(window);
        },
        milliseconds);
}

// The centre of a title, counted from 0 and scaled by the title bar's height. With th_ at 50 a
// title is 121 wide with a gap of 15: title 0 is at x 350 + 60.5, cut to 410, title 1 at 546, both
// at y 25.
QPoint WindowManagerEndToEndTest::MenuTitle(int n) const
{
    const double w = 121.0 / 50.0 * th_;
    const double gap = 15.0 / 50.0 * th_;
    return QPoint(static_cast<int>(7.0 * th_ + n * (w + gap) + w / 2.0), th_ / 2);
}

// Both indexes count from 0, but the drop-down windows are numbered from 1, so menu 3 opens
// ExpandedMenuWindow4. With th_ at 50, item 2 is clicked at y 50 + 10 + 104 + 25 = 189. True means
// the item was clicked, not that its action took place.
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

// Near the right edge at half height: 1860,540 for a width of 1920 and a height of 1080.
QPoint WindowManagerEndToEndTest::EmptyEditorSpot() const
{
    return QPoint(PrimaryWindow::GetWidth() - 60, PrimaryWindow::GetHeight() / 2);
}

void WindowManagerEndToEndTest::ClickTheEditor() const
{
    const QPoint spot = EmptyEditorSpot();
    Click(spot.x(), spot.y());
}

// The Ok button sits lower when k is not 0, so the click goes 545 or 685 below the top of the
// client area. Measuring from that area makes it independent of where the manager put the window.
// A failed assertion leaves just this function, so the calling test continues unless it checks for
// it.
void WindowManagerEndToEndTest::PlayFromAnimationSettings(int k) const
{
    const int okTop = k == 0 ? 520 : 660;
    ASSERT_TRUE(ChooseMenuItem(3, k));
    const std::uint32_t settings = WaitForActiveWindow("Animation settings");
    ASSERT_NE(settings, 0u) << "the animation settings did not open with the keyboard";
    const QRect area = x_->ClientArea(settings);
    Click(area.left() + 600, area.top() + okTop + 25); // Ok
}

// False means the box did not get the keyboard or the key could not be sent. With releaseIn null
// the key is let go after the given time, whichever window has the keyboard then.
bool WindowManagerEndToEndTest::AnswerAttention(const QString& key, int milliseconds, const char* releaseIn) const
{
    const std::uint32_t box = WaitForActiveWindow("Attention");
    if (box == 0)
        return false;
    if (!PressKey(box, key))
        return false;
    QThread::msleep(static_cast<unsigned long>(milliseconds));
    // An expectation rather than an assertion, so the key is released even when the window does
    // not come up.
    if (releaseIn)
    {
        // The release is meant for the window the answer opens.
        EXPECT_NE(WaitForActiveWindow(releaseIn), 0u)
            << releaseIn << " did not come up with the keyboard while " << key.toStdString() << " was held";
    }
    ReleaseKey(key);
    return true;
}

// Adds the unmanaged windows, which bypass the manager and so are missing from its stacking list.
// The size must match exactly and the first match wins; 0 means none.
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

// Hexadecimal without a prefix: 2097153 becomes "200001".
std::string WindowManagerEndToEndTest::Name(std::uint32_t window)
{
    return QString::number(window, 16).toStdString();
}

// Start passes this path to the program; lying under home_, it does not mix with files of other
// tests.
QString WindowManagerEndToEndTest::LeftBookFile() const
{
    return home_.path() + QStringLiteral("/left.tbx");
}

// Also false before Start has created the process.
bool WindowManagerEndToEndTest::IsRunning() const
{
    return editor_ && endtoend::IsRunning(*editor_);
}

// A missing property gives 0, as does a manager that reports no active window.
std::uint32_t WindowManagerEndToEndTest::ActiveWindow() const
{
    const std::vector<std::uint32_t> active = x_->Values(x_->Root(), "_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active.front();
}
