// The dialogs in the running program, driven by real mouse and key events
// (xdotool) on the test command's X display: the page backgrounds chosen from
// the palette colour the editor view, the page editor renames the page's tile
// and the About window shows its picture over the editor.
#include <gtest/gtest.h>

#include "tests/InterfaceEngine/EndToEndSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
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
        if (const std::string missing = endtoend::Missing({"xdotool", "import"}); !missing.empty())
            GTEST_SKIP() << missing;
        program_ = endtoend::ProgramPath();
        xdotool_ = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        import_ = QStandardPaths::findExecutable(QStringLiteral("import"));
        ASSERT_TRUE(home_.isValid());
        // The program's layout on this display.
        PrimaryWindow::SetPixelScale();
        PrimaryWindow::SetLayoutMetrics();
        th_ = PrimaryWindow::GetTitlebarHeight();
        small_ = PrimaryWindow::UseSmallFontForForms();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("TALVERMIND_ZAVU_TEST_ANSWERS"),
                           QStringLiteral("Sample Talvermind book=no;In File menu=ok;Very important warning=ok"));
        editor_ = std::make_unique<QProcess>();
        editor_->setProcessEnvironment(environment);
        editor_->setProcessChannelMode(QProcess::MergedChannels);
        editor_->start(program_, {});
        ASSERT_TRUE(editor_->waitForStarted(10000));
        ASSERT_TRUE(WaitForWindow("Talvermind Zavu", 60000)) << "the main window did not appear";
        QThread::msleep(2000);
    }

    void TearDown() override
    {
        if (!editor_)
            return;
        editor_->kill();
        editor_->waitForFinished(5000);
    }

    bool Run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(20000))
            return false;
        if (output)
            *output = process.readAllStandardOutput();
        return process.exitCode() == 0;
    }

    // A window of that name is shown.
    bool WaitForWindow(const QString& name, int milliseconds)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds)
        {
            QByteArray found;
            if (Run(xdotool_, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                               QStringLiteral("^") + name + QStringLiteral("$")},
                    &found) &&
                !found.trimmed().isEmpty())
                return true;
            QThread::msleep(250);
        }
        return false;
    }

    // The top-left corner of the shown window of that name on the screen.
    QPoint WindowPosition(const QString& name)
    {
        QByteArray found;
        Run(xdotool_, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                       QStringLiteral("^") + name + QStringLiteral("$")},
            &found);
        const QString window = QString::fromLatin1(found).split('\n').value(0).trimmed();
        QByteArray geometry;
        Run(xdotool_, {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, &geometry);
        int x = -1, y = -1;
        for (const QString& line : QString::fromLatin1(geometry).split('\n'))
        {
            if (line.startsWith(QStringLiteral("X=")))
                x = line.mid(2).toInt();
            if (line.startsWith(QStringLiteral("Y=")))
                y = line.mid(2).toInt();
        }
        return QPoint(x, y);
    }

    // Moves the mouse there, lets the button see the hover, and clicks.
    void Click(int x, int y)
    {
        Run(xdotool_, {QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
        QThread::msleep(400);
        Run(xdotool_, {QStringLiteral("click"), QStringLiteral("1")});
        QThread::msleep(700);
    }

    void Type(const QString& text) { Run(xdotool_, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text}); }
    void Key(const QString& key) { Run(xdotool_, {QStringLiteral("key"), key}); }

    QImage Screenshot()
    {
        const QString file = home_.path() + QStringLiteral("/screen.png");
        if (!Run(import_, {QStringLiteral("-window"), QStringLiteral("root"), file}))
            return {};
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }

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
    void ChooseMenuItem(int n, int k)
    {
        const QPoint title = MenuTitle(n);
        Click(title.x(), title.y());
        const QPoint item = MenuItem(n, k);
        Click(item.x(), item.y());
    }

    static bool Near(const QColor& a, const QColor& b)
    {
        return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
               std::abs(a.blue() - b.blue()) <= 6;
    }

    std::unique_ptr<QProcess> editor_;
    int th_ = 0;
    bool small_ = false;

private:
    QString program_;
    QString xdotool_;
    QString import_;
    QTemporaryDir home_;
};
} // namespace

TEST_F(DialogsEndToEndTest, ABackgroundChosenFromThePaletteColoursTheEditorView)
{
    const QPoint empty(PrimaryWindow::GetWidth() - 60, PrimaryWindow::GetHeight() / 2);
    const QColor before = Screenshot().pixelColor(empty);

    ChooseMenuItem(2, 6);
    ASSERT_TRUE(WaitForWindow(QStringLiteral("Page backgrounds"), 10000));

    // The dialog: 1200 x 400, centred, top 100.
    const int left = (PrimaryWindow::GetWidth() - 1200) / 2;
    const int top = 100;
    Click(left + Pick(520, 375) + 12, top + Pick(52, 45) + 25); // editor row: "Select color"
    Click(left + Pick(695, 495) + 33, top + Pick(45, 40) + 33); // its swatch
    ASSERT_TRUE(WaitForWindow(QStringLiteral("Select color"), 10000));

    // The palette: 800 wide, centred, top 200; the eighth colour.
    const int w = Pick(54, 48);
    const int paletteLeft = (PrimaryWindow::GetWidth() - 800) / 2;
    Click(paletteLeft + 20 + 7 * (w + 6) + w / 2, 200 + 40 + w / 2);
    EXPECT_FALSE(WaitForWindow(QStringLiteral("Select color"), 500));

    Click(left + 600, top + 250 + Pick(50, 40) / 2); // Ok
    EXPECT_FALSE(WaitForWindow(QStringLiteral("Page backgrounds"), 500));

    const TalvermindColor chosen = *SelectColorWindow::PaletteColors()[7];
    QColor after;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000)
    {
        after = Screenshot().pixelColor(empty);
        if (Near(after, QColor(chosen.R, chosen.G, chosen.B)))
            break;
        QThread::msleep(300);
    }
    EXPECT_FALSE(Near(before, after));
    EXPECT_TRUE(Near(after, QColor(chosen.R, chosen.G, chosen.B)))
        << after.name().toStdString() << " instead of " << QColor(chosen.R, chosen.G, chosen.B).name().toStdString();
}

TEST_F(DialogsEndToEndTest, TheAboutWindowShowsItsPictureOverTheEditor)
{
    ChooseMenuItem(4, 1);
    ASSERT_TRUE(WaitForWindow(QStringLiteral("About Talvermind Zavu"), 10000));
    QThread::msleep(500);
    // The picture's dark card fills the window's middle, where the editor's
    // view was before.
    const QImage screen = Screenshot();
    const int left = (PrimaryWindow::GetWidth() - 1000) / 2;
    const QColor card = screen.pixelColor(left + 50 + 700, 100 + 10 + 40);
    EXPECT_LT(card.lightness(), 80) << card.name().toStdString();
    // The "Release" badge text and the logo make the picture far from uniform.
    int bright = 0;
    for (int x = left + 50; x < left + 950; x += 9)
        for (int y = 110; y < 480; y += 9)
            if (screen.pixelColor(x, y).lightness() > 180)
                ++bright;
    EXPECT_GT(bright, 50);
}

TEST_F(DialogsEndToEndTest, ThePageEditorRenamesThePageAndItsTile)
{
    // The Pages panel: its selector is the third at the bottom left; its
    // first tile is the book's only page, "First Page".
    const int height = PrimaryWindow::GetHeight();
    const double wh = PrimaryWindow::GetWidgetHeight();
    Click(115, height - 26);
    const QRect tile(190, height - static_cast<int>(0.72 * wh) - 10, 50, static_cast<int>(0.72 * wh));
    const QImage before = Screenshot().copy(tile);
    Click(24, height - 68); // "Edit page"
    ASSERT_TRUE(WaitForWindow(QStringLiteral("Edit page"), 10000));
    const QPoint dialog = WindowPosition(QStringLiteral("Edit page"));
    ASSERT_GE(dialog.x(), 0);
    EXPECT_EQ(dialog.x(), 7);

    // The whole name is selected: typing replaces it.
    Type(QStringLiteral("Renamed"));
    Click(dialog.x() + Pick(560, 310) + 100, dialog.y() + 110 + Pick(50, 40) / 2); // Ok
    EXPECT_FALSE(WaitForWindow(QStringLiteral("Edit page"), 500));
    QThread::msleep(500);
    const QImage after = Screenshot().copy(tile);
    EXPECT_NE(before, after) << "the tile still shows the old name";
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
    const std::unique_ptr<TalvermindColor> background = RenderEngine::CreateDefaultBackgroundColor();
    const QColor empty(background->R, background->G, background->B);
    auto isEmptyPage = [&](const QImage& screen) {
        return !screen.isNull() && std::all_of(covered.begin(), covered.end(), [&](const QPoint& point) {
                   return Near(screen.pixelColor(point), empty);
               });
    };
    QImage before;
    QElapsedTimer timer;
    timer.start();
    while (!isEmptyPage(before = Screenshot()) && timer.elapsed() < 20000)
        QThread::msleep(300);
    ASSERT_TRUE(isEmptyPage(before)) << "the view does not show the empty page";

    ChooseMenuItem(2, 6);
    ASSERT_TRUE(WaitForWindow(QStringLiteral("Page backgrounds"), 10000));
    QThread::msleep(500);
    EXPECT_GT(differing(before, Screenshot()), static_cast<int>(covered.size()) / 2) << "the dialog is not over the view";

    // Ok with nothing chosen: the dialog goes and the page stays as it was.
    Click(left + 600, top + 250 + Pick(50, 40) / 2);
    EXPECT_FALSE(WaitForWindow(QStringLiteral("Page backgrounds"), 500));
    int leftOver = static_cast<int>(covered.size());
    timer.restart();
    while (timer.elapsed() < 10000 && leftOver > 0)
    {
        leftOver = differing(before, Screenshot());
        QThread::msleep(300);
    }
    EXPECT_EQ(leftOver, 0) << "the dialog's picture is still where it was";
}
