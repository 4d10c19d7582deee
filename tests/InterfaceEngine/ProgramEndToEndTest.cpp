// The whole program: started on the test command's X display, it offers the
// sample, which is accepted, and draws the sample's first page in its view.
// A screenshot of the screen shows the page's elements in their fill colours
// where the editor puts them (first page, zoom 1, panned to its top left).
#include <gtest/gtest.h>

#include "tests/InterfaceEngine/EndToEndSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPoint>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "BaseEngine/HyperConnection.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Navigation.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "ElementEngine/Element.h"
#include "InterfaceEngine/Panel/ListSelectorGeometry.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "RenderEngine/RenderEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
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

// Finds the program and the sample, and starts the program with its
// settings in a folder of the test's own.
class ProgramEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string missing = endtoend::Missing({"xdotool"}); !missing.empty())
            GTEST_SKIP() << missing;
        // Sizes in documents are points: read the sample at the program's DPI
        // (the program object has laid the parts out as the program does).
        std::unique_ptr<Book> sample = readSample();
        if (!sample || sample->GetPages().empty())
            GTEST_SKIP() << "the sample book is not built into the program yet";
        Frame = expectedFrame(*sample);
        ASSERT_TRUE(home_.isValid());
    }

    // Starts the program; answers: its message-box answers by caption.
    void Start(const QString& answers)
    {
        ASSERT_TRUE(Editor.Start(endtoend::Program::Environment(home_.path() + QStringLiteral("/config"), answers)));
    }
    // The same, until the program takes input.
    void StartReady(const QString& answers)
    {
        ASSERT_NO_FATAL_FAILURE(Start(answers));
        ASSERT_TRUE(Editor.WaitUntilReady());
    }

    bool IsRunning() const { return Editor.IsRunning(); }

    // Screenshots until one satisfies the condition (or the time is up); the last one.
    QImage ScreenshotWhen(const std::function<bool(const QImage&)>& condition) const
    {
        return Editor.ScreenshotWhen(condition);
    }
    // Once the program takes input: screenshots until the sample's first
    // page is drawn in the view; the last one.
    QImage WhenDrawn() const
    {
        return ScreenshotWhen([this](const QImage& screen) { return judge(screen, Frame).drawn; });
    }
    // Keeps the screen as it is once the program has drawn what it was
    // given, beside the tests under that name, for a look.
    void KeepScreenshot(const char* name) const
    {
        const QImage screen = Editor.SettledScreenshot();
        if (!screen.isNull())
            screen.save(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromLatin1(name));
    }

    // Starts the program on the sample, with Yes to the unsaved-changes
    // question unless other answers are given, until it takes input; the
    // book is written at exit to the file named in return.
    QString StartWritingBookOnExit(const QString& answers = QStringLiteral(
                                       "Sample Talvermind book=yes;Very important warning=ok;Error=ok;"
                                       "Warning - Unsaved changes=yes"))
    {
        const QString bookFile = home_.path() + QStringLiteral("/left.tbx");
        qputenv("TALVERMIND_ZAVU_TEST_BOOK_ON_EXIT", bookFile.toUtf8());
        Start(answers);
        qunsetenv("TALVERMIND_ZAVU_TEST_BOOK_ON_EXIT");
        return bookFile;
    }

    // Clicks the close button, whose unsaved-changes question the start's
    // answers say Yes to, and reads the book the program wrote as it ended.
    BookFile::ReadResult CloseAndReadBook(const QString& bookFile)
    {
        const int th = PrimaryWindow::GetTitlebarHeight();
        Editor.Click(QPoint(PrimaryWindow::GetWidth() - th / 2, th / 2));
        if (!Editor.Ends())
        {
            BookFile::ReadResult result;
            result.Message = "the program kept running after Yes";
            return result;
        }
        return BookFile::ReadFile(bookFile.toStdString());
    }

    QString SettingsFile() const
    {
        return home_.path() + QStringLiteral("/config/Talvermind Zavu/Talvermind Zavu.conf");
    }

    endtoend::Program Editor;
    ExpectedFrame Frame;

private:
    QTemporaryDir home_;
};
}

TEST_F(ProgramEndToEndTest, TheAcceptedSampleIsDrawnInTheEditorView)
{
    ASSERT_FALSE(Frame.elements.empty()) << "the sample's first page has no plainly filled element in view";
    Start(QStringLiteral("Sample Talvermind book=yes;Very important warning=ok;Error=ok"));
    const QImage screen = WhenDrawn();
    ASSERT_TRUE(IsRunning()) << Editor.Output();
    // Kept beside the tests for a look.
    if (!screen.isNull())
        screen.save(QCoreApplication::applicationDirPath() + QStringLiteral("/end-to-end-screen.png"));
    const Verdict verdict = judge(screen, Frame);
    EXPECT_TRUE(verdict.drawn) << verdict.detail;
}

TEST_F(ProgramEndToEndTest, DecliningTheSampleIsRememberedForTheNextStart)
{
    // First start: the sample is declined, which is stored at once.
    Start(QStringLiteral("Sample Talvermind book=no;In File menu=ok;Very important warning=ok"));
    endtoend::WaitFor([this] { return QFileInfo::exists(SettingsFile()) || !IsRunning(); });
    EXPECT_TRUE(IsRunning());
    Editor.Stop();
    QFile file(SettingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("no-sample-ask=1"));
    file.close();

    // Second start: a sample question would now be answered Yes, so the
    // sample would be drawn; it is not asked, and once the program takes
    // input (the start is over) the empty page shows.
    StartReady(QStringLiteral("Sample Talvermind book=yes;Very important warning=ok;Error=ok"));
    ScreenshotWhen([this](const QImage& screen) { return judge(screen, Frame).backgroundShown; });
    const Verdict verdict = judge(Editor.SettledScreenshot(), Frame);
    EXPECT_TRUE(IsRunning());
    EXPECT_TRUE(verdict.backgroundShown) << verdict.detail;
    EXPECT_EQ(verdict.elementsShown, 0) << verdict.detail;
}

TEST_F(ProgramEndToEndTest, F5ShowsThePageFullScreenUntilEsc)
{
    StartReady(QStringLiteral("Sample Talvermind book=yes;Very important warning=ok;Error=ok;Attention=ok"));
    const auto editorDrawn = [this](const QImage& screen) { return judge(screen, Frame).drawn; };
    // The full-screen window: the page on its grey from the very top of the screen.
    const QColor grey(73, 73, 73);
    const auto fullScreen = [&](const QImage& screen) {
        int greyPoints = 0;
        for (int x = 10; x < screen.width(); x += screen.width() / 16)
            greyPoints += isColour(screen.pixelColor(x, 3), grey) ? 1 : 0;
        return greyPoints >= 14 && !judge(screen, Frame).drawn;
    };
    QImage screen = ScreenshotWhen(editorDrawn);
    ASSERT_TRUE(editorDrawn(screen)) << judge(screen, Frame).detail;

    const int middleX = Frame.viewRight / 2;
    const int middleY = (Frame.viewTop + Frame.viewBottom) / 2;
    for (const char* keys : {"F5", "ctrl+F5"})
    {
        SCOPED_TRACE(keys);
        Editor.MoveTo(QPoint(middleX, middleY));
        ASSERT_TRUE(Editor.Key(Editor.Main(), QString::fromLatin1(keys)));
        const std::uint32_t page = Editor.WaitForKeyboardWindow("Talvermind Zavu full screen window");
        ASSERT_NE(page, 0u) << "no full-screen page with the keyboard";
        screen = ScreenshotWhen(fullScreen);
        EXPECT_TRUE(fullScreen(screen));
        if (!screen.isNull() && std::string(keys) == "F5")
            screen.save(QCoreApplication::applicationDirPath() + QStringLiteral("/full-screen-page.png"));

        ASSERT_TRUE(Editor.Key(page, QStringLiteral("Escape")));
        screen = ScreenshotWhen(editorDrawn);
        EXPECT_TRUE(editorDrawn(screen)) << judge(screen, Frame).detail;
        ASSERT_TRUE(IsRunning());
    }
}

namespace
{
// Where an element of the sample's first page is on the screen (the view at
// zoom 1, panned to the content's top left, as the program starts).
struct ScreenBox
{
    int left, top, right, bottom;
    int CentreX() const { return (left + right) / 2; }
    int CentreY() const { return (top + bottom) / 2; }
};

// The page point at the view's bottom-left corner as the program starts on
// the page: zoom 1, panned to the content's top left.
std::pair<double, double> startOrigin(const Page& page)
{
    double left = std::numeric_limits<double>::infinity();
    double top = -std::numeric_limits<double>::infinity();
    for (const auto& e : page.PageElements)
    {
        left = std::min(left, e->GetX());
        top = std::max(top, e->GetY() + e->GetHeight());
    }
    return {left - 20.0, top + 20.0 - PrimaryWindow::GetRenderHeight()};
}

ScreenBox screenBox(const Page& page, const PageElement& element)
{
    const double viewHeight = PrimaryWindow::GetRenderHeight();
    const int viewTop = PrimaryWindow::GetTitlebarHeight() + PrimaryWindow::GetToolbarHeight() +
                        PrimaryWindow::GetRenderVerticalMargin();
    const auto [originX, originY] = startOrigin(page);
    ScreenBox box;
    box.left = static_cast<int>(element.GetX() - originX);
    box.right = static_cast<int>(element.GetX() + element.GetWidth() - originX);
    box.top = viewTop + static_cast<int>(viewHeight - (element.GetY() + element.GetHeight() - originY));
    box.bottom = viewTop + static_cast<int>(viewHeight - (element.GetY() - originY));
    return box;
}

const PageElement* findByText(const Page& page, const std::string& text)
{
    for (const auto& element : page.PageElements)
        if (element->GetText() == text)
            return element.get();
    return nullptr;
}

QPoint centre(const ScreenBox& box)
{
    return QPoint(box.CentreX(), box.CentreY());
}
}

// A user's editing session with real mouse and key events: select and drag
// an element, undo the move, connect it into another with Shift+click,
// select a connection branch and delete it, close with the close button
// answering the unsaved-changes question; the book the program ends with
// shows each.
TEST_F(ProgramEndToEndTest, MouseAndKeysEditTheSample)
{
    std::unique_ptr<Book> sample = readSample();
    const Page& page = *sample->GetPages().front();

    // Two elements in full view not connected to each other, and a third
    // that no movement shows (so it can be deleted).
    auto inMovement = [&](const PageElement* element) {
        return std::any_of(sample->GetNavigations().begin(), sample->GetNavigations().end(),
                           [&](const auto& navigation) {
                               const auto& shown = navigation->GetPageElements();
                               return std::find(shown.begin(), shown.end(), element) != shown.end();
                           });
    };
    std::vector<const PageElement*> candidates;
    for (const auto& element : page.PageElements)
    {
        const ScreenBox box = screenBox(page, *element);
        const bool uniqueText = std::count_if(page.PageElements.begin(), page.PageElements.end(), [&](const auto& e) {
                                    return e->GetText() == element->GetText();
                                }) == 1;
        if (!element->GetText().empty() && uniqueText && box.left >= 0 && box.right <= Frame.viewRight &&
            box.top >= Frame.viewTop && box.bottom <= Frame.viewBottom && !element->TheElement->IsFolder() &&
            element->NestedChildren.empty())
            candidates.push_back(element.get());
    }
    // The first two in view that are not connected to each other.
    const PageElement* first = nullptr;
    const PageElement* second = nullptr;
    for (const PageElement* one : candidates)
        for (const PageElement* other : candidates)
            if (!first && one != other && !one->IsConnectedTo(other))
            {
                first = one;
                second = other;
            }
    std::string seen;
    for (const PageElement* element : candidates)
        seen += " [" + element->GetText() + (inMovement(element) ? " in a movement]" : "]");
    ASSERT_TRUE(first && second) << "no two unconnected elements in view:" << seen;
    const PageElement& moved = *first;
    const PageElement& into = *second;

    // A branch between two elements in view, clicked in the middle of its
    // longest straight stretch (the sample's elements are all in movements,
    // so Delete is shown on a branch).
    const HyperConnectionBranch* deleted = nullptr;
    ScreenBox branchPoint{};
    double longest = 0.0;
    for (const PageElement* target : candidates)
        for (const HyperConnection* connection : target->GetInConnections())
            for (const auto& branch : connection->Branches)
            {
                if (std::find(candidates.begin(), candidates.end(), branch->Source) == candidates.end() ||
                    (branch->Source == &moved && target == &into))
                    continue;
                std::vector<std::pair<double, double>> points{branch->GetSourceConnectionPoint()};
                const std::vector<double>& corners = branch->GetMidPoints();
                for (std::size_t i = 0; i + 1 < corners.size(); i += 2)
                    points.emplace_back(corners[i], corners[i + 1]);
                points.push_back(branch->GetEndPoint());
                for (std::size_t i = 0; i + 1 < points.size(); ++i)
                {
                    const double length = std::hypot(points[i + 1].first - points[i].first,
                                                     points[i + 1].second - points[i].second);
                    if (length > longest)
                    {
                        longest = length;
                        deleted = branch.get();
                        // A zero-sized element at the stretch's middle gives its screen place.
                        PageElement at(target->TheElement, (points[i].first + points[i + 1].first) / 2,
                                       (points[i].second + points[i + 1].second) / 2, 0, 0, nullptr, "", nullptr,
                                       false);
                        branchPoint = screenBox(page, at);
                    }
                }
            }
    ASSERT_NE(deleted, nullptr) << "no branch between elements in view";
    ASSERT_GT(longest, 40.0);
    const std::string deletedSource = deleted->Source->GetText();
    const std::string deletedTarget = deleted->Connection->Target->GetText();
    const ScreenBox a = screenBox(page, moved);
    const ScreenBox b = screenBox(page, into);

    const QString bookFile = StartWritingBookOnExit();
    ASSERT_TRUE(Editor.WaitUntilReady());
    const Verdict verdict = judge(WhenDrawn(), Frame);
    ASSERT_TRUE(IsRunning()) << Editor.Output();
    ASSERT_TRUE(verdict.drawn) << verdict.detail;
    const std::uint32_t main = Editor.Main();

    // Select and drag 120 pixels to the right, then undo the move.
    Editor.Click(centre(a));
    Editor.Drag(centre(a), centre(a) + QPoint(120, 0), 6);
    ASSERT_TRUE(Editor.Key(main, QStringLiteral("ctrl+z")));

    // Select it again and Shift+click the second: a connection into it.
    Editor.Click(centre(a));
    Editor.MoveTo(centre(b));
    ASSERT_TRUE(Editor.PressKey(main, QStringLiteral("shift")));
    Editor.Click(centre(b));
    Editor.ReleaseKey(QStringLiteral("shift"));

    // Click the branch and press Delete.
    Editor.Click(QPoint(branchPoint.left, branchPoint.top));
    ASSERT_TRUE(Editor.Key(main, QStringLiteral("Delete")));
    KeepScreenshot("end-to-end-edited.png");

    // The close button asks (answered Yes) and the program ends.
    BookFile::ReadResult left = CloseAndReadBook(bookFile);
    ASSERT_TRUE(left) << left.Message << " " << left.Detail;
    const Page& after = *left.TheBook->GetPages().front();
    EXPECT_EQ(after.PageElements.size(), page.PageElements.size());
    const PageElement* movedAfter = findByText(after, moved.GetText());
    const PageElement* intoAfter = findByText(after, into.GetText());
    ASSERT_NE(movedAfter, nullptr);
    ASSERT_NE(intoAfter, nullptr);
    // The clicked branch was deleted.
    const PageElement* sourceAfter = findByText(after, deletedSource);
    const PageElement* targetAfter = findByText(after, deletedTarget);
    ASSERT_NE(sourceAfter, nullptr);
    ASSERT_NE(targetAfter, nullptr);
    for (const HyperConnection* connection : targetAfter->GetInConnections())
        for (const auto& branch : connection->Branches)
            EXPECT_NE(branch->Source, sourceAfter) << "the deleted branch is still there";
    // The move was undone.
    EXPECT_NEAR(movedAfter->GetX(), moved.GetX(), 1.0);
    EXPECT_NEAR(movedAfter->GetY(), moved.GetY(), 1.0);
    // The Shift+click connected the first into the second.
    bool connected = false;
    for (const HyperConnection* connection : intoAfter->GetInConnections())
        for (const auto& branch : connection->Branches)
            connected = connected || branch->Source == movedAfter;
    EXPECT_TRUE(connected);
}

TEST_F(ProgramEndToEndTest, APaletteTileDraggedOntoThePageAddsAnElementWhereDropped)
{
    StartReady(QStringLiteral("Sample Talvermind book=no;In File menu=ok;Very important warning=ok;SHIFT key=no"));
    // Until the empty first page is on screen.
    ScreenshotWhen([this](const QImage& screen) { return judge(screen, Frame).backgroundShown; });
    const QImage before = Editor.SettledScreenshot();
    const Verdict verdict = judge(before, Frame);
    ASSERT_TRUE(verdict.backgroundShown) << verdict.detail;

    // The palette's first tile (the Elements panel is up at start) and a drop
    // point on empty canvas.
    const QPoint tile = endtoend::FirstPaletteTile();
    const int dropX = Frame.viewRight * 3 / 4;
    const int dropY = (Frame.viewTop + Frame.viewBottom) / 2;
    ASSERT_TRUE(isColour(before.pixelColor(dropX, dropY), Frame.background));

    Editor.MoveTo(tile);
    Editor.PressButton();
    for (int step = 1; step <= 10; ++step)
        Editor.MoveTo(tile + (QPoint(dropX, dropY) - tile) * step / 10);
    // The floating button follows the cursor over the view.
    const QImage dragging = ScreenshotWhen(
        [&](const QImage& screen) { return !isColour(screen.pixelColor(dropX, dropY), Frame.background); });
    EXPECT_FALSE(isColour(dragging.pixelColor(dropX, dropY), Frame.background)) << "no floating button at the cursor";
    Editor.ReleaseButton();

    // The new element covers the drop point; the view elsewhere is unchanged.
    ScreenshotWhen([&](const QImage& screen) { return !isColour(screen.pixelColor(dropX, dropY), Frame.background); });
    const QImage after = Editor.SettledScreenshot();
    if (!after.isNull())
        after.save(QCoreApplication::applicationDirPath() + QStringLiteral("/end-to-end-drop.png"));
    ASSERT_FALSE(after.isNull());
    EXPECT_FALSE(isColour(after.pixelColor(dropX, dropY), Frame.background)) << "nothing at the drop point";
    EXPECT_TRUE(isColour(after.pixelColor(dropX + 300, dropY), Frame.background));
    EXPECT_TRUE(isColour(after.pixelColor(Frame.viewRight / 8, dropY), Frame.background));
    EXPECT_TRUE(IsRunning());
}

// On the sample's page of folders, zoomed out with the wheel: the "Team"
// folder is dragged over the element that lies in the "Project" folder, so
// that Team holds it once dropped; Ctrl+Z brings Team and its members back
// and leaves that element in Project, where it was. The book the program
// ends with has every element of the page where the sample has it.
TEST_F(ProgramEndToEndTest, UndoOfAFolderDropLeavesTheElementItWasDroppedOn)
{
    std::unique_ptr<Book> sample = readSample();
    int pageIndex = -1;
    for (std::size_t i = 0; i < sample->GetPages().size(); ++i)
        if (sample->GetPages()[i]->GetName() == "Nested")
            pageIndex = static_cast<int>(i);
    ASSERT_GE(pageIndex, 0) << "the sample has no page of folders";
    const Page& nested = *sample->GetPages()[static_cast<std::size_t>(pageIndex)];
    const PageElement* project = findByText(nested, "Project");
    const PageElement* team = findByText(nested, "Team");
    ASSERT_TRUE(project && team);
    const PageElement* note = nullptr;
    for (const PageElement* child : project->NestedChildren)
        if (!child->TheElement->IsFolder())
            note = child;
    ASSERT_NE(note, nullptr) << "nothing but folders lies in Project";
    ASSERT_FALSE(team->NestedChildren.empty());

    // Where the view shows a page point: the program starts at zoom 1 panned
    // to the first page's top left; a page switch keeps the view, and each
    // wheel step down zooms out by 0.1 about the view's middle.
    const double viewWidth = PrimaryWindow::GetWidth();
    const double viewHeight = PrimaryWindow::GetRenderHeight();
    double zoom = 1.0;
    auto [originX, originY] = startOrigin(*sample->GetPages().front());
    constexpr int kWheelSteps = 6;
    for (int step = 0; step < kWheelSteps; ++step)
    {
        const double zoomed = std::max(zoom - 0.1, 0.2);
        originX -= viewWidth / (2.0 * zoomed) - viewWidth / (2.0 * zoom);
        originY -= viewHeight / (2.0 * zoomed) - viewHeight / (2.0 * zoom);
        zoom = zoomed;
    }
    const auto onScreen = [&](double pageX, double pageY) {
        return QPoint(static_cast<int>((pageX - originX) * zoom),
                      Frame.viewTop + static_cast<int>(viewHeight - (pageY - originY) * zoom));
    };
    const auto inView = [&](const QPoint& point) {
        return point.x() > 0 && point.x() < Frame.viewRight && point.y() > Frame.viewTop &&
               point.y() < Frame.viewBottom;
    };
    // Team is taken by the empty left part of its body and dropped with its
    // bottom-left corner just below and left of the element's.
    const double pressX = team->GetX() + 0.08 * team->GetWidth();
    const double pressY = team->GetY() + 0.86 * team->GetHeight();
    const double moveX = note->GetX() - 10.0 - team->GetX();
    const double moveY = note->GetY() - 10.0 - team->GetY();
    const QPoint press = onScreen(pressX, pressY);
    const QPoint drop = onScreen(pressX + moveX, pressY + moveY);
    const QPoint teamMiddle = onScreen(team->GetX() + 0.08 * team->GetWidth(), team->GetY() + 0.5 * team->GetHeight());
    ASSERT_TRUE(inView(press) && inView(drop) && inView(teamMiddle));

    const QString bookFile = StartWritingBookOnExit();
    ASSERT_TRUE(Editor.WaitUntilReady());
    QImage screen = WhenDrawn();
    ASSERT_TRUE(judge(screen, Frame).drawn) << judge(screen, Frame).detail;

    // The Pages panel (the third selector at the bottom left) and its tile of the page.
    const int height = PrimaryWindow::GetHeight();
    Editor.Click(QPoint(115, height - 26));
    const ListSelectorGeometry pages(ListItemType::Narrow, PrimaryWindow::GetWidgetHeight(), PrimaryWindow::GetWidth(),
                                     height, 14, -1);
    Editor.Click(QPoint(pages.SlotX(pageIndex) + pages.TileWidth / 2, pages.SlotY(pageIndex) + pages.TileHeight / 2));
    const QPoint middle(Frame.viewRight / 2, (Frame.viewTop + Frame.viewBottom) / 2);
    Editor.MoveTo(middle);
    for (int step = 0; step < kWheelSteps; ++step)
        Editor.Click(middle, 5);
    const QImage before = Editor.SettledScreenshot();
    ASSERT_FALSE(before.isNull());
    const QColor teamColour = before.pixelColor(teamMiddle);

    Editor.Drag(press, drop);
    const QImage dropped =
        ScreenshotWhen([&](const QImage& shot) { return !isColour(shot.pixelColor(teamMiddle), teamColour); });
    ASSERT_FALSE(dropped.isNull());
    EXPECT_FALSE(isColour(dropped.pixelColor(teamMiddle), teamColour)) << "Team was not dragged away";

    ASSERT_TRUE(Editor.Key(Editor.Main(), QStringLiteral("ctrl+z")));
    const QImage undone =
        ScreenshotWhen([&](const QImage& shot) { return isColour(shot.pixelColor(teamMiddle), teamColour); });
    if (!undone.isNull())
        undone.save(QCoreApplication::applicationDirPath() + QStringLiteral("/end-to-end-folder-undo.png"));
    EXPECT_TRUE(isColour(undone.pixelColor(teamMiddle), teamColour)) << "Team is not back";

    BookFile::ReadResult written = CloseAndReadBook(bookFile);
    ASSERT_TRUE(written) << written.Message << " " << written.Detail;
    const Page& after = *written.TheBook->GetPages()[static_cast<std::size_t>(pageIndex)];
    ASSERT_EQ(after.PageElements.size(), nested.PageElements.size());
    for (const auto& element : nested.PageElements)
    {
        SCOPED_TRACE(element->GetText());
        const PageElement* same = findByText(after, element->GetText());
        ASSERT_NE(same, nullptr);
        EXPECT_NEAR(same->GetX(), element->GetX(), 0.01);
        EXPECT_NEAR(same->GetY(), element->GetY(), 0.01);
    }
    const PageElement* noteAfter = findByText(after, note->GetText());
    ASSERT_NE(noteAfter, nullptr);
    ASSERT_NE(noteAfter->NestedParent, nullptr);
    EXPECT_EQ(noteAfter->NestedParent->GetText(), "Project");
}

// The add-and-connect tool moves the selection between two elements by
// clicks and Shift+clicks; the General panel shows the selected element's
// text each time, so that what is typed into it goes to that element, and
// the other element keeps its text.
TEST_F(ProgramEndToEndTest, TypingAfterTheAddAndConnectToolMovedTheSelectionChangesTheSelectedElement)
{
    std::unique_ptr<Book> sample = readSample();
    const Page& page = *sample->GetPages().front();
    const PageElement* sunny = findByText(page, "Is it sunny?");
    const PageElement* tired = findByText(page, "Tired?");
    ASSERT_TRUE(sunny && tired) << "the sample's first page has changed";
    const ScreenBox a = screenBox(page, *sunny);
    const ScreenBox b = screenBox(page, *tired);

    const QString bookFile = StartWritingBookOnExit(QStringLiteral(
        "Sample Talvermind book=yes;Very important warning=ok;Error=ok;SHIFT key=no;Warning - Unsaved changes=yes"));
    ASSERT_TRUE(Editor.WaitUntilReady());
    const QImage drawn = WhenDrawn();
    ASSERT_TRUE(judge(drawn, Frame).drawn) << judge(drawn, Frame).detail;
    const std::uint32_t main = Editor.Main();

    auto shiftClick = [&](const ScreenBox& box) {
        Editor.MoveTo(centre(box));
        ASSERT_TRUE(Editor.PressKey(main, QStringLiteral("shift")));
        Editor.Click(centre(box));
        Editor.ReleaseKey(QStringLiteral("shift"));
    };
    Editor.MoveTo(QPoint(Frame.viewRight - 40, Frame.viewTop + 40));
    ASSERT_TRUE(Editor.Key(main, QStringLiteral("ctrl+2")));
    Editor.Click(centre(a));
    ASSERT_NO_FATAL_FAILURE(shiftClick(b));
    Editor.Click(centre(a));
    ASSERT_NO_FATAL_FAILURE(shiftClick(b));
    KeepScreenshot("end-to-end-panel-text.png");

    // Into the General panel's text box, right of its first line's text, and
    // "!" typed at the end.
    const double wh = PrimaryWindow::GetWidgetHeight();
    const int boxLeft = static_cast<int>(1.32 * wh);
    const int boxWidth = static_cast<int>(1.92 * wh);
    const int boxTop = PrimaryWindow::GetHeight() - static_cast<int>(0.21 * wh) - static_cast<int>(0.58 * wh);
    Editor.Click(QPoint(boxLeft + boxWidth * 9 / 10, boxTop + static_cast<int>(0.12 * wh)));
    ASSERT_TRUE(Editor.Key(main, QStringLiteral("End")));
    ASSERT_TRUE(Editor.Type(main, QStringLiteral("!")));

    BookFile::ReadResult left = CloseAndReadBook(bookFile);
    ASSERT_TRUE(left) << left.Message << " " << left.Detail;
    const Page& after = *left.TheBook->GetPages().front();
    EXPECT_NE(findByText(after, "Tired?!"), nullptr) << "the text went elsewhere";
    EXPECT_NE(findByText(after, "Is it sunny?"), nullptr);
    EXPECT_EQ(findByText(after, "Is it sunny?!"), nullptr);
    EXPECT_EQ(after.PageElements.size(), page.PageElements.size());
}

namespace
{
// Pixels of the box (grown by the hover mark's width) that differ by more
// than the colour tolerance.
int changedPixels(const QImage& a, const QImage& b, const ExpectedElement& box)
{
    int changed = 0;
    for (int y = box.top - 4; y < box.bottom + 4; ++y)
        for (int x = box.left - 4; x < box.right + 4; ++x)
            changed += isColour(a.pixelColor(x, y), b.pixelColor(x, y)) ? 0 : 1;
    return changed;
}
} // namespace

// The editor with the sample open and the mouse still presents no frames
// (the main loop waits for events); a move over an element draws its hover
// mark at once, and a move away takes it off again.
TEST_F(ProgramEndToEndTest, AStillEditorDrawsNothingUntilTheMouseMovesOverAnElement)
{
    ASSERT_FALSE(Frame.elements.empty()) << "the sample's first page has no plainly filled element in view";
    QTemporaryDir output;
    ASSERT_TRUE(output.isValid());
    const endtoend::FrameLog log(output.path() + QStringLiteral("/frames.log"));
    StartReady(QStringLiteral("Sample Talvermind book=yes;Very important warning=ok;Error=ok"));
    const auto editorDrawn = [this](const QImage& screen) { return judge(screen, Frame).drawn; };
    QImage screen = ScreenshotWhen(editorDrawn);
    ASSERT_TRUE(editorDrawn(screen)) << judge(screen, Frame).detail;

    // The mouse on empty canvas at the view's right, then still: once the
    // program has handled the move, the frames stop.
    const QPoint empty(Frame.viewRight - 40, (Frame.viewTop + Frame.viewBottom) / 2);
    ASSERT_TRUE(isColour(screen.pixelColor(empty), Frame.background));
    Editor.MoveTo(empty);
    ASSERT_TRUE(Editor.Sync());
    EXPECT_TRUE(log.WaitUntilStill(2000)) << "frames presented while nothing changed";
    const int settled = log.Frames();
    EXPECT_GT(settled, 0) << "no frame log";
    const QImage still = Editor.SettledScreenshot();

    // Over an element: its hover mark.
    const ExpectedElement& element = Frame.elements.front();
    Editor.MoveTo(QPoint((element.left + element.right) / 2, (element.top + element.bottom) / 2));
    const QImage hovered =
        ScreenshotWhen([&](const QImage& shot) { return changedPixels(still, shot, element) > 20; });
    EXPECT_GT(changedPixels(still, hovered, element), 20) << "no hover mark";
    EXPECT_GT(log.Frames(), settled);

    // Away again: the element as it was.
    Editor.MoveTo(empty);
    const QImage left = ScreenshotWhen([&](const QImage& shot) { return changedPixels(still, shot, element) == 0; });
    EXPECT_EQ(changedPixels(still, left, element), 0) << "the hover mark stayed";
}

// The sample question at start, not answered in advance: Ctrl+4 and F2
// pressed again and again from the start until the question shows (so also
// as the main window appears, before the box is up), then, while it asks,
// the same keys over the view and clicks on the toolbar's Add tool and play
// buttons and on the canvas: none of them acts. Yes, typed into the box,
// opens the sample with no "Animation settings" window over it; the tool is
// still the default one (a click on empty canvas adds nothing), and the book
// the program ends with is the sample as it is.
TEST_F(ProgramEndToEndTest, NoKeyOrClickActsBeforeTheSampleQuestionIsAnswered)
{
    std::unique_ptr<Book> sample = readSample();
    const std::string question = "Sample Talvermind book";
    const std::string settings = "Animation settings";
    const QPoint view((Frame.viewLeft + Frame.viewRight) / 2, (Frame.viewTop + Frame.viewBottom) / 2);
    const QPoint emptyCanvas(Frame.viewRight - 40, view.y());
    const QStringList keys{QStringLiteral("ctrl+4"), QStringLiteral("F2")};

    // The pointer over the view gives it the keys where no window manager does.
    Editor.MoveTo(view);
    const QString bookFile = StartWritingBookOnExit(
        QStringLiteral("Very important warning=ok;Error=ok;SHIFT key=no;Warning - Unsaved changes=yes"));
    int pressedOverMainWindow = 0;
    std::uint32_t box = 0;
    endtoend::WaitFor([&] {
        if ((box = Editor.WaitForWindow(question, 0)) != 0 || !IsRunning())
            return true;
        const std::uint32_t main = Editor.WaitForWindow(endtoend::kMainTitle, 0);
        if (main != 0 && Editor.KeysIfTaken(main, keys))
            ++pressedOverMainWindow;
        return false;
    });
    ASSERT_NE(box, 0u) << "no sample question; " << Editor.Describe();
    EXPECT_GT(pressedOverMainWindow, 0) << "the main window showed together with the question";
    ASSERT_TRUE(Editor.WaitForMainWindow());

    // While the question asks: the keys over the view, the main window given
    // the keyboard (as a window manager that lets it follow the pointer
    // does; the program gives it to the box at a click), then the clicks.
    Editor.MoveTo(view);
    Editor.Focus(Editor.Main());
    ASSERT_TRUE(Editor.Keys(Editor.Main(), {QStringLiteral("F2"), QStringLiteral("ctrl+4")}));
    Editor.Click(endtoend::ToolbarButton(7, 1));  // the Add tool
    Editor.Click(endtoend::ToolbarButton(11, 3)); // play in 2D
    Editor.Click(emptyCanvas);
    ASSERT_TRUE(Editor.Sync());
    EXPECT_FALSE(Editor.IsShown(settings)) << "the animation settings opened under the question";
    ASSERT_TRUE(Editor.IsShown(question)) << "the question went without an answer";

    // Yes, typed into the box, once it has the keyboard again.
    Editor.Focus(box);
    ASSERT_TRUE(Editor.Key(box, QStringLiteral("y")));
    ASSERT_TRUE(Editor.WaitUntilGone(question)) << "Yes did not answer the question";
    // Once the start is over (the program takes input), the sample and nothing over it.
    ASSERT_TRUE(Editor.WaitUntilReady());
    const QImage screen = WhenDrawn();
    if (!screen.isNull())
        screen.save(QCoreApplication::applicationDirPath() + QStringLiteral("/end-to-end-start-keys.png"));
    EXPECT_TRUE(judge(screen, Frame).drawn) << judge(screen, Frame).detail;
    ASSERT_TRUE(Editor.Sync());
    EXPECT_FALSE(Editor.IsShown(settings)) << "the animation settings opened over the sample";

    Editor.Click(emptyCanvas);
    BookFile::ReadResult left = CloseAndReadBook(bookFile);
    ASSERT_TRUE(left) << left.Message << " " << left.Detail;
    ASSERT_EQ(left.TheBook->GetPages().size(), sample->GetPages().size());
    for (std::size_t i = 0; i < sample->GetPages().size(); ++i)
    {
        SCOPED_TRACE(sample->GetPages()[i]->GetName());
        EXPECT_EQ(left.TheBook->GetPages()[i]->GetName(), sample->GetPages()[i]->GetName());
        EXPECT_EQ(left.TheBook->GetPages()[i]->PageElements.size(), sample->GetPages()[i]->PageElements.size());
    }
    EXPECT_EQ(left.TheBook->GetNavigations().size(), sample->GetNavigations().size());
}
