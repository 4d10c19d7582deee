// The video generation window with a real presentation, hidden render window
// and writer on a small one-element book: a finished file, Stop, and set-up
// failures that are reported while the editor keeps running.
#include <gtest/gtest.h>

#include "support/FileSizeLimit.h"
#include "support/GlTestContext.h"
#include "support/VideoChecksums.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/ModelTestShapes.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/Presentation.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/OutputWindows/WaitWindow.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/ButtonInfo.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "RenderEngine/RenderEngine.h"
#include "RenderEngine/Vr360Resampler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QExposeEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
class WaitWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_GL_CONTEXT(context, 16, 16);
        editor_ = std::move(context);
        PrimaryWindow::SetDpiForTesting(192.0);
        page_ = modeltest::AddPage(book_, "Only");
        modeltest::AddElement(*page_, modeltest::Square(), 0, 0, 100, 100, "One");
        MessageBox::SetAnswerer([this](QWidget*, const std::string& text, const std::string& caption, unsigned) {
            messages_.push_back(caption + ": " + text);
            return static_cast<int>(MessageBox::ID_OK);
        });
    }
    void TearDown() override
    {
        MessageBox::SetAnswerer(nullptr);
        flush();
        PrimaryWindow::SetDpiForTesting(192.0);
    }

    // One step and one second of stop: 60 frames or so.
    std::unique_ptr<Presentation> build(bool vr = false)
    {
        auto presentation = Presentation::BuildPresentation(&book_, {page_}, vr, true, 0, 0, 0, 1);
        if (vr)
            presentation->SetVr();
        else
            presentation->SetVideo();
        return presentation;
    }

    // A generation long enough that the test ends it with Stop; null when
    // it did not start.
    WaitWindow* startLongGeneration(const std::string& path)
    {
        auto* wait = new WaitWindow();
        wait->SetSizes(64, 48, 64, 48, 64, 48);
        auto presentation = Presentation::BuildPresentation(&book_, {page_}, false, true, 0, 0, 0, 30);
        presentation->SetVideo();
        return wait->Show("Generating video file, please wait...", std::move(presentation), path, "", false) ? wait
                                                                                                            : nullptr;
    }

    static void flush()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Runs the event loop until the window is gone.
    static void waitForTheEnd(int milliseconds = 60000)
    {
        QElapsedTimer timer;
        timer.start();
        while (WaitWindow::GetCurrent() && timer.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        flush();
    }

    std::unique_ptr<OpenGlContext> editor_;
    Book book_;
    Page* page_ = nullptr;
    std::vector<std::string> messages_;
    QTemporaryDir dir_;
};

std::size_t fileSize(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    return file ? static_cast<std::size_t>(file.tellg()) : 0;
}

// Notes whether the editor renders the video while the window's frame loop
// runs.
class VideoRenderingWatcher : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer || event->type() >= QEvent::User)
            SawVideoRendering = SawVideoRendering || InteractionEngine::GetIsVideoRendering();
        return false;
    }
    bool SawVideoRendering = false;
};

TEST_F(WaitWindowTest, GeneratesTheWholeFileAndSaysSo)
{
    const std::string path = dir_.filePath("a.webm").toStdString();
    auto* wait = new WaitWindow();
    wait->SetSizes(64, 48, 64, 48, 64, 48);
    VideoRenderingWatcher watcher;
    ASSERT_TRUE(wait->Show("Generating video file, please wait...", build(), path, "Hello", false));
    wait->GetHwnd()->installEventFilter(&watcher);
    waitForTheEnd();
    EXPECT_TRUE(watcher.SawVideoRendering);
    EXPECT_EQ(WaitWindow::GetCurrent(), nullptr);
    EXPECT_EQ(messages_, std::vector<std::string>{"Attention: Video generated successfully"});
    EXPECT_FALSE(InteractionEngine::GetIsVideoRendering());
    EXPECT_EQ(OpenGlContext::Current(), editor_.get());
    EXPECT_GT(fileSize(path), 0u);
}

// VR faces that see nothing are not drawn, frames that nothing changed (the
// stops) are not made again but repeated by the writer, and VR frames are
// handed to the writer without a copy: the file is the same frame for frame
// as when every face of every frame is drawn, in WebM and WMV.
TEST_F(WaitWindowTest, VrFileIsTheSameWhetherFacesAndFramesAreLeftOutOrNot)
{
    for (const bool isWmv : {false, true})
    {
        SCOPED_TRACE(isWmv ? "wmv" : "webm");
        messages_.clear();
        std::string checksums[2];
        for (const bool leftOut : {false, true})
        {
            const std::string path =
                dir_.filePath(QString(leftOut ? "left_out" : "plain") + (isWmv ? ".wmv" : ".webm")).toStdString();
            RenderEngine::SetCubeFaceCulling(leftOut);
            RenderEngine::SetVrFrameKeys(leftOut);
            auto* wait = new WaitWindow();
            wait->SetSizes(128, 96, 128, 48, 64, 48);
            auto presentation = build(true);
            if (isWmv)
                presentation->SetWmv();
            const bool shown = wait->Show("Generating video file, please wait...", std::move(presentation), path, "",
                                          isWmv);
            if (shown)
                waitForTheEnd();
            RenderEngine::SetCubeFaceCulling(true);
            RenderEngine::SetVrFrameKeys(true);
            ASSERT_TRUE(shown);
            checksums[leftOut ? 1 : 0] = FrameChecksums(path).toStdString();
        }
        EXPECT_EQ(messages_, std::vector<std::string>(2, "Attention: 360 VR video generated successfully"));
        EXPECT_GT(std::count(checksums[0].begin(), checksums[0].end(), '\n'), 30);
        EXPECT_EQ(checksums[1], checksums[0]);
    }
}

// A VR 360 file lasts as long as its animation: as many frames as the
// ordinary video of the same 3D animation, one per 16,666 microseconds, with
// the time of every phase change carried into the next frame. Frames made
// whole and frames repeated alike.
TEST_F(WaitWindowTest, VrFileHasAsManyFramesAsItsAnimation)
{
    // A chain of three: the 3D camera turns from each element to the next.
    PageElement* previous = page_->PageElements.front().get();
    for (const double x : {300.0, 600.0})
    {
        PageElement* next = modeltest::AddElement(*page_, modeltest::Square(), x, 0, 100, 100, "Next");
        next->AddConnectionFrom({previous}, true);
        previous = next;
    }
    const auto generate = [&](const std::string& name, bool vr) {
        auto presentation = Presentation::BuildPresentation(&book_, {page_}, true, true, 0, 1, 0, 1);
        const std::int64_t total = presentation->TotalMicroSeconds();
        if (vr)
            presentation->SetVr();
        else
            presentation->SetVideo();
        const std::string path = dir_.filePath(QString::fromStdString(name)).toStdString();
        auto* wait = new WaitWindow();
        if (vr)
            wait->SetSizes(128, 96, 128, 48, 64, 48);
        else
            wait->SetSizes(64, 48, 64, 48, 64, 48);
        const bool shown = wait->Show("Generating video file, please wait...", std::move(presentation), path, "", false);
        if (shown)
            waitForTheEnd();
        const QByteArray checksums = FrameChecksums(path);
        return std::make_pair(total, shown ? checksums.count('\n') : -1);
    };
    const auto [total, plainFrames] = generate("plain.webm", false);
    // Every frame time that starts before the end, and the last camera.
    ASSERT_GT(total, 4 * 1000000);
    EXPECT_EQ(plainFrames, total / 16666 + 2);
    for (const bool repeats : {true, false})
    {
        SCOPED_TRACE(repeats ? "repeated frames" : "every frame made");
        RenderEngine::SetVrFrameKeys(repeats);
        const auto vrFrames = generate(repeats ? "repeats.webm" : "made.webm", true).second;
        RenderEngine::SetVrFrameKeys(true);
        EXPECT_EQ(vrFrames, plainFrames);
    }
}

// What a VR generation made to resample its faces goes with its window.
TEST_F(WaitWindowTest, AVrGenerationKeepsNothingOnceItsWindowHasClosed)
{
    const std::string path = dir_.filePath("kept.webm").toStdString();
    auto* wait = new WaitWindow();
    wait->SetSizes(128, 96, 128, 48, 64, 48);
    ASSERT_TRUE(wait->Show("Generating video file, please wait...", build(true), path, "", false));
    // The set-up follows the window's first paint; the resampling map is
    // made with it.
    std::size_t keptWhileGenerating = 0;
    QElapsedTimer timer;
    timer.start();
    while (WaitWindow::GetCurrent() && keptWhileGenerating == 0 && timer.elapsed() < 60000)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        keptWhileGenerating = Vr360Resampler::KeptBytes();
    }
    EXPECT_GT(keptWhileGenerating, 0u);
    waitForTheEnd();
    ASSERT_EQ(WaitWindow::GetCurrent(), nullptr);
    EXPECT_EQ(messages_, std::vector<std::string>{"Attention: 360 VR video generated successfully"});
    EXPECT_EQ(Vr360Resampler::KeptBytes(), 0u);
}

TEST_F(WaitWindowTest, StopLeavesAShorterFileWithoutAMessage)
{
    const std::string path = dir_.filePath("b.webm").toStdString();
    WaitWindow* wait = startLongGeneration(path);
    ASSERT_NE(wait, nullptr);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000 && wait->GetPercentLabel()->text() == QStringLiteral("0%"))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    EXPECT_NE(wait->GetPercentLabel()->text().toStdString(), "0%");
    ASSERT_EQ(WaitWindow::GetCurrent(), wait);
    QTest::mouseClick(wait->GetStopButton()->Hwnd, Qt::LeftButton);
    flush();
    EXPECT_EQ(WaitWindow::GetCurrent(), nullptr);
    EXPECT_TRUE(messages_.empty());
    EXPECT_FALSE(InteractionEngine::GetIsVideoRendering());
    EXPECT_EQ(OpenGlContext::Current(), editor_.get());
    EXPECT_GT(fileSize(path), 0u);
}

// Counts Qt's warnings that a widget was painted from within its own
// painting (a frame of the window is then left out).
class RecursiveRepaintCounter
{
public:
    RecursiveRepaintCounter()
    {
        count_ = 0;
        previous_ = qInstallMessageHandler(&handle);
    }
    ~RecursiveRepaintCounter() { qInstallMessageHandler(previous_); }
    int Count() const { return count_; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.contains(QStringLiteral("Recursive repaint")))
            ++count_;
        else if (previous_)
            previous_(type, context, message);
    }
    static inline int count_ = 0;
    static inline QtMessageHandler previous_ = nullptr;
};

// The window system exposes the wait window again right after each of its
// frame-loop steps, before anything else reaches it (another window moved
// away, say), while a part of it waits to be drawn again (the Stop button
// under the mouse, say): the window paints itself while a new percentage
// waits to be shown.
class ExposeAfterEveryStep : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool isStep = event->type() == QEvent::Timer || event->type() >= QEvent::User;
        auto* window = qobject_cast<QWidget*>(watched);
        if (!isStep || !window || isInside_)
            return false;
        isInside_ = true;
        static_cast<QObject*>(window)->event(event);
        if (window->isVisible() && window->windowHandle())
        {
            window->update(QRect(0, 0, 10, 10));
            QExposeEvent expose(QRegion(window->rect()));
            QCoreApplication::sendEvent(window->windowHandle(), &expose);
        }
        isInside_ = false;
        return true;
    }

private:
    bool isInside_ = false;
};

TEST_F(WaitWindowTest, ThePercentageIsNotRepaintedFromWithinTheWindowsPainting)
{
    RecursiveRepaintCounter repaints;
    WaitWindow* wait = startLongGeneration(dir_.filePath("e.webm").toStdString());
    ASSERT_NE(wait, nullptr);
    ExposeAfterEveryStep exposer;
    wait->GetHwnd()->installEventFilter(&exposer);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000 && WaitWindow::GetCurrent() == wait &&
           wait->GetPercentLabel()->text().chopped(1).toInt() < 3)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(WaitWindow::GetCurrent(), wait);
    EXPECT_GE(wait->GetPercentLabel()->text().chopped(1).toInt(), 3) << "the percentage is not shown as it grows";
    wait->GetHwnd()->removeEventFilter(&exposer);
    QTest::mouseClick(wait->GetStopButton()->Hwnd, Qt::LeftButton);
    flush();
    EXPECT_EQ(repaints.Count(), 0);
    EXPECT_EQ(WaitWindow::GetCurrent(), nullptr);
}

// The window is on the screen before the generation is set up (the hidden
// render window, the first render and the writer take seconds at the VR
// sizes): it paints itself while the editor is not yet rendering the video.
TEST_F(WaitWindowTest, TheWindowIsPaintedBeforeTheGenerationIsSetUp)
{
    class PaintWatcher : public QObject
    {
    public:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && !IsPainted)
            {
                IsPainted = true;
                WasRenderingTheVideo = InteractionEngine::GetIsVideoRendering();
            }
            return false;
        }
        bool IsPainted = false;
        bool WasRenderingTheVideo = false;
    };

    const std::string path = dir_.filePath("f.webm").toStdString();
    auto* wait = new WaitWindow();
    wait->SetSizes(64, 48, 64, 48, 64, 48);
    PaintWatcher watcher;
    ASSERT_TRUE(wait->Show("Generating video file, please wait...", build(), path, "", false));
    wait->GetHwnd()->installEventFilter(&watcher);
    EXPECT_TRUE(wait->GetHwnd()->isVisible());
    QElapsedTimer timer;
    timer.start();
    while (!watcher.IsPainted && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(watcher.IsPainted);
    EXPECT_FALSE(watcher.WasRenderingTheVideo) << "the window was first painted after the set-up";
    waitForTheEnd();
    EXPECT_EQ(messages_, std::vector<std::string>{"Attention: Video generated successfully"});
    EXPECT_GT(fileSize(path), 0u);
}

// The disk fills up part-way through a generation over a file the user
// had: the error is shown, and the file is still there as it was, with
// nothing of the unfinished one beside it.
TEST_F(WaitWindowTest, AFailurePartWayLeavesTheFileTheUserHad)
{
    const QString path = dir_.filePath("kept.webm");
    const QByteArray kept = "the user's earlier video";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kept);
    }
    {
        FileSizeLimit fullDisk(4096);
        WaitWindow* wait = startLongGeneration(path.toStdString());
        ASSERT_NE(wait, nullptr);
        waitForTheEnd();
    }
    EXPECT_EQ(WaitWindow::GetCurrent(), nullptr);
    EXPECT_EQ(messages_, std::vector<std::string>{"Error: Error in generating video file"});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the user's file is gone";
    EXPECT_EQ(file.readAll(), kept);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.webm")});
}

struct SetUpFailure
{
    const char* name;
    int renderWidth;
    // The width of the video: 70,000 is more than the VP9 encoder takes.
    int videoWidth;
    bool badPath;
    // A file the user had at the path before.
    bool existing;
    const char* message;
};

class WaitWindowSetUpTest : public WaitWindowTest, public ::testing::WithParamInterface<SetUpFailure>
{
};

TEST_P(WaitWindowSetUpTest, IsReportedAndTheEditorKeepsRunning)
{
    const SetUpFailure& c = GetParam();
    const std::string path = c.badPath ? dir_.filePath("missing/folder/c.webm").toStdString()
                                       : dir_.filePath("c.webm").toStdString();
    const std::string kept = "the user's earlier video";
    if (c.existing)
    {
        std::ofstream out(path, std::ios::binary);
        out << kept;
    }
    auto* wait = new WaitWindow();
    wait->SetSizes(c.videoWidth, 48, c.renderWidth, 48, 64, 48);
    // The set-up follows the window's first painting.
    EXPECT_TRUE(wait->Show("Generating video file, please wait...", build(), path, "", false));
    waitForTheEnd();
    EXPECT_EQ(WaitWindow::GetCurrent(), nullptr);
    EXPECT_EQ(messages_, std::vector<std::string>{std::string("Error: ") + c.message});
    EXPECT_FALSE(InteractionEngine::GetIsVideoRendering());
    EXPECT_EQ(OpenGlContext::Current(), editor_.get());
    // Nothing is left of the generation that did not start; a file that was
    // there is untouched.
    std::ifstream in(path, std::ios::binary);
    if (c.existing)
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept);
    else
        EXPECT_FALSE(in.good()) << path;
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
              c.existing ? QStringList{QStringLiteral("c.webm")} : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Cases, WaitWindowSetUpTest,
                         ::testing::Values(SetUpFailure{"hidden_window", 0, 64, false, false,
                                                        "Error in creating a hidden render window"},
                                           SetUpFailure{"hidden_window_over_a_kept_file", 0, 64, false, true,
                                                        "Error in creating a hidden render window"},
                                           SetUpFailure{"writer", 64, 64, true, false, "Error in exporting to video"},
                                           SetUpFailure{"writer_over_a_kept_file", 64, 70000, false, true,
                                                        "Error in exporting to video"}),
                         [](const ::testing::TestParamInfo<SetUpFailure>& info) { return std::string(info.param.name); });
}
