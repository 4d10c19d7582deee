// The presentation window: started with a built animation it covers the
// monitor, takes the main loop's frame step and plays in real time; Enter
// (released, from the X server) pauses and resumes, Esc closes, frees the
// animation and gives the editor its context and frame step back.
#include "support/GlTestContext.h"

#include "OutputWindowTestSupport.h"

#include "InterfaceEngine/OutputWindows/PresentationWindow.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QScreen>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
class PresentationWindowTest : public outputwindowtest::OutputWindowTest
{
protected:
    static std::unique_ptr<Presentation> Build() { return outputwindowtest::BuildOnCurrentPage(); }

    // The main loop: every pending event, then one frame step.
    static void Pass()
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InteractionEngine::Render();
    }
    static void RunFor(int milliseconds)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds)
            Pass();
    }
    // Runs the main loop until the condition holds (or the time is up).
    static bool RunUntil(const std::function<bool()>& condition, int milliseconds = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < milliseconds)
            Pass();
        return condition();
    }
    // A tool run beside the main loop (the program keeps drawing meanwhile).
    static bool RunTool(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForStarted(5000))
            return false;
        RunUntil([&] { return process.state() == QProcess::NotRunning; }, 20000);
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
};

TEST_F(PresentationWindowTest, NothingToPlayOpensNothing)
{
    EXPECT_FALSE(PresentationWindow::Start(nullptr));
    EXPECT_FALSE(InteractionEngine::IsPresenting());
}

TEST_F(PresentationWindowTest, PlaysInRealTimePausesAndClosesBackToTheEditor)
{
    REQUIRE_GL_CONTEXT(context, 16, 16);
    // Kept by the fixture until any window left open is closed.
    editor_ = std::move(context);
    OpenGlContext* editor = editor_.get();
    QElapsedTimer sinceStart;
    sinceStart.start();
    ASSERT_TRUE(PresentationWindow::Start(Build()));
    auto* window = dynamic_cast<PresentationWindow*>(InteractionEngine::GetPresentationWindow());
    ASSERT_NE(window, nullptr);
    Presentation* presentation = window->GetPresentation();
    ASSERT_NE(presentation, nullptr);
    EXPECT_EQ(InteractionEngine::GetPresentation(), presentation);
    EXPECT_EQ(OpenGlContext::Current(), window->GetOpenGlHdc());
    // The animation renders at the monitor's size.
    const QSize monitor = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(presentation->GetWidth(), monitor.width());
    EXPECT_EQ(presentation->GetHeight(), monitor.height());
    EXPECT_TRUE(presentation->GetIsStopped());
    EXPECT_EQ(presentation->GetCurrentIndex(), 0);

    // Real time: a second of a 5 s stop plays about a fifth of it, never
    // more than the time since the start, and not less than the second but
    // for the frame still under way (a slow one on a busy machine).
    RunFor(1000);
    const double played = presentation->GetStopPercent();
    EXPECT_GT(played * 5000.0, 500.0);
    EXPECT_LT(played * 5000.0, static_cast<double>(sinceStart.elapsed()) + 20.0);

    // Paused, the time passes by.
    window->StopResumeKeyPressed();
    RunFor(200);
    EXPECT_DOUBLE_EQ(presentation->GetStopPercent(), played);
    window->StopResumeKeyPressed();
    EXPECT_TRUE(RunUntil([&] { return presentation->GetStopPercent() > played; }, 5000));

    window->Close();
    EXPECT_FALSE(InteractionEngine::IsPresenting());
    EXPECT_EQ(InteractionEngine::GetPresentation(), nullptr);
    EXPECT_EQ(OpenGlContext::Current(), editor);
    Pass();
}

TEST_F(PresentationWindowTest, KeysFromTheXServerPauseResumeAndCloseAndAFrameIsOnScreen)
{
    REQUIRE_GL_CONTEXT(context, 16, 16);
    // Kept by the fixture until any window left open is closed.
    editor_ = std::move(context);
    OpenGlContext* editor = editor_.get();
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
    if (xdotool.isEmpty() || import.isEmpty() || QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs xdotool, ImageMagick's import and the X display of the test command";

    ASSERT_TRUE(PresentationWindow::Start(Build()));
    auto* window = dynamic_cast<PresentationWindow*>(InteractionEngine::GetPresentationWindow());
    ASSERT_NE(window, nullptr);
    Presentation* presentation = window->GetPresentation();
    RunFor(500);

    // A played frame: the first stop shows the red element in the middle of the screen.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.path() + QStringLiteral("/screen.png");
    ASSERT_TRUE(RunTool(import, {QStringLiteral("-window"), QStringLiteral("root"), file}));
    const QImage screen(file);
    ASSERT_FALSE(screen.isNull());
    screen.save(QCoreApplication::applicationDirPath() + QStringLiteral("/presentation-screen.png"));
    const QColor middle = screen.pixelColor(screen.width() / 2, screen.height() / 2);
    EXPECT_GT(middle.red(), 180) << middle.name().toStdString();
    EXPECT_LT(middle.green(), 80) << middle.name().toStdString();
    EXPECT_LT(middle.blue(), 80) << middle.name().toStdString();

    // The pointer over the window gives it the keys where no window manager does.
    ASSERT_TRUE(RunTool(xdotool, {QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("300")}));
    ASSERT_TRUE(RunTool(xdotool, {QStringLiteral("key"), QStringLiteral("Return")}));
    EXPECT_TRUE(RunUntil([&] { return presentation->IsReallyStopped(); }, 3000)) << "Enter pauses";
    const double paused = presentation->GetStopPercent();
    RunFor(200);
    EXPECT_DOUBLE_EQ(presentation->GetStopPercent(), paused);
    ASSERT_TRUE(RunTool(xdotool, {QStringLiteral("key"), QStringLiteral("Return")}));
    EXPECT_TRUE(RunUntil([&] { return !presentation->IsReallyStopped(); }, 3000)) << "Enter resumes";

    ASSERT_TRUE(RunTool(xdotool, {QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(RunUntil([] { return !InteractionEngine::IsPresenting(); }, 3000)) << "Esc closes";
    EXPECT_EQ(OpenGlContext::Current(), editor);
    EXPECT_TRUE(Shown.empty());
}
}
