// The real program under i3 as it comes (its bar at the bottom, no work
// area), with two bindings of the test's own: Alt+space moves the focus
// between the floating and the tiled windows (focus mode_toggle), Alt+Return
// opens another program's window, as a terminal opens. The main window is
// never cut off, whatever i3 tiles beside it, an output window stays full
// screen above the bar whatever i3 is asked, every box and dialog has the
// keyboard when it appears, and the window that opened one has it again
// when it closes, never a window tiled out of sight behind the main window.
#include "tests/WindowManager/KeyboardFocusTest.h"

#include "InterfaceEngine/Shell/PrimaryWindow.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

using wm::Contains;
using wm::kFullScreenTitle;
using wm::kPresentationTitle;
using wm::WaitFor;

namespace
{
const char* const kTerminalTitle = "Terminal";
}

class I3EndToEndTest : public KeyboardFocusTest
{
protected:
    static void SetUpTestSuite() { StartI3Server(); }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowManagerEndToEndTest::SetUp());
        if (IsSkipped())
            return;
        const std::string missing = endtoend::Missing({"i3-msg", "xev"});
        if (!missing.empty())
            GTEST_SKIP() << missing;
        // The bar is there before the program starts.
        ASSERT_TRUE(WaitFor([this] { return (bar_ = findBar()) != 0 && x_->IsShown(bar_); }))
            << "i3's bar did not appear";
    }

    // Gives i3 a command as the user does (i3-msg); whether i3 carried it out.
    bool I3(const QString& command) const
    {
        QProcess process;
        process.setProcessEnvironment(Environment(QProcessEnvironment::systemEnvironment()));
        process.start(QStringLiteral("i3-msg"), {command});
        if (!process.waitForFinished(wm::kLimit) || process.exitCode() != 0)
            return false;
        return QString::fromUtf8(process.readAllStandardOutput()).contains(QStringLiteral("\"success\":true"));
    }

    // The windows of the shown workspace in the order i3 last focused them,
    // the focused one first: each of the workspace's children in its focus
    // order, down to the window it last focused. When a window closes, i3
    // gives the keyboard to the one behind it.
    std::vector<std::uint32_t> FocusHistory() const
    {
        QProcess process;
        process.setProcessEnvironment(Environment(QProcessEnvironment::systemEnvironment()));
        process.start(QStringLiteral("i3-msg"), {QStringLiteral("-t"), QStringLiteral("get_tree")});
        if (!process.waitForFinished(wm::kLimit))
            return {};
        const QJsonObject tree = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        // The children of a node by their ids, floating ones included.
        const auto children = [](const QJsonObject& node) {
            std::map<qint64, QJsonObject> byId;
            for (const char* list : {"nodes", "floating_nodes"})
                for (const QJsonValue child : node.value(QLatin1String(list)).toArray())
                {
                    const QJsonObject object = child.toObject();
                    byId[static_cast<qint64>(object.value(QLatin1String("id")).toDouble())] = object;
                }
            return byId;
        };
        // Down the focus order from node to the window it last focused.
        const std::function<std::uint32_t(const QJsonObject&)> lastFocused = [&](const QJsonObject& node) {
            if (!node.value(QLatin1String("window")).isNull())
                return static_cast<std::uint32_t>(node.value(QLatin1String("window")).toDouble());
            const QJsonArray focus = node.value(QLatin1String("focus")).toArray();
            const std::map<qint64, QJsonObject> byId = children(node);
            const auto first = focus.isEmpty() ? byId.end() : byId.find(static_cast<qint64>(focus[0].toDouble()));
            return first == byId.end() ? std::uint32_t{0} : lastFocused(first->second);
        };
        std::vector<std::uint32_t> windows;
        const std::function<void(const QJsonObject&)> find = [&](const QJsonObject& node) {
            if (node.value(QLatin1String("type")).toString() == QLatin1String("workspace") &&
                node.value(QLatin1String("name")).toString() == QLatin1String("1"))
            {
                const std::map<qint64, QJsonObject> byId = children(node);
                for (const QJsonValue id : node.value(QLatin1String("focus")).toArray())
                {
                    const auto child = byId.find(static_cast<qint64>(id.toDouble()));
                    if (child != byId.end())
                        windows.push_back(lastFocused(child->second));
                }
                return;
            }
            for (const auto& [id, child] : children(node))
                find(child);
        };
        find(tree);
        return windows;
    }
    std::string DescribeHistory(const std::vector<std::uint32_t>& windows) const
    {
        std::string names;
        for (const std::uint32_t window : windows)
            names += " " + Name(window) + " (" + x_->Title(window) + ")";
        return names;
    }

    // The criteria of an i3 command that pick this window.
    static QString Criteria(std::uint32_t window) { return QStringLiteral("[id=%1] ").arg(window); }

    // The screen, and the part of it that i3's bar leaves to the windows.
    QRect Screen() const
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x_->Connection())).data;
        return QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    }
    QRect Workspace() const
    {
        const QRect bar = x_->ClientArea(bar_);
        QRect workspace = Screen();
        workspace.setBottom(bar.top() - 1);
        return workspace;
    }

    // The main window's editor view: its largest shown child window.
    QRect EditorView() const
    {
        QRect view;
        for (const std::uint32_t child : children(main_))
        {
            const QRect area = x_->ClientArea(child);
            if (x_->IsShown(child) && area.width() * area.height() > view.width() * view.height())
                view = area;
        }
        return view;
    }

    // The main window covers the workspace, whole, and is laid out for it:
    // the editor view spans its width and ends where the bottom panel
    // starts, which ends at the window's bottom.
    void ExpectWholeAndLaidOut() const
    {
        EXPECT_TRUE(x_->IsShown(main_)) << "the main window is not shown";
        const QRect area = x_->ClientArea(main_);
        EXPECT_EQ(area, Workspace()) << "the main window is " << area.width() << "x" << area.height() << " at "
                                     << area.x() << "," << area.y();
        const QRect view = EditorView();
        EXPECT_EQ(view.left(), area.left());
        EXPECT_EQ(view.width(), area.width()) << "the main window is laid out for another width than its own";
        const int th = PrimaryWindow::GetTitlebarHeight();
        const int tbh = PrimaryWindow::GetToolbarHeight();
        const int margin = PrimaryWindow::GetRenderVerticalMargin();
        const int panel = static_cast<int>(PrimaryWindow::GetWidgetHeight());
        EXPECT_EQ(view.top(), area.top() + th + tbh + margin);
        EXPECT_EQ(view.height(), area.height() - panel - th - tbh - 2 * margin)
            << "laid out for a window " << view.height() + panel + th + tbh + 2 * margin << " pixels high in one of "
            << area.height();
    }

    // The output window covers the whole screen as its full-screen window,
    // above the bar, with the keyboard.
    bool IsFullScreenAboveTheBar(std::uint32_t output) const
    {
        return x_->IsShown(output) && x_->ClientArea(output) == Screen() &&
               Contains(x_->AtomNames(output, "_NET_WM_STATE"), "_NET_WM_STATE_FULLSCREEN") &&
               (!x_->IsShown(bar_) || stackingIndex(output) > stackingIndex(bar_)) && HasTheKeyboard(output);
    }
    std::string Describe(std::uint32_t output) const
    {
        const QRect area = x_->ClientArea(output);
        std::string states;
        for (const std::string& state : x_->AtomNames(output, "_NET_WM_STATE"))
            states += " " + state;
        return "the output window is " + std::to_string(area.width()) + "x" + std::to_string(area.height()) +
               " at " + std::to_string(area.x()) + "," + std::to_string(area.y()) + ", states" + states +
               ", stacked " + std::to_string(stackingIndex(output)) + " (the bar " +
               std::to_string(stackingIndex(bar_)) + "), the active window " + Name(ActiveWindow());
    }

    std::uint32_t bar_ = 0;

protected:
    // Whether window shows above the main window, which floats.
    bool IsAboveTheMainWindow(std::uint32_t window) const
    {
        return x_->IsShown(window) && stackingIndex(window) > stackingIndex(main_);
    }

private:
    std::vector<std::uint32_t> children(std::uint32_t window) const
    {
        std::vector<std::uint32_t> result;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(x_->Connection(), xcb_query_tree(x_->Connection(), window), nullptr);
        if (tree)
            result.assign(xcb_query_tree_children(tree),
                          xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
        std::free(tree);
        return result;
    }

    // i3's bar: the dock window among the root's children or theirs (i3
    // puts its own frame around it).
    std::uint32_t findBar() const
    {
        for (const std::uint32_t top : children(x_->Root()))
        {
            std::vector<std::uint32_t> windows = children(top);
            windows.push_back(top);
            for (const std::uint32_t window : windows)
                if (Contains(x_->AtomNames(window, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DOCK"))
                    return window;
        }
        return 0;
    }

    // Where the window (its frame, a child of the root) is in the root's
    // stacking order, bottom first; -1 when it is not there.
    int stackingIndex(std::uint32_t window) const
    {
        const std::vector<std::uint32_t> stacking = children(x_->Root());
        for (std::size_t i = 0; i < stacking.size(); ++i)
            if (x_->IsInside(window, stacking[i]))
                return static_cast<int>(i);
        return -1;
    }

};

// What opens over the main window as part of it, the menu's drop-downs and
// the palette's floating drag button, shows above it, though i3 keeps the
// main window floating: a click on a drop-down's item chooses it.
TEST_F(I3EndToEndTest, TheMenusAndTheDragButtonShowAboveTheMainWindow)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    for (int n = 0; n < 5; ++n)
    {
        SCOPED_TRACE("menu " + std::to_string(n));
        Click(MenuTitle(n).x(), MenuTitle(n).y());
        const std::uint32_t dropDown = WaitForWindow("ExpandedMenuWindow" + std::to_string(n + 1));
        ASSERT_NE(dropDown, 0u) << "the drop-down did not open";
        EXPECT_TRUE(IsAboveTheMainWindow(dropDown)) << "the drop-down is behind the main window";
        ClickTheEditor();
        ASSERT_TRUE(WaitFor([&] { return !x_->IsShown(dropDown); }));
    }
    ASSERT_TRUE(ChooseMenuItem(4, 1)); // Help > About
    const std::uint32_t about = WaitForActiveWindow("About Talvermind Zavu");
    ASSERT_NE(about, 0u) << "the drop-down's item was not chosen";
    x_->Close(about);
    ASSERT_TRUE(WaitUntilGone("About Talvermind Zavu"));

    const QPoint tile = endtoend::FirstPaletteTile();
    const int side = static_cast<int>(0.416 * PrimaryWindow::GetWidgetHeight());
    Drag(tile, tile + QPoint(800, -480), false);
    std::uint32_t button = 0;
    EXPECT_TRUE(WaitFor([&] { return (button = FloatingWindowOfSize(QSize(side, side))) != 0; }))
        << "no floating button";
    EXPECT_TRUE(button == 0 || IsAboveTheMainWindow(button)) << "the floating button is behind the main window";
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}


TEST_F(I3EndToEndTest, TheMainWindowIsLaidOutForThePlaceI3GivesIt)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    const QRect tile = x_->ClientArea(main_);
    ASSERT_LT(tile.height(), 1080) << "i3 gave the whole screen: no bar";
    // The editor view ends where the bottom panel starts, whole above the bar.
    const int th = PrimaryWindow::GetTitlebarHeight();
    const int tbh = PrimaryWindow::GetToolbarHeight();
    const int margin = PrimaryWindow::GetRenderVerticalMargin();
    const int panel = static_cast<int>(PrimaryWindow::GetWidgetHeight());
    const QRect view = EditorView();
    ASSERT_FALSE(view.isEmpty()) << "no editor view";
    EXPECT_EQ(view.width(), tile.width());
    EXPECT_EQ(view.top(), tile.top() + th + tbh + margin);
    EXPECT_EQ(view.height(), tile.height() - panel - th - tbh - 2 * margin)
        << "laid out for a window " << view.height() + panel + th + tbh + 2 * margin << " pixels high in a place of "
        << tile.height();
}

namespace
{
struct LayoutStep
{
    const char* Name;
    std::function<void()> Do;
};
} // namespace

// Whatever i3 does with the windows beside it, the main window keeps the
// whole workspace it is laid out for: nothing of it is cut off.
TEST_F(I3EndToEndTest, TheMainWindowIsNeverCutOffWhateverI3TilesBesideIt)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    {
        SCOPED_TRACE("alone");
        ExpectWholeAndLaidOut();
    }
    const QString first = QStringLiteral("First window");
    const QString second = QStringLiteral("Second window");
    // The layout of the tiled windows: the first one's container.
    const auto layout = [this, &first](const char* name) {
        return [this, &first, name] {
            ASSERT_TRUE(I3(QStringLiteral("[title=\"^%1$\"] layout %2").arg(first, QLatin1String(name))));
        };
    };
    const auto close = [this](const QString& title) {
        return [this, title] {
            x_->Close(x_->Find(title.toStdString()));
            ASSERT_TRUE(WaitUntilGone(title.toStdString())) << "the window did not close";
        };
    };
    const std::vector<LayoutStep> steps = {
        {"a window opens beside it", [&] { ASSERT_NE(OpenOtherWindow(first), 0u); }},
        {"another one opens", [&] { ASSERT_NE(OpenOtherWindow(second), 0u); }},
        {"split vertically", layout("splitv")},
        {"tabbed", layout("tabbed")},
        {"stacked", layout("stacking")},
        {"split horizontally", layout("splith")},
        {"one of them full screen and back",
         [&] {
             const std::uint32_t window = x_->Find(first.toStdString());
             ASSERT_TRUE(I3(Criteria(window) + QStringLiteral("fullscreen enable")));
             ASSERT_TRUE(WaitFor([&] {
                 return Contains(x_->AtomNames(window, "_NET_WM_STATE"), "_NET_WM_STATE_FULLSCREEN");
             })) << "it did not go full screen";
             ASSERT_TRUE(I3(Criteria(window) + QStringLiteral("fullscreen disable")));
         }},
        {"one closes", close(second)},
        {"the last one closes", close(first)},
    };
    for (const LayoutStep& step : steps)
    {
        SCOPED_TRACE(step.Name);
        ASSERT_NO_FATAL_FAILURE(step.Do());
        ASSERT_TRUE(Sync() && Settle());
        ExpectWholeAndLaidOut();
    }
}

// Started while another window has the workspace, the main window still
// takes all of it: it is not laid out for the half that i3 would tile.
TEST_F(I3EndToEndTest, TheMainWindowStartedBesideAnotherWindowTakesTheWholeWorkspace)
{
    ASSERT_NE(OpenOtherWindow(QStringLiteral("First window")), 0u);
    ASSERT_NO_FATAL_FAILURE(Start(false));
    ASSERT_TRUE(Sync() && Settle());
    ExpectWholeAndLaidOut();
}

namespace
{
struct OutputCase
{
    const char* Title;
    // The key that opens it from the editor; Return answers the
    // "Attention" box.
    const char* Key;
    // Ok in the animation settings comes first.
    bool IsPlayed;
};

struct Request
{
    const char* Name;
    // What the user asks of i3 while the output window is open.
    std::function<void(std::uint32_t output)> Ask;
    // Puts back what the request left besides (null: nothing).
    std::function<void()> Undo;
};
} // namespace

// An output window covers the whole screen above i3's bar, with the
// keyboard, whatever the user asks of i3 meanwhile: the focus moved to the
// tiled windows or onto the main window, full screen toggled, a terminal
// opened, another workspace and back.
TEST_F(I3EndToEndTest, AnOutputWindowStaysFullScreenAboveTheBarWhateverI3IsAsked)
{
    isAttentionAnswered_ = false;
    ASSERT_NO_FATAL_FAILURE(Start(true));
    const std::vector<Request> requests = {
        {"focus mode_toggle (Alt+space)",
         [this](std::uint32_t output) { ASSERT_TRUE(Keys(output, {QStringLiteral("alt+space")})); }, nullptr},
        {"the main window focused",
         [this](std::uint32_t) { ASSERT_TRUE(I3(Criteria(main_) + QStringLiteral("focus"))); }, nullptr},
        {"the main window activated (a taskbar)", [this](std::uint32_t) { x_->Activate(main_); }, nullptr},
        {"full screen toggled",
         [this](std::uint32_t output) { ASSERT_TRUE(I3(Criteria(output) + QStringLiteral("fullscreen toggle"))); },
         nullptr},
        {"a terminal opened (Alt+Return)",
         [this](std::uint32_t output) {
             ASSERT_TRUE(Keys(output, {QStringLiteral("alt+Return")}));
             ASSERT_TRUE(WaitFor([this] { return x_->Find(kTerminalTitle) != 0; })) << "no terminal opened";
         },
         [this] {
             x_->Close(x_->Find(kTerminalTitle));
             ASSERT_TRUE(WaitFor([this] { return x_->Find(kTerminalTitle) == 0; })) << "the terminal did not close";
         }},
        {"another workspace and back",
         [this](std::uint32_t output) {
             ASSERT_TRUE(I3(QStringLiteral("workspace 2")));
             ASSERT_TRUE(WaitFor([&] { return !x_->IsShown(output); })) << "the workspace did not change";
             ASSERT_TRUE(I3(QStringLiteral("workspace 1")));
         },
         nullptr},
    };
    for (const OutputCase& c : {OutputCase{kPresentationTitle, "F2", true}, OutputCase{kFullScreenTitle, "F5", false}})
    {
        SCOPED_TRACE(c.Title);
        ClickTheEditor();
        ASSERT_TRUE(Keys(main_, {QString::fromLatin1(c.Key)}));
        if (c.IsPlayed)
        {
            const std::uint32_t settings = WaitForActiveWindow("Animation settings");
            ASSERT_NE(settings, 0u) << "F2 opened no animation settings";
            const QRect area = x_->ClientArea(settings);
            Click(area.left() + 600, area.top() + 685); // Ok
        }
        const std::uint32_t box = WaitForActiveWindow("Attention");
        ASSERT_NE(box, 0u) << "no Attention box";
        ASSERT_TRUE(Keys(box, {QStringLiteral("Return")}));
        const std::uint32_t output = WaitForActiveWindow(c.Title);
        ASSERT_NE(output, 0u) << "the output window did not open with the keyboard";
        ASSERT_TRUE(WaitFor([&] { return IsFullScreenAboveTheBar(output); })) << Describe(output);

        for (const Request& request : requests)
        {
            SCOPED_TRACE(request.Name);
            ASSERT_NO_FATAL_FAILURE(request.Ask(output));
            EXPECT_TRUE(WaitFor([&] { return IsFullScreenAboveTheBar(output); })) << Describe(output);
            ASSERT_TRUE(Sync() && Settle());
            EXPECT_TRUE(IsFullScreenAboveTheBar(output)) << Describe(output);
            if (request.Undo)
            {
                ASSERT_NO_FATAL_FAILURE(request.Undo());
            }
            ASSERT_TRUE(WaitForKeyboard(output)) << Describe(output);
        }
        ASSERT_TRUE(Keys(output, {QStringLiteral("Escape")}));
        ASSERT_TRUE(WaitUntilGone(c.Title)) << "Esc did not close the output window";
        ASSERT_TRUE(WaitForKeyboard(main_)) << "the main window did not get the keyboard back";
    }
}

TEST_F(I3EndToEndTest, EveryBoxAndDialogHasTheKeyboardWhenItAppears)
{
    isAttentionAnswered_ = false;
    ASSERT_NO_FATAL_FAILURE(Start(true));
    PlayWithTheKeyboard(5);
}

// Another program's window is tiled behind the main window, which floats
// over it and hides it, and i3 gave it the keyboard last before the window
// of the program now open (the user looked at it with Alt+space, i3's focus
// mode_toggle, and came back): i3's own choice when that window closes.
// The window closes, by its keys: the main window has the keyboard again,
// the window that opened it, and no key goes to the hidden window. The
// pointer rests on the editor, where the user clicked.
TEST_F(I3EndToEndTest, AClosingWindowGivesTheKeyboardToTheMainWindowNotToTheWindowTiledBehindIt)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    const std::uint32_t other = OpenOtherWindow(QStringLiteral("Other program"));
    ASSERT_NE(other, 0u) << "the other program's window did not open";
    ASSERT_TRUE(Sync() && Settle());
    ASSERT_FALSE(IsAboveTheMainWindow(other)) << "the other program's window shows above the main window";
    CloseWithAnotherProgramOpen(other, [this, other](std::uint32_t window, const ClosingCase& c) {
        ASSERT_TRUE(Keys(window, {QStringLiteral("alt+space")}));
        // An output window takes the keyboard back itself; the user brings
        // back a dialog or a box with Alt+space again.
        if (!c.TakesTheKeyboardBack)
        {
            ASSERT_TRUE(Keys(other, {QStringLiteral("alt+space")}));
        }
        std::vector<std::uint32_t> history;
        EXPECT_TRUE(WaitFor([&] {
            history = FocusHistory();
            return HasTheKeyboard(window) && history.size() >= 2 && history[0] == window && history[1] == other;
        })) << "i3's last focused windows:" << DescribeHistory(history);
    });
}
