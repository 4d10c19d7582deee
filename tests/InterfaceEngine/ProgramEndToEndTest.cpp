// The whole program: started on the test command's X display, it offers the
// sample, which is accepted, and draws the sample's first page in its view.
// A screenshot of the screen shows the page's elements in their fill colours
// where the editor puts them (first page, zoom 1, panned to its top left).
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "ElementEngine/Element.h"
#include "InterfaceEngine/Panel/ListSelectorGeometry.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "RenderEngine/RenderEngine.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kColourTolerance = 12;

// An element's box on the screen with the colours its fill runs between.
struct ExpectedElement
{
    int left, top, right, bottom; // screen pixels, right and bottom exclusive
    QColor first, second;
};

bool inRange(int value, int a, int b)
{
    return value >= std::min(a, b) - kColourTolerance && value <= std::max(a, b) + kColourTolerance;
}

bool isFillColour(const QColor& pixel, const ExpectedElement& element)
{
    return inRange(pixel.red(), element.first.red(), element.second.red()) &&
           inRange(pixel.green(), element.first.green(), element.second.green()) &&
           inRange(pixel.blue(), element.first.blue(), element.second.blue());
}

bool isColour(const QColor& pixel, const QColor& expected)
{
    return std::abs(pixel.red() - expected.red()) <= kColourTolerance &&
           std::abs(pixel.green() - expected.green()) <= kColourTolerance &&
           std::abs(pixel.blue() - expected.blue()) <= kColourTolerance;
}

QColor toQColor(const TalvermindColor& color)
{
    return QColor(color.R, color.G, color.B);
}

// What the editor shows of the sample's first page: every element with a
// plain fill, placed as the view places it.
struct ExpectedFrame
{
    std::vector<ExpectedElement> elements;
    int viewLeft = 0, viewTop = 0, viewRight = 0, viewBottom = 0;
    QColor background;
};

ExpectedFrame expectedFrame(Book& book)
{
    ExpectedFrame frame;
    const double viewHeight = PrimaryWindow::GetRenderHeight();
    frame.viewTop = PrimaryWindow::GetTitlebarHeight() + PrimaryWindow::GetToolbarHeight() +
                    PrimaryWindow::GetRenderVerticalMargin();
    frame.viewBottom = frame.viewTop + PrimaryWindow::GetRenderHeightPixels();
    frame.viewRight = PrimaryWindow::GetWidth();

    Page* page = book.GetPages().front().get();
    const TalvermindColor* background = page->GetEditorAnd2dBackgroundColor();
    frame.background = background ? toQColor(*background) : toQColor(*RenderEngine::CreateDefaultBackgroundColor());

    // Zoom 1, the content's top-left corner 20 units inside the view's.
    double left = std::numeric_limits<double>::infinity();
    double top = -std::numeric_limits<double>::infinity();
    for (const auto& element : page->PageElements)
    {
        left = std::min(left, element->GetX());
        top = std::max(top, element->GetY() + element->GetHeight());
    }
    const double originX = left - 20.0;
    const double originY = top + 20.0 - viewHeight;

    for (const auto& element : page->PageElements)
    {
        const PageElementFormat* format = element->GetFormat();
        const TalvermindBrush* brush = format ? format->Background.get() : nullptr;
        if (!brush || !brush->FirstColor || brush->TheGradientStyle == GradientStyle::EMPTY ||
            element->GetHasImage() || (element->TheElement && element->TheElement->RequiresData))
            continue;
        ExpectedElement expected;
        expected.left = static_cast<int>(element->GetX() - originX);
        expected.right = static_cast<int>(element->GetX() + element->GetWidth() - originX);
        expected.top = frame.viewTop + static_cast<int>(viewHeight - (element->GetY() + element->GetHeight() - originY));
        expected.bottom = frame.viewTop + static_cast<int>(viewHeight - (element->GetY() - originY));
        expected.first = toQColor(*brush->FirstColor);
        expected.second = brush->SecondColor ? toQColor(*brush->SecondColor) : expected.first;
        // Only elements wholly inside the view are checked.
        if (expected.left >= 0 && expected.right <= frame.viewRight && expected.top >= frame.viewTop &&
            expected.bottom <= frame.viewBottom && expected.right - expected.left >= 10 &&
            expected.bottom - expected.top >= 10)
            frame.elements.push_back(expected);
    }
    return frame;
}

struct Verdict
{
    bool drawn = false;
    int elementsShown = 0;
    bool backgroundShown = false;
    std::string detail;
};

// Most elements show their fill in the middle of their box, and the view's
// empty parts show the page background.
Verdict judge(const QImage& screen, const ExpectedFrame& frame)
{
    Verdict verdict;
    if (screen.isNull() || screen.width() < frame.viewRight || screen.height() < frame.viewBottom)
    {
        verdict.detail = "no usable screenshot";
        return verdict;
    }
    int elementsShown = 0;
    std::string perElement;
    for (const ExpectedElement& element : frame.elements)
    {
        int matching = 0, sampled = 0;
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
            {
                const double fx = 0.3 + 0.1 * i;
                const double fy = 0.3 + 0.1 * j;
                const int x = element.left + static_cast<int>(fx * (element.right - element.left));
                const int y = element.top + static_cast<int>(fy * (element.bottom - element.top));
                const QColor pixel = screen.pixelColor(x, y);
                ++sampled;
                // Another element may lie on top (nested elements).
                const bool ofAnElement = std::any_of(frame.elements.begin(), frame.elements.end(), [&](const auto& e) {
                    return x >= e.left && x < e.right && y >= e.top && y < e.bottom && isFillColour(pixel, e);
                });
                if (ofAnElement && !isColour(pixel, frame.background))
                    ++matching;
            }
        if (matching * 4 >= sampled)
            ++elementsShown;
        perElement += " [" + std::to_string(element.left) + "," + std::to_string(element.top) + " " +
                      std::to_string(element.right) + "," + std::to_string(element.bottom) + ": " +
                      std::to_string(matching) + "/" + std::to_string(sampled) + "]";
    }

    int empty = 0, background = 0;
    for (int x = frame.viewRight / 40; x < frame.viewRight; x += frame.viewRight / 20)
        for (int y = frame.viewTop + 5; y < frame.viewBottom; y += (frame.viewBottom - frame.viewTop) / 15)
        {
            const bool nearElement = std::any_of(frame.elements.begin(), frame.elements.end(), [&](const auto& e) {
                return x >= e.left - 60 && x < e.right + 60 && y >= e.top - 60 && y < e.bottom + 60;
            });
            if (nearElement)
                continue;
            ++empty;
            if (isColour(screen.pixelColor(x, y), frame.background))
                ++background;
        }
    verdict.elementsShown = elementsShown;
    verdict.backgroundShown = background * 10 >= empty * 7;
    verdict.drawn = !frame.elements.empty() && elementsShown * 10 >= static_cast<int>(frame.elements.size()) * 7 &&
                    verdict.backgroundShown;
    verdict.detail = std::to_string(elementsShown) + " of " + std::to_string(frame.elements.size()) +
                     " elements shown, " + std::to_string(background) + " of " + std::to_string(empty) +
                     " empty points show the background;" + perElement;
    return verdict;
}

QImage takeScreenshot(const QString& importProgram, const QString& file)
{
    QProcess import;
    import.start(importProgram, {QStringLiteral("-window"), QStringLiteral("root"), file});
    if (!import.waitForFinished(20000) || import.exitCode() != 0)
        return {};
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

std::unique_ptr<Book> readSample()
{
    std::unique_ptr<Book> sample;
    BookFile::SetBookInstaller([&sample](std::unique_ptr<Book> book) { sample = std::move(book); });
    MessageBox::SetAnswerer([](QWidget*, const std::string&, const std::string&, unsigned) {
        return static_cast<int>(MessageBox::ID_OK);
    });
    BookFile::OpenSample();
    MessageBox::SetAnswerer({});
    BookFile::SetBookInstaller({});
    return sample;
}

// Finds the program, the screenshot tool and the sample, and starts the
// program with its settings in a folder of the test's own.
class ProgramEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs the X display of the test command";
        program_ = QCoreApplication::applicationDirPath() + QStringLiteral("/talvermind-zavu");
        if (!QFileInfo::exists(program_))
            GTEST_SKIP() << "the program is not built next to the tests";
        importProgram_ = QStandardPaths::findExecutable(QStringLiteral("import"));
        if (importProgram_.isEmpty())
            GTEST_SKIP() << "ImageMagick's import is not installed";
        // Sizes in documents are points: read the sample at the program's DPI.
        PrimaryWindow::SetPixelScale();
        PrimaryWindow::SetLayoutMetrics();
        std::unique_ptr<Book> sample = readSample();
        if (!sample || sample->GetPages().empty())
            GTEST_SKIP() << "the sample book is not built into the program yet";
        Frame = expectedFrame(*sample);
        ASSERT_TRUE(home_.isValid());
    }

    void TearDown() override { Stop(); }

    // Starts the program; answers: its message-box answers by caption.
    void Start(const QString& answers)
    {
        Stop();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("TALVERMIND_ZAVU_TEST_ANSWERS"), answers);
        Editor = std::make_unique<QProcess>();
        Editor->setProcessEnvironment(environment);
        Editor->setProcessChannelMode(QProcess::MergedChannels);
        Editor->start(program_, {});
        ASSERT_TRUE(Editor->waitForStarted(10000));
    }

    void Stop()
    {
        if (!Editor)
            return;
        Editor->terminate();
        if (!Editor->waitForFinished(5000))
        {
            Editor->kill();
            Editor->waitForFinished(5000);
        }
        Editor.reset();
    }

    bool IsRunning() const { return Editor && Editor->state() == QProcess::Running; }

    QImage Screenshot() { return takeScreenshot(importProgram_, home_.path() + QStringLiteral("/screen.png")); }

    QString SettingsFile() const
    {
        return home_.path() + QStringLiteral("/config/Talvermind Zavu/Talvermind Zavu.conf");
    }

    ExpectedFrame Frame;
    std::unique_ptr<QProcess> Editor;

private:
    QString program_;
    QString importProgram_;
    QTemporaryDir home_;
};
}

TEST_F(ProgramEndToEndTest, TheAcceptedSampleIsDrawnInTheEditorView)
{
    ASSERT_FALSE(Frame.elements.empty()) << "the sample's first page has no plainly filled element in view";
    Start(QStringLiteral("Sample Talvermind book=yes;Very important warning=ok;Error=ok"));
    Verdict verdict;
    QImage screen;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 40000)
    {
        QThread::msleep(500);
        ASSERT_TRUE(IsRunning()) << Editor->readAll().toStdString();
        screen = Screenshot();
        verdict = judge(screen, Frame);
        if (verdict.drawn)
            break;
    }
    // Kept beside the tests for a look.
    if (!screen.isNull())
        screen.save(QCoreApplication::applicationDirPath() + QStringLiteral("/end-to-end-screen.png"));
    EXPECT_TRUE(verdict.drawn) << verdict.detail;
}

TEST_F(ProgramEndToEndTest, DecliningTheSampleIsRememberedForTheNextStart)
{
    // First start: the sample is declined, which is stored at once.
    Start(QStringLiteral("Sample Talvermind book=no;In File menu=ok;Very important warning=ok"));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000 && !QFileInfo::exists(SettingsFile()))
        QThread::msleep(200);
    EXPECT_TRUE(IsRunning());
    Stop();
    QFile file(SettingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("no-sample-ask=1"));
    file.close();

    // Second start: a sample question would now be answered Yes, so the
    // sample would be drawn; it is not asked, and the empty page shows.
    Start(QStringLiteral("Sample Talvermind book=yes;Very important warning=ok;Error=ok"));
    Verdict verdict;
    timer.restart();
    // Until the empty first page is on screen, then a little longer.
    while (timer.elapsed() < 30000 && !verdict.backgroundShown)
    {
        QThread::msleep(500);
        verdict = judge(Screenshot(), Frame);
    }
    QThread::msleep(1500);
    verdict = judge(Screenshot(), Frame);
    EXPECT_TRUE(IsRunning());
    EXPECT_TRUE(verdict.backgroundShown) << verdict.detail;
    EXPECT_EQ(verdict.elementsShown, 0) << verdict.detail;
}

namespace
{
bool runXdotool(const QStringList& arguments)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        return false;
    QProcess process;
    process.start(xdotool, arguments);
    return process.waitForFinished(10000) && process.exitCode() == 0;
}
} // namespace

TEST_F(ProgramEndToEndTest, APaletteTileDraggedOntoThePageAddsAnElementWhereDropped)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    Start(QStringLiteral("Sample Talvermind book=no;In File menu=ok;Very important warning=ok;SHIFT key=no"));
    // Until the empty first page is on screen.
    Verdict verdict;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000 && !verdict.backgroundShown)
    {
        QThread::msleep(500);
        verdict = judge(Screenshot(), Frame);
    }
    ASSERT_TRUE(verdict.backgroundShown) << verdict.detail;
    QThread::msleep(1000);

    // The palette's first tile (the Elements panel is up at start) and a drop
    // point on empty canvas.
    const ListSelectorGeometry palette(ListItemType::Small, PrimaryWindow::GetWidgetHeight(), PrimaryWindow::GetWidth(),
                                       PrimaryWindow::GetHeight(), 0, -1);
    const int tileX = palette.SlotX(0) + palette.TileWidth / 2;
    const int tileY = palette.SlotY(0) + palette.TileHeight / 2;
    const int dropX = Frame.viewRight * 3 / 4;
    const int dropY = (Frame.viewTop + Frame.viewBottom) / 2;
    const QImage before = Screenshot();
    ASSERT_TRUE(isColour(before.pixelColor(dropX, dropY), Frame.background));

    auto move = [](int x, int y) {
        return runXdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
    };
    ASSERT_TRUE(move(tileX, tileY));
    QThread::msleep(300);
    ASSERT_TRUE(runXdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    QThread::msleep(300);
    for (int step = 1; step <= 10; ++step)
    {
        move(tileX + (dropX - tileX) * step / 10, tileY + (dropY - tileY) * step / 10);
        QThread::msleep(100);
    }
    QThread::msleep(500);
    // The floating button follows the cursor over the view.
    const QImage dragging = Screenshot();
    EXPECT_FALSE(isColour(dragging.pixelColor(dropX, dropY), Frame.background)) << "no floating button at the cursor";
    ASSERT_TRUE(runXdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));

    // The new element covers the drop point; the view elsewhere is unchanged.
    QImage after;
    timer.restart();
    while (timer.elapsed() < 10000)
    {
        QThread::msleep(500);
        after = Screenshot();
        if (!after.isNull() && !isColour(after.pixelColor(dropX, dropY), Frame.background))
            break;
    }
    if (!after.isNull())
        after.save(QCoreApplication::applicationDirPath() + QStringLiteral("/end-to-end-drop.png"));
    ASSERT_FALSE(after.isNull());
    EXPECT_FALSE(isColour(after.pixelColor(dropX, dropY), Frame.background)) << "nothing at the drop point";
    EXPECT_TRUE(isColour(after.pixelColor(dropX + 300, dropY), Frame.background));
    EXPECT_TRUE(isColour(after.pixelColor(Frame.viewRight / 8, dropY), Frame.background));
    EXPECT_TRUE(IsRunning());
}
