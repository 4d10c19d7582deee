// The dialogs in the running program, driven by real mouse and key events
// (xdotool) on the test command's X display: the page backgrounds chosen from
// the palette colour the editor view, the page editor renames the page's tile
// and the About window shows its picture over the editor.
#include <gtest/gtest.h>

#include "tests/InterfaceEngine/EndToEndSupport.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include "BaseEngine/TalvermindColor.h"
#include "InterfaceEngine/Dialogs/SelectColorWindow.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "RenderEngine/RenderEngine.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
class DialogsEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string missing = endtoend::Missing({"xdotool"}); !missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_TRUE(home_.isValid());
        th_ = PrimaryWindow::GetTitlebarHeight();
        small_ = PrimaryWindow::UseSmallFontForForms();
        ASSERT_TRUE(Editor.Start(endtoend::Program::Environment(
            home_.path() + QStringLiteral("/config"),
            QStringLiteral("Sample Talvermind book=no;In File menu=ok;Very important warning=ok"))));
        ASSERT_TRUE(Editor.WaitUntilReady());
    }

    // The top-left corner of the shown window of that name on the screen.
    QPoint WindowPosition(const std::string& name) const
    {
        const std::uint32_t window = Editor.WaitForWindow(name, 0);
        return window != 0 ? Editor.Area(window).topLeft() : QPoint(-1, -1);
    }

    void Click(int x, int y) const { Editor.Click(QPoint(x, y)); }

    // The middle of the menu title n (0 File ... 4 Help) and of item k of its drop-down.
    QPoint MenuTitle(int n) const
    {
        const double w = 121.0 / 50.0 * th_;
        const double gap = 15.0 / 50.0 * th_;
        return QPoint(static_cast<int>(7.0 * th_ + n * (w + gap) + w / 2.0), th_ / 2);
    }
    QPoint MenuItem(int n, int k) const
    {
        return QPoint(MenuTitle(n).x() + th_, static_cast<int>(th_ + 10 + k * 1.04 * th_ + th_ / 2.0));
    }
    int Pick(int normal, int smallForm) const { return small_ ? smallForm : normal; }
    // Item k of the drop-down of menu title n, chosen with two clicks.
    void ChooseMenuItem(int n, int k) const { ASSERT_TRUE(Editor.ChooseMenuItem(n + 1, MenuItem(n, k))); }

    static bool Near(const QColor& a, const QColor& b)
    {
        return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
               std::abs(a.blue() - b.blue()) <= 6;
    }

    // The default background of an empty page.
    static QColor EmptyPage()
    {
        const std::unique_ptr<TalvermindColor> background = RenderEngine::CreateDefaultBackgroundColor();
        return QColor(background->R, background->G, background->B);
    }

    endtoend::Program Editor;
    int th_ = 0;
    bool small_ = false;

private:
    QTemporaryDir home_;
};
} // namespace

TEST_F(DialogsEndToEndTest, ABackgroundChosenFromThePaletteColoursTheEditorView)
{
    const QPoint empty(PrimaryWindow::GetWidth() - 60, PrimaryWindow::GetHeight() / 2);
    const QColor before =
        Editor.ScreenshotWhen([&](const QImage& screen) { return Near(screen.pixelColor(empty), EmptyPage()); })
            .pixelColor(empty);

    ChooseMenuItem(2, 6);
    ASSERT_NE(Editor.WaitForWindow("Page backgrounds"), 0u);

    // The dialog: 1200 x 400, centred, top 100.
    const int left = (PrimaryWindow::GetWidth() - 1200) / 2;
    const int top = 100;
    Click(left + Pick(520, 375) + 12, top + Pick(52, 45) + 25); // editor row: "Select color"
    Click(left + Pick(695, 495) + 33, top + Pick(45, 40) + 33); // its swatch
    ASSERT_NE(Editor.WaitForWindow("Select color"), 0u);

    // The palette: 800 wide, centred, top 200; the eighth colour.
    const int w = Pick(54, 48);
    const int paletteLeft = (PrimaryWindow::GetWidth() - 800) / 2;
    Click(paletteLeft + 20 + 7 * (w + 6) + w / 2, 200 + 40 + w / 2);
    EXPECT_TRUE(Editor.WaitUntilGone("Select color"));

    Click(left + 600, top + 250 + Pick(50, 40) / 2); // Ok
    EXPECT_TRUE(Editor.WaitUntilGone("Page backgrounds"));

    const TalvermindColor chosen = *SelectColorWindow::PaletteColors()[7];
    const QColor expected(chosen.R, chosen.G, chosen.B);
    const QColor after =
        Editor.ScreenshotWhen([&](const QImage& screen) { return Near(screen.pixelColor(empty), expected); })
            .pixelColor(empty);
    EXPECT_FALSE(Near(before, after));
    EXPECT_TRUE(Near(after, expected)) << after.name().toStdString() << " instead of " << expected.name().toStdString();
}

TEST_F(DialogsEndToEndTest, TheAboutWindowShowsItsPictureOverTheEditor)
{
    ChooseMenuItem(4, 1);
    ASSERT_NE(Editor.WaitForWindow("About Talvermind Zavu"), 0u);
    // The picture's dark card fills the window's middle, where the editor's
    // view was before.
    const int left = (PrimaryWindow::GetWidth() - 1000) / 2;
    const auto card = [&](const QImage& screen) { return screen.pixelColor(left + 50 + 700, 100 + 10 + 40); };
    // The "Release" badge text and the logo make the picture far from uniform.
    const auto bright = [&](const QImage& screen) {
        int count = 0;
        for (int x = left + 50; x < left + 950; x += 9)
            for (int y = 110; y < 480; y += 9)
                if (screen.pixelColor(x, y).lightness() > 180)
                    ++count;
        return count;
    };
    const QImage screen =
        Editor.ScreenshotWhen([&](const QImage& shot) { return card(shot).lightness() < 80 && bright(shot) > 50; });
    EXPECT_LT(card(screen).lightness(), 80) << card(screen).name().toStdString();
    EXPECT_GT(bright(screen), 50);
}

TEST_F(DialogsEndToEndTest, ThePageEditorRenamesThePageAndItsTile)
{
    // The Pages panel: its selector is the third at the bottom left; its
    // first tile is the book's only page, "First Page".
    const int height = PrimaryWindow::GetHeight();
    const double wh = PrimaryWindow::GetWidgetHeight();
    Click(115, height - 26);
    const QRect tile(190, height - static_cast<int>(0.72 * wh) - 10, 50, static_cast<int>(0.72 * wh));
    const QImage before = Editor.SettledScreenshot().copy(tile);
    Click(24, height - 68); // "Edit page"
    const std::uint32_t dialog = Editor.WaitForWindow("Edit page");
    ASSERT_NE(dialog, 0u);
    const QPoint position = WindowPosition("Edit page");
    ASSERT_GE(position.x(), 0);
    EXPECT_EQ(position.x(), 7);

    // The whole name is selected: typing replaces it.
    ASSERT_TRUE(Editor.Type(dialog, QStringLiteral("Renamed"), 60));
    Click(position.x() + Pick(560, 310) + 100, position.y() + 110 + Pick(50, 40) / 2); // Ok
    EXPECT_TRUE(Editor.WaitUntilGone("Edit page"));
    const QImage after = Editor.ScreenshotWhen([&](const QImage& screen) { return screen.copy(tile) != before; });
    EXPECT_NE(before, after.copy(tile)) << "the tile still shows the old name";
}

TEST_F(DialogsEndToEndTest, TheViewIsDrawnAgainWhereAClosedDialogCoveredIt)
{
    // Points of the view under the page backgrounds dialog (1200 x 400,
    // centred, top 100), away from its Ok button.
    const int left = (PrimaryWindow::GetWidth() - 1200) / 2;
    const int top = 100;
    std::vector<QPoint> covered;
    for (int x = left + 20; x < left + 1180; x += 40)
        for (int y = top + 20; y < top + 230; y += 30)
            covered.emplace_back(x, y);
    auto differing = [&covered](const QImage& a, const QImage& b) {
        int count = 0;
        for (const QPoint& point : covered)
            count += Near(a.pixelColor(point), b.pixelColor(point)) ? 0 : 1;
        return count;
    };
    // The empty first page on its default background, once it is drawn.
    const QColor empty = EmptyPage();
    auto isEmptyPage = [&](const QImage& screen) {
        return !screen.isNull() && std::all_of(covered.begin(), covered.end(), [&](const QPoint& point) {
                   return Near(screen.pixelColor(point), empty);
               });
    };
    const QImage before = Editor.ScreenshotWhen(isEmptyPage);
    ASSERT_TRUE(isEmptyPage(before)) << "the view does not show the empty page";

    ChooseMenuItem(2, 6);
    ASSERT_NE(Editor.WaitForWindow("Page backgrounds"), 0u);
    const int half = static_cast<int>(covered.size()) / 2;
    const QImage over = Editor.ScreenshotWhen([&](const QImage& screen) { return differing(before, screen) > half; });
    EXPECT_GT(differing(before, over), half) << "the dialog is not over the view";

    // Ok with nothing chosen: the dialog goes and the page stays as it was.
    Click(left + 600, top + 250 + Pick(50, 40) / 2);
    EXPECT_TRUE(Editor.WaitUntilGone("Page backgrounds"));
    const QImage after = Editor.ScreenshotWhen([&](const QImage& screen) { return differing(before, screen) == 0; });
    EXPECT_EQ(differing(before, after), 0) << "the dialog's picture is still where it was";
}
