// The real program under a window manager (openbox; i3 for the suite that
// says so), on an X server of this test program's own, driven with real
// mouse and key events (xdotool): every dialog (the video's wait window too)
// stays above the window that owns it whatever the user clicks, the main
// window stays over the work area, dialogs at the bottom left sit above the
// bottom panel, the drop-down menu, the floating drag button and the
// full-screen and presentation windows have no taskbar entries, and boxes
// and dialogs have the keyboard when they appear.
//
// The X server is the test program's own, so that the manager and the
// clicks touch no other test program's windows on the shared display.
#include <gtest/gtest.h>

#include "tests/InterfaceEngine/EndToEndSupport.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRect>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A connection to the test's X server that reads what the window manager
// and the program tell each other.
class XServer
{
public:
    explicit XServer(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(connection_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~XServer() { xcb_disconnect(connection_); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool IsOpen() const { return root_ != XCB_WINDOW_NONE; }
    xcb_connection_t* Connection() const { return connection_; }
    xcb_window_t Root() const { return root_; }

    xcb_atom_t Atom(const char* name) const
    {
        const auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
        xcb_atom_t atom = XCB_ATOM_NONE;
        if (reply)
            atom = reply->atom;
        std::free(reply);
        return atom;
    }
    std::string AtomName(xcb_atom_t atom) const
    {
        xcb_get_atom_name_reply_t* reply =
            xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr);
        std::string name;
        if (reply)
            name.assign(xcb_get_atom_name_name(reply), static_cast<std::size_t>(xcb_get_atom_name_name_length(reply)));
        std::free(reply);
        return name;
    }

    // A property of 32-bit values (windows, atoms, cardinals); empty when
    // the window has none.
    std::vector<std::uint32_t> Values(xcb_window_t window, const char* property) const
    {
        std::vector<std::uint32_t> values;
        const auto cookie =
            xcb_get_property(connection_, 0, window, Atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
        if (reply && reply->format == 32)
        {
            const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }
    std::vector<std::string> AtomNames(xcb_window_t window, const char* property) const
    {
        std::vector<std::string> names;
        for (const std::uint32_t atom : Values(window, property))
            names.push_back(AtomName(atom));
        return names;
    }
    // A text property; nothing when the window has none.
    bool Text(xcb_window_t window, const char* property, std::string* text) const
    {
        const auto cookie =
            xcb_get_property(connection_, 0, window, Atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
        const bool found = reply && reply->type != XCB_ATOM_NONE;
        if (found && reply->format == 8)
            text->assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
        return found;
    }
    std::string Title(xcb_window_t window) const
    {
        std::string title;
        if (!Text(window, "_NET_WM_NAME", &title))
            Text(window, "WM_NAME", &title);
        return title;
    }

    // The managed windows, bottom to top.
    std::vector<std::uint32_t> Stacking() const { return Values(root_, "_NET_CLIENT_LIST_STACKING"); }
    std::uint32_t Top() const
    {
        const std::vector<std::uint32_t> stacking = Stacking();
        return stacking.empty() ? 0 : stacking.back();
    }
    // The managed window of that title, or 0.
    std::uint32_t Find(const std::string& title) const
    {
        for (const std::uint32_t window : Values(root_, "_NET_CLIENT_LIST"))
            if (Title(window) == title)
                return window;
        return 0;
    }
    bool IsShown(xcb_window_t window) const
    {
        xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr);
        const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return shown;
    }
    // The window's own area (inside the manager's frame) on the screen.
    QRect ClientArea(xcb_window_t window) const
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
    // Asks the manager to close the window, as its close box does.
    void Close(xcb_window_t window) const
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = Atom("_NET_CLOSE_WINDOW");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = 2; // from a pager
        xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};

// A panel along the bottom or the top of the screen, as a desktop's taskbar
// is: a dock window that reserves a strip, so the work area leaves it out.
class Panel
{
public:
    static constexpr int HEIGHT = 40;

    explicit Panel(const XServer& x) : x_(x), window_(xcb_generate_id(x.Connection()))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x.Connection())).data;
        width_ = screen->width_in_pixels;
        screenHeight_ = screen->height_in_pixels;
        xcb_create_window(x.Connection(), XCB_COPY_FROM_PARENT, window_, x.Root(), 0, screenHeight_ - HEIGHT,
                          static_cast<std::uint16_t>(width_), HEIGHT, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        const xcb_atom_t dock = x.Atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(x.Connection(), XCB_PROP_MODE_REPLACE, window_, x.Atom("_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, 1, &dock);
        reserve(false);
        xcb_map_window(x.Connection(), window_);
        xcb_flush(x.Connection());
    }
    ~Panel()
    {
        xcb_destroy_window(x_.Connection(), window_);
        xcb_flush(x_.Connection());
    }
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    // Takes the panel to the top edge of the screen.
    void MoveToTop()
    {
        const std::uint32_t place[2] = {0, 0};
        xcb_configure_window(x_.Connection(), window_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
        reserve(true);
        xcb_flush(x_.Connection());
    }

private:
    void reserve(bool atTop)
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

    const XServer& x_;
    xcb_window_t window_;
    int width_ = 0;
    int screenHeight_ = 0;
};

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool waitFor(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds)
        QThread::msleep(200);
    return condition();
}

class WindowManagerEndToEndTest : public ::testing::Test
{
protected:
    // One X server with openbox for the whole suite.
    static void SetUpTestSuite() { StartServer("openbox", {QStringLiteral("--sm-disable")}); }

    // The X server with this window manager, started with these arguments.
    static void StartServer(const char* manager, const QStringList& arguments)
    {
        managerName_ = manager;
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(manager));
        if (xvfb.isEmpty() || program.isEmpty())
            return;
        server_ = new QProcess();
        // The server writes the number of the display it took.
        server_->start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")});
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000 && !server_->canReadLine())
            server_->waitForReadyRead(500);
        const QString number = QString::fromLatin1(server_->readLine()).trimmed();
        if (number.isEmpty())
            return;
        display_ = new std::string(":" + number.toStdString());
        manager_ = new QProcess();
        manager_->setProcessEnvironment(environment(QProcessEnvironment::systemEnvironment()));
        manager_->setProcessChannelMode(QProcess::MergedChannels);
        manager_->start(program, arguments);
        XServer x(*display_);
        if (!x.IsOpen() || !waitFor([&x] { return !x.Values(x.Root(), "_NET_SUPPORTING_WM_CHECK").empty(); }, 20000))
        {
            delete display_;
            display_ = nullptr;
        }
    }

    static void TearDownTestSuite()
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
    }

    static QProcessEnvironment environment(QProcessEnvironment base)
    {
        if (display_)
            base.insert(QStringLiteral("DISPLAY"), QString::fromStdString(*display_));
        return base;
    }

    void SetUp() override
    {
        if (const std::string missing = endtoend::Missing({"xdotool", "Xvfb", managerName_}); !missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_NE(display_, nullptr) << "the test's X server with " << managerName_ << " did not start";
        x_ = std::make_unique<XServer>(*display_);
        ASSERT_TRUE(x_->IsOpen());
        ASSERT_TRUE(home_.isValid());
        // The program lays itself out for this screen, as the metrics here
        // (the same Xvfb screen and DPI).
        PrimaryWindow::SetPixelScale();
        PrimaryWindow::SetLayoutMetrics(1920, 1080);
        small_ = PrimaryWindow::UseSmallFontForForms();
        th_ = PrimaryWindow::GetTitlebarHeight();
    }

    void TearDown() override
    {
        if (editor_)
        {
            editor_->kill();
            editor_->waitForFinished(5000);
        }
        // Nothing of this test's stays open for the next.
        if (x_ && x_->IsOpen())
            waitFor([this] { return x_->Values(x_->Root(), "_NET_CLIENT_LIST").empty(); }, 5000);
    }

    // Starts the program (with or without the sample) and waits for its
    // main window. answers: more message-box answers by caption. The book
    // the program ends with is written to LeftBookFile().
    void Start(bool withSample, const QString& answers = QString())
    {
        QProcessEnvironment environment = this->environment(QProcessEnvironment::systemEnvironment());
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
        ASSERT_TRUE(editor_->waitForStarted(10000));
        ASSERT_TRUE(waitFor([this] { return (main_ = x_->Find("Talvermind Zavu")) != 0 && x_->IsShown(main_); },
                            120000))
            << "the main window did not appear\n" << editor_->readAll().toStdString();
        QThread::msleep(withSample ? 4000 : 2500);
    }

    bool Xdotool(const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment(QProcessEnvironment::systemEnvironment()));
        process.start(QStringLiteral("xdotool"), arguments);
        return process.waitForFinished(20000) && process.exitCode() == 0;
    }
    void Click(int x, int y) const
    {
        Xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
        QThread::msleep(300);
        Xdotool({QStringLiteral("click"), QStringLiteral("1")});
        QThread::msleep(600);
    }
    void Keys(const QStringList& names) const
    {
        Xdotool(QStringList{QStringLiteral("key")} + names);
        QThread::msleep(400);
    }

    // A drag with Alt held and this mouse button (1 moves, 3 resizes under
    // openbox), in steps as a hand makes it.
    void AltDrag(int button, QPoint from, QPoint to) const
    {
        const QString b = QString::number(button);
        Xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
        QThread::msleep(300);
        Xdotool({QStringLiteral("keydown"), QStringLiteral("alt")});
        Xdotool({QStringLiteral("mousedown"), b});
        QThread::msleep(200);
        for (int step = 1; step <= 5; ++step)
        {
            const QPoint at = from + (to - from) * step / 5;
            Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
            QThread::msleep(100);
        }
        Xdotool({QStringLiteral("mouseup"), b});
        Xdotool({QStringLiteral("keyup"), QStringLiteral("alt")});
    }

    // The shown window of that title, once it is there (0 when it never is).
    std::uint32_t WaitForWindow(const std::string& title, int milliseconds = 15000) const
    {
        std::uint32_t window = 0;
        waitFor([&] { return (window = x_->Find(title)) != 0 && x_->IsShown(window); }, milliseconds);
        return window != 0 && x_->IsShown(window) ? window : 0;
    }
    bool WaitUntilGone(const std::string& title) const
    {
        return waitFor([&] { return x_->Find(title) == 0; }, 10000);
    }

    // The title bar's menu: title n (0 File ... 4 Help), item k of its drop-down.
    QPoint MenuTitle(int n) const
    {
        const double w = 121.0 / 50.0 * th_;
        const double gap = 15.0 / 50.0 * th_;
        return QPoint(static_cast<int>(7.0 * th_ + n * (w + gap) + w / 2.0), th_ / 2);
    }
    void ChooseMenuItem(int n, int k) const
    {
        const QPoint title = MenuTitle(n);
        Click(title.x(), title.y());
        Click(title.x() + th_, static_cast<int>(th_ + 10 + k * 1.04 * th_ + th_ / 2.0));
    }
    // A spot of the editor view with nothing on it.
    void ClickTheEditor() const { Click(PrimaryWindow::GetWidth() - 60, PrimaryWindow::GetHeight() / 2); }
    int Pick(int normal, int smallForm) const { return small_ ? smallForm : normal; }

    static std::string Name(std::uint32_t window) { return QString::number(window, 16).toStdString(); }

    QString LeftBookFile() const { return home_.path() + QStringLiteral("/left.tbx"); }
    bool IsRunning() const { return editor_ && endtoend::IsRunning(*editor_); }
    std::uint32_t ActiveWindow() const
    {
        const std::vector<std::uint32_t> active = x_->Values(x_->Root(), "_NET_ACTIVE_WINDOW");
        return active.empty() ? 0 : active.front();
    }
    // Opens the animation settings from the Presentation menu's item k (0
    // the user-defined animation, whose dialog is shorter) and plays the
    // animation with Ok (Display is chosen at first).
    void PlayFromAnimationSettings(int k) const
    {
        const int okTop = k == 0 ? 520 : 660;
        ChooseMenuItem(3, k);
        const std::uint32_t settings = WaitForWindow("Animation settings");
        ASSERT_NE(settings, 0u);
        QThread::msleep(500);
        const QRect area = x_->ClientArea(settings);
        Click(area.left() + 600, area.top() + okTop + 25); // Ok
    }

    static QProcess* server_;
    static QProcess* manager_;
    static std::string* display_;
    static const char* managerName_;

    std::unique_ptr<XServer> x_;
    std::unique_ptr<QProcess> editor_;
    std::uint32_t main_ = 0;
    QTemporaryDir home_;
    bool small_ = false;
    int th_ = 0;
    // The "Attention" boxes are answered without showing them.
    bool isAttentionAnswered_ = true;
};

QProcess* WindowManagerEndToEndTest::server_ = nullptr;
QProcess* WindowManagerEndToEndTest::manager_ = nullptr;
std::string* WindowManagerEndToEndTest::display_ = nullptr;
const char* WindowManagerEndToEndTest::managerName_ = "openbox";

struct DialogCase
{
    const char* Title;
    std::function<void()> Open;
    bool IsBottomLeft;
    int Height;
};

TEST_F(WindowManagerEndToEndTest, EveryDialogStaysAboveTheMainWindowWhateverTheUserClicks)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    const int height = PrimaryWindow::GetHeight();
    auto menu = [this](int n, int k) { return [this, n, k] { ChooseMenuItem(n, k); }; };
    const std::vector<DialogCase> dialogs = {
        {"About Talvermind Zavu", menu(4, 1), false, 470},
        {"Credits", menu(4, 2), false, 500},
        {"License agreement", menu(4, 4), false, 600},
        {"Page backgrounds", menu(2, 6), false, 400},
        {"Export to image options", menu(2, 5), false, 300},
        {"Animation settings", menu(3, 2), false, 800},
        // The Pages panel's selector, then its "Edit page" button.
        {"Edit page",
         [this, height] {
             Click(115, height - 26);
             Click(24, height - 68);
         },
         true, 260},
    };
    for (const DialogCase& dialog : dialogs)
    {
        SCOPED_TRACE(dialog.Title);
        dialog.Open();
        const std::uint32_t window = WaitForWindow(dialog.Title);
        ASSERT_NE(window, 0u) << "the dialog did not open";
        QThread::msleep(500);

        // The manager knows its owner and that it is a dialog.
        EXPECT_EQ(x_->Values(window, "WM_TRANSIENT_FOR"), std::vector<std::uint32_t>{main_});
        EXPECT_TRUE(contains(x_->AtomNames(window, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG"));
        // Its frame has a close box and no maximise.
        const std::vector<std::string> actions = x_->AtomNames(window, "_NET_WM_ALLOWED_ACTIONS");
        EXPECT_TRUE(contains(actions, "_NET_WM_ACTION_CLOSE"));
        EXPECT_FALSE(contains(actions, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
        EXPECT_FALSE(contains(actions, "_NET_WM_ACTION_MAXIMIZE_VERT"));
        const std::vector<std::uint32_t> motif = x_->Values(window, "_MOTIF_WM_HINTS");
        ASSERT_GE(motif.size(), 3u);
        EXPECT_EQ(motif[1] & ((1u << 3) | (1u << 4)), 0u) << "the program asks for minimise or maximise";
        EXPECT_EQ(motif[2] & ((1u << 5) | (1u << 6)), 0u) << "the program asks for minimise or maximise buttons";

        if (dialog.IsBottomLeft)
        {
            // Its own area ends just above the bottom panel, 7 pixels from
            // the left; the frame goes around it.
            const QRect area = x_->ClientArea(window);
            EXPECT_EQ(area.left(), 7);
            EXPECT_EQ(area.top() + area.height(),
                      height - static_cast<int>(1.04 * PrimaryWindow::GetWidgetHeight()));
            EXPECT_EQ(area.height(), dialog.Height);
        }

        // A click on the main window leaves the dialog on top.
        ClickTheEditor();
        EXPECT_EQ(Name(x_->Top()), Name(window)) << "the main window came over the dialog";
        Click(PrimaryWindow::GetWidth() / 2, th_ / 2);
        EXPECT_EQ(Name(x_->Top()), Name(window)) << "the main window came over the dialog";

        x_->Close(window);
        ASSERT_TRUE(WaitUntilGone(dialog.Title)) << "the dialog did not close";
        QThread::msleep(300);
    }
}

TEST_F(WindowManagerEndToEndTest, TheColourPaletteStaysAboveThePageBackgroundsDialog)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    ChooseMenuItem(2, 6);
    const std::uint32_t backgrounds = WaitForWindow("Page backgrounds");
    ASSERT_NE(backgrounds, 0u);
    QThread::msleep(500);
    const QRect area = x_->ClientArea(backgrounds);
    Click(area.left() + Pick(520, 375) + 12, area.top() + Pick(52, 45) + 25); // editor row: "Select color"
    Click(area.left() + Pick(695, 495) + 33, area.top() + Pick(45, 40) + 33); // its swatch
    const std::uint32_t palette = WaitForWindow("Select color");
    ASSERT_NE(palette, 0u);
    QThread::msleep(500);
    EXPECT_EQ(x_->Values(palette, "WM_TRANSIENT_FOR"), std::vector<std::uint32_t>{backgrounds});

    // A click on the page backgrounds dialog, then on the editor.
    Click(area.left() + 30, area.top() + area.height() - 30);
    EXPECT_EQ(Name(x_->Top()), Name(palette)) << "the palette went behind its owner";
    ClickTheEditor();
    const std::vector<std::uint32_t> stacking = x_->Stacking();
    ASSERT_GE(stacking.size(), 3u);
    EXPECT_EQ(Name(stacking.back()), Name(palette));
    EXPECT_EQ(Name(stacking[stacking.size() - 2]), Name(backgrounds));
}

TEST_F(WindowManagerEndToEndTest, AfterNoToTheVrQuestionTheAnimationSettingsAreStillOnTop)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    ChooseMenuItem(3, 1); // "Auto animate in 3D"
    const std::uint32_t settings = WaitForWindow("Animation settings");
    ASSERT_NE(settings, 0u);
    QThread::msleep(500);
    const QRect area = x_->ClientArea(settings);
    Click(area.left() + 280, area.top() + 245); // "Generate video file"
    Click(area.left() + Pick(520, 435) + 100, area.top() + Pick(227, 232) + 20); // the size
    Keys({QStringLiteral("Home"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
          QStringLiteral("Down"), QStringLiteral("Return")}); // VR 360 (2048x2048)
    Click(area.left() + 600, area.top() + 685); // Ok
    const std::uint32_t question = WaitForWindow("Warning");
    ASSERT_NE(question, 0u) << "the VR question was not asked";
    EXPECT_EQ(Name(x_->Top()), Name(question));
    // No: the right one of the buttons at the right of the box's bottom band.
    QThread::msleep(500);
    const QRect box = x_->ClientArea(question);
    Click(box.left() + box.width() - 74, box.top() + box.height() - 50);
    ASSERT_TRUE(WaitUntilGone("Warning"));
    QThread::msleep(800);

    EXPECT_TRUE(x_->IsShown(settings));
    EXPECT_EQ(Name(x_->Top()), Name(settings)) << "the settings went behind the main window";
    ClickTheEditor();
    EXPECT_EQ(Name(x_->Top()), Name(settings)) << "the settings went behind the main window";
}

TEST_F(WindowManagerEndToEndTest, TheWaitWindowStaysAboveTheEditorWhileAVideoIsMade)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    ChooseMenuItem(3, 2); // "Auto animate in 2D"
    const std::uint32_t settings = WaitForWindow("Animation settings");
    ASSERT_NE(settings, 0u);
    QThread::msleep(500);
    const QRect area = x_->ClientArea(settings);
    Click(area.left() + 280, area.top() + 245); // "Generate video file": every page, 1080p
    Click(area.left() + 600, area.top() + 685); // Ok
    ASSERT_NE(WaitForWindow("Generate video file"), 0u) << "no save dialog";
    QThread::msleep(800);
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
             home_.path() + QStringLiteral("/video.webm")});
    Keys({QStringLiteral("Return")});

    const std::uint32_t wait = WaitForWindow("Please wait...");
    ASSERT_NE(wait, 0u) << "the wait window is not shown";
    EXPECT_EQ(x_->Values(wait, "WM_TRANSIENT_FOR"), std::vector<std::uint32_t>{main_});
    ClickTheEditor();
    EXPECT_TRUE(x_->IsShown(wait));
    EXPECT_EQ(Name(x_->Top()), Name(wait)) << "the main window came over the wait window and its Stop";
}

TEST_F(WindowManagerEndToEndTest, TheMainWindowStaysOverTheWorkArea)
{
    Panel panel(*x_);
    ASSERT_TRUE(waitFor([this] { return x_->Values(x_->Root(), "_NET_WORKAREA").size() >= 4 &&
                                        x_->Values(x_->Root(), "_NET_WORKAREA")[3] == 1080 - Panel::HEIGHT; },
                        10000))
        << "the panel did not change the work area";
    ASSERT_NO_FATAL_FAILURE(Start(false));
    const QRect workArea(0, 0, 1920, 1080 - Panel::HEIGHT);
    EXPECT_EQ(x_->ClientArea(main_), workArea);

    // The user drags it away with Alt held.
    AltDrag(1, QPoint(1000, 500), QPoint(1300, 700));
    QThread::msleep(1000);
    EXPECT_EQ(x_->ClientArea(main_), workArea) << "the window manager moved the main window";
    // Or resizes it with Alt and the right button.
    AltDrag(3, QPoint(1800, 900), QPoint(1500, 800));
    QThread::msleep(1000);
    EXPECT_EQ(x_->ClientArea(main_), workArea) << "the window manager resized the main window";

    // The panel goes to the top: the window follows the work area.
    panel.MoveToTop();
    const QRect moved(0, Panel::HEIGHT, 1920, 1080 - Panel::HEIGHT);
    EXPECT_TRUE(waitFor([&] { return x_->ClientArea(main_) == moved; }, 10000))
        << "the main window is at " << x_->ClientArea(main_).y() << " under the panel";
}

// The keyboard as the user meets it: every box and dialog has it when it
// appears, whichever window had it before, and a program minimised while a
// window of it was open comes back with one request of its taskbar entry.
class KeyboardFocusTest : public WindowManagerEndToEndTest
{
protected:
    // The window is the manager's active window and has the X input focus
    // (itself or a window inside it).
    bool HasTheKeyboard(std::uint32_t window) const
    {
        if (ActiveWindow() != window)
            return false;
        xcb_connection_t* x = x_->Connection();
        xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr);
        std::uint32_t current = focus ? focus->focus : 0;
        std::free(focus);
        while (current != 0 && current != x_->Root() && current != window)
        {
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, xcb_query_tree(x, current), nullptr);
            current = tree ? tree->parent : 0;
            std::free(tree);
        }
        return current == window;
    }

    // Asks the manager to activate the window, as a taskbar or a pager does.
    void ActivateFromThePanel(std::uint32_t window) const
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = x_->Atom("_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2; // from a pager
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(x_->Connection(), 0, x_->Root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(x_->Connection());
    }

    // F2 opens the animation settings, Ok (Display is chosen) the
    // "Attention" box: each has the keyboard, the box also a while later,
    // and Return answers the box at once, so the presentation plays (Esc
    // ends it). Several times: the keyboard went astray now and then only.
    void PlayWithTheKeyboard(int times)
    {
        for (int time = 0; time < times; ++time)
        {
            SCOPED_TRACE("time " + std::to_string(time));
            ClickTheEditor();
            Keys({QStringLiteral("F2")});
            const std::uint32_t settings = WaitForWindow("Animation settings");
            ASSERT_NE(settings, 0u) << "F2 opened no animation settings";
            EXPECT_TRUE(waitFor([&] { return HasTheKeyboard(settings); }, 5000))
                << "the settings opened without the keyboard";
            QThread::msleep(300);
            const QRect area = x_->ClientArea(settings);
            Click(area.left() + 600, area.top() + 685); // Ok
            const std::uint32_t box = WaitForWindow("Attention");
            ASSERT_NE(box, 0u) << "Ok showed no box";
            EXPECT_TRUE(waitFor([&] { return HasTheKeyboard(box); }, 5000))
                << "the box opened without the keyboard (the manager's active window: " << Name(ActiveWindow())
                << ", the box: " << Name(box) << ")";
            QThread::msleep(500);
            EXPECT_TRUE(HasTheKeyboard(box)) << "the box lost the keyboard";
            Keys({QStringLiteral("Return")});
            ASSERT_NE(WaitForWindow("Talvermind Zavu presentation window", 5000), 0u)
                << "Return did not answer the box";
            QThread::msleep(800);
            Keys({QStringLiteral("Escape")});
            ASSERT_TRUE(WaitUntilGone("Talvermind Zavu presentation window")) << "Esc did not end the presentation";
            QThread::msleep(500);
        }
    }
};

TEST_F(KeyboardFocusTest, EveryBoxAndDialogHasTheKeyboardWhenItAppears)
{
    isAttentionAnswered_ = false;
    ASSERT_NO_FATAL_FAILURE(Start(true));
    PlayWithTheKeyboard(5);
}

// Minimised while a dialog or a box is open, then the window closed: one
// request of the taskbar brings the program back with the keyboard.
TEST_F(KeyboardFocusTest, AProgramMinimisedWhileAWindowWasOpenComesBackWithOneRequest)
{
    isAttentionAnswered_ = false;
    ASSERT_NO_FATAL_FAILURE(Start(true));
    const std::vector<std::pair<const char*, std::function<void()>>> windows = {
        {"About Talvermind Zavu", [this] { ChooseMenuItem(4, 1); }},
        {"Attention", [this] { PlayFromAnimationSettings(2); }}, // Auto animate in 2D, Ok
    };
    for (const auto& [title, open] : windows)
    {
        SCOPED_TRACE(title);
        open();
        const std::uint32_t window = WaitForWindow(title);
        ASSERT_NE(window, 0u) << "the window did not open";
        QThread::msleep(500);
        Xdotool({QStringLiteral("windowminimize"), QString::number(main_)});
        ASSERT_TRUE(waitFor([this] { return !x_->IsShown(main_); }, 5000)) << "the program was not minimised";
        x_->Close(window);
        ASSERT_TRUE(WaitUntilGone(title)) << "the window did not close";
        // The box's answer plays the presentation: Esc ends it.
        if (WaitForWindow("Talvermind Zavu presentation window", 3000) != 0)
        {
            Keys({QStringLiteral("Escape")});
            ASSERT_TRUE(WaitUntilGone("Talvermind Zavu presentation window"));
        }
        QThread::msleep(1000);

        ActivateFromThePanel(main_);
        EXPECT_TRUE(waitFor([this] { return x_->IsShown(main_) && HasTheKeyboard(main_); }, 5000))
            << "one request did not bring the program back; the active window is " << Name(ActiveWindow());
        // Back as it was for the next window.
        for (int attempt = 0; attempt < 3 && !x_->IsShown(main_); ++attempt)
        {
            ActivateFromThePanel(main_);
            waitFor([this] { return x_->IsShown(main_); }, 3000);
        }
        ASSERT_TRUE(x_->IsShown(main_));
        QThread::msleep(500);
    }
}

// A box that comes up while the program is minimised (a video finished) and
// is answered there leaves the program minimised, and one click on the
// program's entry in a real taskbar (tint2) brings it back. The taskbar takes
// a click on the entry of the active program for a request to minimise it,
// so the manager must not go on naming the gone box active.
TEST_F(KeyboardFocusTest, ABoxAnsweredWhileTheProgramIsMinimisedLeavesItForTheTaskbarToBringBack)
{
    if (QStandardPaths::findExecutable(QStringLiteral("tint2")).isEmpty())
        GTEST_SKIP() << "tint2 is not installed (tools/setup.sh installs it)";
    // A taskbar of one row of task buttons along the bottom, 200 pixels each.
    const QString taskbarConfiguration = home_.path() + QStringLiteral("/tint2rc");
    {
        QFile file(taskbarConfiguration);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("panel_items = T\npanel_position = bottom left horizontal\npanel_size = 100% 40\n"
                   "panel_margin = 0 0\npanel_padding = 0 0 0\nstrut_policy = follow_size\n"
                   "taskbar_mode = single_desktop\ntaskbar_padding = 0 0 0\n"
                   "task_maximum_size = 200 40\ntask_padding = 0 0 0\ntask_text = 1\n"
                   "mouse_left = toggle_iconify\n");
    }
    QProcess taskbar;
    taskbar.setProcessEnvironment(environment(QProcessEnvironment::systemEnvironment()));
    taskbar.setProcessChannelMode(QProcess::MergedChannels);
    taskbar.start(QStringLiteral("tint2"), {QStringLiteral("-c"), taskbarConfiguration});
    ASSERT_TRUE(taskbar.waitForStarted(10000));
    const std::unique_ptr<QProcess, void (*)(QProcess*)> endTaskbar(&taskbar, [](QProcess* process) {
        process->kill();
        process->waitForFinished(5000);
    });
    QThread::msleep(1500);

    isAttentionAnswered_ = false;
    ASSERT_NO_FATAL_FAILURE(Start(true));
    // A short video: the first page, no transition, a one-second stop, 720p.
    ChooseMenuItem(3, 2);
    const std::uint32_t settings = WaitForWindow("Animation settings");
    ASSERT_NE(settings, 0u);
    QThread::msleep(500);
    const QRect area = x_->ClientArea(settings);
    // A click at a point of the dialog, and a choice from a list there.
    const auto click = [this, &area](int x, int y) { Click(area.left() + x, area.top() + y); };
    const auto choose = [this, &click](int x, int y, const QStringList& keys) {
        click(x, y);
        Keys(keys);
    };
    click(280, 75);  // "Current page"
    click(280, 245); // "Generate video file"
    choose(Pick(520, 435) + 100, Pick(227, 232) + 20,
           {QStringLiteral("Home"), QStringLiteral("Down"), QStringLiteral("Return")}); // 720p
    choose(Pick(300, 215) + 30, 546, {QStringLiteral("Home"), QStringLiteral("Return")}); // no transition
    choose(Pick(820, 695) + 30, 546,
           {QStringLiteral("Home"), QStringLiteral("Down"), QStringLiteral("Return")}); // one second
    click(600, 685); // Ok
    const std::uint32_t save = WaitForWindow("Generate video file");
    ASSERT_NE(save, 0u) << "Ok asked for no file name";
    QThread::msleep(1500);
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
             home_.path() + QStringLiteral("/made.wmv")});
    Keys({QStringLiteral("Return")});
    ASSERT_NE(WaitForWindow("Please wait...", 20000), 0u) << "the video did not start";

    // Minimised from its taskbar entry while the video is made.
    const QPoint entry(100, 1080 - 20);
    Click(entry.x(), entry.y());
    ASSERT_TRUE(waitFor([this] { return !x_->IsShown(main_); }, 5000)) << "the taskbar did not minimise the program";
    const std::uint32_t box = WaitForWindow("Attention", 300000);
    ASSERT_NE(box, 0u) << "the video did not end with its box";
    ASSERT_FALSE(x_->IsShown(main_)) << "the video's end brought the program back";
    // The user answers the box.
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(box)});
    QThread::msleep(500);
    Keys({QStringLiteral("Return")});
    ASSERT_TRUE(WaitUntilGone("Attention")) << "Return did not answer the box";
    QThread::msleep(1000);
    EXPECT_FALSE(x_->IsShown(main_)) << "closing the box brought the minimised program back";
    EXPECT_NE(ActiveWindow(), box) << "the manager still names the gone box active";

    Click(entry.x(), entry.y());
    EXPECT_TRUE(waitFor([this] { return x_->IsShown(main_); }, 5000))
        << "one click on the taskbar entry did not bring the program back; the active window is "
        << Name(ActiveWindow());
}

// i3 as it comes: its bar at the bottom, no work area, the main window tiled
// over the rest of the screen.
class I3EndToEndTest : public KeyboardFocusTest
{
protected:
    static void SetUpTestSuite()
    {
        configuration_ = new QTemporaryDir();
        const QString path = configuration_->filePath(QStringLiteral("config"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write("# i3 config file (v4)\nfont pango:monospace 8\nbar {\n    position bottom\n}\n");
        file.close();
        StartServer("i3", {QStringLiteral("-c"), path});
    }
    static void TearDownTestSuite()
    {
        WindowManagerEndToEndTest::TearDownTestSuite();
        delete configuration_;
        configuration_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowManagerEndToEndTest::SetUp());
        if (IsSkipped())
            return;
        // The bar is there before the program starts.
        ASSERT_TRUE(waitFor([this] { return Xdotool({QStringLiteral("search"), QStringLiteral("--class"),
                                                     QStringLiteral("^i3bar$")}); },
                            10000))
            << "i3's bar did not appear";
    }

    static QTemporaryDir* configuration_;
};

QTemporaryDir* I3EndToEndTest::configuration_ = nullptr;

TEST_F(I3EndToEndTest, TheMainWindowIsLaidOutForTheTileI3GivesIt)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    const QRect tile = x_->ClientArea(main_);
    ASSERT_LT(tile.height(), 1080) << "i3 gave the whole screen: no bar";
    // The editor view ends where the bottom panel starts, whole above the bar.
    const int th = PrimaryWindow::GetTitlebarHeight();
    const int tbh = PrimaryWindow::GetToolbarHeight();
    const int margin = PrimaryWindow::GetRenderVerticalMargin();
    const int panel = static_cast<int>(PrimaryWindow::GetWidgetHeight());
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(x_->Connection(), xcb_query_tree(x_->Connection(), main_), nullptr);
    ASSERT_NE(tree, nullptr);
    std::vector<std::uint32_t> children(xcb_query_tree_children(tree),
                                        xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
    std::free(tree);
    QRect view;
    for (const std::uint32_t child : children)
        if (x_->IsShown(child) && x_->ClientArea(child).width() == tile.width())
            view = x_->ClientArea(child);
    ASSERT_FALSE(view.isEmpty()) << "no editor view";
    EXPECT_EQ(view.top(), tile.top() + th + tbh + margin);
    EXPECT_EQ(view.height(), tile.height() - panel - th - tbh - 2 * margin)
        << "laid out for a window " << view.height() + panel + th + tbh + 2 * margin << " pixels high in a tile of "
        << tile.height();
}

TEST_F(I3EndToEndTest, EveryBoxAndDialogHasTheKeyboardWhenItAppears)
{
    isAttentionAnswered_ = false;
    ASSERT_NO_FATAL_FAILURE(Start(true));
    PlayWithTheKeyboard(5);
}

TEST_F(WindowManagerEndToEndTest, TheDropDownMenuTheDragButtonAndTheOutputWindowsHaveNoTaskbarEntry)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    auto skipsTheTaskbar = [this](std::uint32_t window) {
        const std::vector<std::string> state = x_->AtomNames(window, "_NET_WM_STATE");
        return contains(state, "_NET_WM_STATE_SKIP_TASKBAR") && contains(state, "_NET_WM_STATE_SKIP_PAGER");
    };
    // The File menu's drop-down, twice (the manager forgets a hidden window's state).
    for (int time = 0; time < 2; ++time)
    {
        const QPoint title = MenuTitle(0);
        Click(title.x(), title.y());
        const std::uint32_t dropDown = WaitForWindow("ExpandedMenuWindow1");
        ASSERT_NE(dropDown, 0u) << "the drop-down did not open";
        EXPECT_TRUE(skipsTheTaskbar(dropDown)) << "time " << time;
        ClickTheEditor();
        ASSERT_TRUE(waitFor([&] { return !x_->IsShown(dropDown); }, 5000));
    }

    // The floating button while a palette tile is dragged over the view.
    const QPoint tile = endtoend::FirstPaletteTile();
    const int tileX = tile.x();
    const int tileY = tile.y();
    const int side = static_cast<int>(0.416 * PrimaryWindow::GetWidgetHeight());
    Xdotool({QStringLiteral("mousemove"), QString::number(tileX), QString::number(tileY)});
    QThread::msleep(300);
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    QThread::msleep(300);
    for (int step = 1; step <= 8; ++step)
    {
        Xdotool({QStringLiteral("mousemove"), QString::number(tileX + 100 * step),
                 QString::number(tileY - 60 * step)});
        QThread::msleep(100);
    }
    QThread::msleep(500);
    std::uint32_t button = 0;
    for (const std::uint32_t window : x_->Stacking())
        if (window != main_ && x_->IsShown(window) && x_->ClientArea(window).size() == QSize(side, side))
            button = window;
    EXPECT_NE(button, 0u) << "no floating button";
    if (button)
    {
        EXPECT_TRUE(skipsTheTaskbar(button));
    }
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QThread::msleep(800);

    // The full-screen page (View > Full screen), closed with Esc.
    ChooseMenuItem(2, 4);
    const std::uint32_t fullScreen = WaitForWindow("Talvermind Zavu full screen window");
    ASSERT_NE(fullScreen, 0u);
    EXPECT_TRUE(skipsTheTaskbar(fullScreen));
    Keys({QStringLiteral("Escape")});
    ASSERT_TRUE(WaitUntilGone("Talvermind Zavu full screen window"));

    // The presentation (Presentation > Auto animate in 2D, Ok to display it).
    ChooseMenuItem(3, 2);
    const std::uint32_t settings = WaitForWindow("Animation settings");
    ASSERT_NE(settings, 0u);
    QThread::msleep(500);
    const QRect area = x_->ClientArea(settings);
    Click(area.left() + 600, area.top() + 685); // Ok
    const std::uint32_t presentation = WaitForWindow("Talvermind Zavu presentation window");
    ASSERT_NE(presentation, 0u);
    EXPECT_TRUE(skipsTheTaskbar(presentation));
    Keys({QStringLiteral("Escape")});
    EXPECT_TRUE(WaitUntilGone("Talvermind Zavu presentation window"));
}
} // namespace

namespace
{
struct OutputWindowCase
{
    const char* Title;
    std::function<void()> Open;
};
} // namespace

// The presentations and the full-screen page are owned by the main window:
// whatever activates the main window (Alt+Tab, a request of a taskbar) they
// stay above it with the keyboard, so Esc is in reach, and what the user
// then does where the main window's menu, toolbar, view and palette are
// reaches the output window, never the book behind it. A New chosen there
// would free the book the window shows. Closing the program from the window
// manager while one is open closes the window first, then asks as usual.
TEST_F(WindowManagerEndToEndTest, AnOutputWindowStaysAboveTheMainWindowAndNothingReachesTheBookBehindIt)
{
    // A New that got through would replace the book at once.
    ASSERT_NO_FATAL_FAILURE(Start(true, QStringLiteral("Warning - Document closing=yes")));
    const std::vector<OutputWindowCase> windows = {
        {"Talvermind Zavu full screen window", [this] { ChooseMenuItem(2, 4); }},       // View > Full screen
        {"Talvermind Zavu presentation window", [this] { PlayFromAnimationSettings(2); }}, // Auto animate in 2D
        {"Talvermind Zavu presentation window", [this] { PlayFromAnimationSettings(1); }}, // Auto animate in 3D
        {"Talvermind Zavu presentation window", [this] { PlayFromAnimationSettings(0); }}, // User-defined
    };
    const QPoint newButton = endtoend::ToolbarButton(0, 0);
    const QPoint tile = endtoend::FirstPaletteTile();
    int index = 0;
    for (const OutputWindowCase& c : windows)
    {
        SCOPED_TRACE(std::to_string(index++) + " " + c.Title);
        c.Open();
        const std::uint32_t output = WaitForWindow(c.Title);
        ASSERT_NE(output, 0u) << "the window did not open";
        QThread::msleep(800);
        EXPECT_EQ(x_->Values(output, "WM_TRANSIENT_FOR"), std::vector<std::uint32_t>{main_});

        // Alt+Tab, then an activation as a taskbar asks for it.
        Keys({QStringLiteral("alt+Tab")});
        QThread::msleep(600);
        EXPECT_EQ(Name(x_->Top()), Name(output)) << "Alt+Tab put the main window over the output window";
        Xdotool({QStringLiteral("windowactivate"), QString::number(main_)});
        QThread::msleep(800);
        EXPECT_EQ(Name(x_->Top()), Name(output)) << "the main window came over the output window";
        EXPECT_EQ(Name(ActiveWindow()), Name(output)) << "the keyboard is not with the output window";

        // File > New, the toolbar's New, the close question's Return.
        ChooseMenuItem(0, 0);
        Click(newButton.x(), newButton.y());
        Keys({QStringLiteral("Return")});
        ASSERT_TRUE(IsRunning()) << editor_->readAll().toStdString();
        // A drag over the view, a palette tile dropped on it.
        for (const auto& [from, to] : {std::pair<QPoint, QPoint>{QPoint(348, 749), QPoint(500, 600)},
                                      std::pair<QPoint, QPoint>{tile, QPoint(1400, 400)}})
        {
            Xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
            Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
            for (int step = 1; step <= 5; ++step)
            {
                const QPoint at = from + (to - from) * step / 5;
                Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
                QThread::msleep(100);
            }
            Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
            QThread::msleep(400);
        }
        ASSERT_TRUE(IsRunning()) << editor_->readAll().toStdString();
        EXPECT_TRUE(x_->IsShown(output));
        EXPECT_EQ(Name(x_->Top()), Name(output));

        Keys({QStringLiteral("Escape")});
        ASSERT_TRUE(WaitUntilGone(c.Title)) << "Esc did not close the output window";
        QThread::msleep(500);
    }

    // Closed from the window manager while the full-screen page is open,
    // with changes not saved (View > Black borders and connections, twice:
    // the book is as it was, yet changed): the page closes first, and the
    // question is on top, where the user sees it.
    ChooseMenuItem(2, 7);
    ChooseMenuItem(2, 7);
    ChooseMenuItem(2, 4);
    ASSERT_NE(WaitForWindow("Talvermind Zavu full screen window"), 0u);
    QThread::msleep(500);
    x_->Close(main_);
    const std::uint32_t question = WaitForWindow("Warning - Unsaved changes");
    ASSERT_NE(question, 0u) << "no question before the program closes";
    QThread::msleep(500);
    EXPECT_EQ(x_->Find("Talvermind Zavu full screen window"), 0u);
    EXPECT_EQ(Name(x_->Top()), Name(question)) << "the question is hidden";
    Keys({QStringLiteral("y")});
    ASSERT_TRUE(editor_->waitForFinished(60000)) << "the program did not end";
    // Ended without a fault (the sanitizers' leak report at the end, of
    // what the graphics driver keeps, is not one).
    const std::string output = editor_->readAll().toStdString();
    EXPECT_EQ(output.find("ERROR: AddressSanitizer"), std::string::npos) << output;
    EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;

    // The book it ended with is the sample as it was opened.
    QFile left(LeftBookFile());
    ASSERT_TRUE(left.open(QIODevice::ReadOnly)) << "the program wrote no book at its end";
    BookFile::ReadResult sample = BookFile::ReadBuffer(BookFile::SampleBuffer().get(), true);
    ASSERT_TRUE(sample);
    EXPECT_EQ(left.readAll().toStdString(), BookFile::WriteDocument(*sample.TheBook))
        << "what was done to the main window changed the book";
}

namespace
{
const char* const kPresentationTitle = "Talvermind Zavu presentation window";
const char* const kFullScreenTitle = "Talvermind Zavu full screen window";

// The program started by the test logs every frame it presents to this
// file for as long as it lives.
class FrameLog
{
public:
    explicit FrameLog(const QString& path) : path_(path) { qputenv("TALVERMIND_ZAVU_FRAME_LOG", path.toUtf8()); }
    ~FrameLog() { qunsetenv("TALVERMIND_ZAVU_FRAME_LOG"); }
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    // The frames presented so far.
    int Frames() const
    {
        QFile file(path_);
        return file.open(QIODevice::ReadOnly) ? static_cast<int>(file.readAll().count('\n')) : 0;
    }
    // The frames presented over the next two seconds.
    int FramesOverTwoSeconds() const
    {
        const int before = Frames();
        QThread::msleep(2000);
        return Frames() - before;
    }

private:
    QString path_;
};

// What the screen shows: every 4th pixel of every 4th row, as 0xRRGGBB.
std::vector<std::uint32_t> screenSample(const XServer& x)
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

// The share of the sampled pixels that differ between two samples (1 when
// they cannot be compared).
double differingShare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    if (a.empty() || a.size() != b.size())
        return 1.0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differing += a[i] != b[i] ? 1 : 0;
    return static_cast<double>(differing) / static_cast<double>(a.size());
}

// The share of the sampled pixels that are not black.
double drawnShare(const std::vector<std::uint32_t>& sample)
{
    if (sample.empty())
        return 0.0;
    const auto drawn = std::count_if(sample.begin(), sample.end(), [](std::uint32_t pixel) { return pixel != 0; });
    return static_cast<double>(drawn) / static_cast<double>(sample.size());
}

// Waits until the program answers the mouse (a slow start may still be
// reading the sample): the File menu's drop-down opens on a click of its
// title; then closes it again.
bool programAnswers(const XServer& x, const std::function<void()>& clickFileTitle,
                    const std::function<void()>& clickElsewhere)
{
    const bool answered = waitFor(
        [&] {
            clickFileTitle();
            return waitFor(
                [&] {
                    const std::uint32_t dropDown = x.Find("ExpandedMenuWindow1");
                    return dropDown != 0 && x.IsShown(dropDown);
                },
                3000);
        },
        120000);
    clickElsewhere();
    QThread::msleep(500);
    return answered;
}

// A key pressed and released as a hand does: held for a moment.
void holdKey(const std::function<bool(const QStringList&)>& xdotool, const QString& key)
{
    xdotool({QStringLiteral("keydown"), key});
    QThread::msleep(150);
    xdotool({QStringLiteral("keyup"), key});
    QThread::msleep(400);
}

// Answers the real "Attention" box with a held key, once the box has the
// keyboard; false when no box came.
bool answerAttention(const std::function<bool(const QStringList&)>& xdotool,
                     const std::function<std::uint32_t(const std::string&)>& waitForWindow, const QString& key)
{
    const std::uint32_t box = waitForWindow("Attention");
    if (box == 0)
        return false;
    QThread::msleep(500);
    xdotool({QStringLiteral("windowactivate"), QString::number(box)});
    QThread::msleep(300);
    holdKey(xdotool, key);
    return true;
}
} // namespace

// The "Attention" box before a presentation or the full-screen page closes
// on the press of its key; the release then reaches the window that opened.
// That window acts only on keys it also had the press of: a held Return on
// the box starts the presentation running (not paused), a held Esc there
// leaves the output window open. Enter in the window still pauses and
// resumes, Esc still closes.
TEST_F(WindowManagerEndToEndTest, AKeyThatAnsweredAttentionDoesNotActInTheOutputWindowThatOpens)
{
    const FrameLog log(home_.path() + QStringLiteral("/frames.log"));
    isAttentionAnswered_ = false;
    ASSERT_NO_FATAL_FAILURE(Start(true));
    ASSERT_TRUE(programAnswers(*x_, [this] { Click(MenuTitle(0).x(), MenuTitle(0).y()); },
                               [this] { ClickTheEditor(); }))
        << "the program does not answer";
    const auto xdotool = [this](const QStringList& arguments) { return Xdotool(arguments); };
    const auto waitForWindow = [this](const std::string& title) { return WaitForWindow(title); };

    // Auto animate in 2D, in 3D, user-defined.
    for (const int item : {2, 1, 0})
    {
        SCOPED_TRACE("Presentation menu item " + std::to_string(item));
        PlayFromAnimationSettings(item);
        ASSERT_TRUE(answerAttention(xdotool, waitForWindow, QStringLiteral("Return")))
            << "the real Attention box was not shown";
        const std::uint32_t output = WaitForWindow(kPresentationTitle);
        ASSERT_NE(output, 0u) << "the presentation did not open";
        QThread::msleep(1000);
        EXPECT_GT(log.FramesOverTwoSeconds(), 0) << "the presentation started paused";

        holdKey(xdotool, QStringLiteral("Return"));
        EXPECT_EQ(log.FramesOverTwoSeconds(), 0) << "Enter did not pause the presentation";
        holdKey(xdotool, QStringLiteral("Return"));
        EXPECT_GT(log.FramesOverTwoSeconds(), 0) << "Enter did not resume the presentation";
        holdKey(xdotool, QStringLiteral("Escape"));
        ASSERT_TRUE(WaitUntilGone(kPresentationTitle)) << "Esc did not close the presentation";
        QThread::msleep(500);
    }

    const std::vector<OutputWindowCase> windows = {
        {kFullScreenTitle,
         [this] {
             ClickTheEditor();
             Keys({QStringLiteral("F5")});
         }},
        {kPresentationTitle, [this] { PlayFromAnimationSettings(2); }},
    };
    for (const OutputWindowCase& c : windows)
    {
        SCOPED_TRACE(std::string("Esc on Attention before the ") + c.Title);
        c.Open();
        ASSERT_TRUE(answerAttention(xdotool, waitForWindow, QStringLiteral("Escape")))
            << "the real Attention box was not shown";
        const std::uint32_t output = WaitForWindow(c.Title);
        ASSERT_NE(output, 0u) << "the window did not open";
        QThread::msleep(1500);
        EXPECT_NE(x_->Find(c.Title), 0u) << "the release of Esc on Attention closed the window";
        holdKey(xdotool, QStringLiteral("Escape"));
        ASSERT_TRUE(WaitUntilGone(c.Title)) << "Esc did not close the window";
        QThread::msleep(500);
    }
    ASSERT_TRUE(IsRunning()) << editor_->readAll().toStdString();
}

namespace
{
struct HideCase
{
    const char* Name;
    QStringList Hide;
    QStringList Show;
};
} // namespace

// A paused presentation draws nothing on the main loop's passes; when the
// window was hidden (the program minimised, another desktop) and comes
// back, it shows its frame again, not the black the X server gives it.
TEST_F(WindowManagerEndToEndTest, APausedPresentationShowsItsFrameAgainWhenItComesBack)
{
    const FrameLog log(home_.path() + QStringLiteral("/frames.log"));
    ASSERT_NO_FATAL_FAILURE(Start(true));
    ASSERT_TRUE(programAnswers(*x_, [this] { Click(MenuTitle(0).x(), MenuTitle(0).y()); },
                               [this] { ClickTheEditor(); }))
        << "the program does not answer";
    const auto xdotool = [this](const QStringList& arguments) { return Xdotool(arguments); };
    const QString mainWindow = QString::number(main_);
    const std::vector<HideCase> cases = {
        {"the program minimised and brought back",
         {QStringLiteral("windowminimize"), mainWindow},
         {QStringLiteral("windowactivate"), mainWindow}},
        {"another desktop and back",
         {QStringLiteral("set_desktop"), QStringLiteral("1")},
         {QStringLiteral("set_desktop"), QStringLiteral("0")}},
    };
    for (const HideCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        PlayFromAnimationSettings(2);
        const std::uint32_t output = WaitForWindow(kPresentationTitle);
        ASSERT_NE(output, 0u) << "the presentation did not open";
        QThread::msleep(1500);
        holdKey(xdotool, QStringLiteral("Return"));
        QThread::msleep(800);
        const std::vector<std::uint32_t> paused = screenSample(*x_);
        ASSERT_GT(drawnShare(paused), 0.2) << "the paused presentation shows nothing";

        const int frames = log.Frames();
        ASSERT_TRUE(Xdotool(c.Hide));
        ASSERT_TRUE(waitFor([&] { return !x_->IsShown(output); }, 5000)) << "the presentation was not hidden";
        QThread::msleep(800);
        ASSERT_TRUE(Xdotool(c.Show));
        ASSERT_TRUE(waitFor([&] { return x_->IsShown(output); }, 5000)) << "the presentation did not come back";
        QThread::msleep(1500);
        EXPECT_GT(log.Frames(), frames) << "nothing was drawn when the presentation came back";
        EXPECT_LT(differingShare(paused, screenSample(*x_)), 0.01) << "the paused frame is not shown again";

        holdKey(xdotool, QStringLiteral("Escape"));
        ASSERT_TRUE(WaitUntilGone(kPresentationTitle)) << "Esc did not close the presentation";
        QThread::msleep(500);
    }
}

namespace
{
struct CutOffDrag
{
    const char* Name;
    // Clicks made before the drag (a selection).
    std::vector<QPoint> Before;
    QPoint From;
    QPoint To;
    // Opens the window that takes the mouse while the button is held.
    std::function<void()> Interrupt;
    // Closes it again (the button is up by then).
    std::function<void()> Resume;
};
} // namespace

// A window that opens while the mouse button is held, an output window or a
// dialog, calls off the drag: the release goes to that window or is dropped
// while it is open, and nothing is added, moved or connected afterwards. The
// book the program ends with is the sample as it was opened.
TEST_F(WindowManagerEndToEndTest, AWindowOpenedDuringADragCallsTheDragOff)
{
    isAttentionAnswered_ = false;
    ASSERT_NO_FATAL_FAILURE(Start(true, QStringLiteral("Warning - Unsaved changes=yes")));
    ASSERT_TRUE(programAnswers(*x_, [this] { Click(MenuTitle(0).x(), MenuTitle(0).y()); },
                               [this] { ClickTheEditor(); }))
        << "the program does not answer";
    const auto xdotool = [this](const QStringList& arguments) { return Xdotool(arguments); };
    const auto waitForWindow = [this](const std::string& title) { return WaitForWindow(title); };
    // F5 and Return on its "Attention"; Esc in the page.
    const auto fullScreen = [&] {
        Xdotool({QStringLiteral("key"), QStringLiteral("F5")});
        ASSERT_TRUE(answerAttention(xdotool, waitForWindow, QStringLiteral("Return")))
            << "the real Attention box was not shown";
        ASSERT_NE(WaitForWindow(kFullScreenTitle), 0u) << "the full-screen page did not open";
        QThread::msleep(500);
    };
    const auto leaveFullScreen = [this] {
        Keys({QStringLiteral("Escape")});
        ASSERT_TRUE(WaitUntilGone(kFullScreenTitle)) << "Esc did not close the full-screen page";
    };
    // F2's animation settings, closed from the window manager.
    const auto settings = [this] {
        Xdotool({QStringLiteral("key"), QStringLiteral("F2")});
        ASSERT_NE(WaitForWindow("Animation settings"), 0u) << "the animation settings did not open";
        QThread::msleep(500);
    };
    const auto closeSettings = [this] {
        x_->Close(x_->Find("Animation settings"));
        ASSERT_TRUE(WaitUntilGone("Animation settings"));
    };
    // The sample's first page: the circle "Free time!" and, below it, the
    // diamond "Is it sunny?"; the circle's right drag handle once it is
    // selected. The drops land on empty canvas.
    const int side = static_cast<int>(0.416 * PrimaryWindow::GetWidgetHeight());
    const QPoint circle(690, 210);
    const QPoint diamond(690, 469);
    const QPoint rightHandle(801, 209);
    const std::vector<CutOffDrag> drags = {
        {"a palette tile and the full-screen page", {}, endtoend::FirstPaletteTile(), QPoint(895, 397), fullScreen,
         leaveFullScreen},
        {"a palette tile and the animation settings", {}, endtoend::FirstPaletteTile(), QPoint(1200, 300), settings,
         closeSettings},
        {"an element held and the full-screen page", {}, diamond, diamond, fullScreen, leaveFullScreen},
        {"a connection pulled from a handle and the full-screen page", {circle}, rightHandle, QPoint(1100, 300),
         fullScreen, leaveFullScreen},
    };
    for (const CutOffDrag& drag : drags)
    {
        SCOPED_TRACE(drag.Name);
        for (const QPoint& point : drag.Before)
            Click(point.x(), point.y());
        Xdotool({QStringLiteral("mousemove"), QString::number(drag.From.x()), QString::number(drag.From.y())});
        QThread::msleep(300);
        Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        QThread::msleep(300);
        for (int step = 1; step <= 8; ++step)
        {
            const QPoint at = drag.From + (drag.To - drag.From) * step / 8;
            Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
            QThread::msleep(100);
        }
        QThread::msleep(300);
        drag.Interrupt();
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        QThread::msleep(400);
        drag.Resume();
        QThread::msleep(500);
        // No floating tile is left following the mouse.
        for (const std::uint32_t window : x_->Stacking())
            EXPECT_FALSE(window != main_ && x_->IsShown(window) && x_->ClientArea(window).size() == QSize(side, side))
                << "a palette tile still follows the mouse";
        // The mouse goes on without a button, then clicks empty canvas.
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("1300"), QStringLiteral("300")});
        QThread::msleep(300);
        Click(1400, 250);
        ASSERT_TRUE(IsRunning()) << editor_->readAll().toStdString();
    }

    x_->Close(main_);
    ASSERT_TRUE(editor_->waitForFinished(60000)) << "the program did not end";
    QFile left(LeftBookFile());
    ASSERT_TRUE(left.open(QIODevice::ReadOnly)) << "the program wrote no book at its end";
    BookFile::ReadResult sample = BookFile::ReadBuffer(BookFile::SampleBuffer().get(), true);
    ASSERT_TRUE(sample);
    EXPECT_EQ(left.readAll().toStdString(), BookFile::WriteDocument(*sample.TheBook))
        << "a drag that a window cut off changed the book afterwards";
}
