// The lifecycle the presentation and full-screen page windows share, with
// the real message box and its own event loop: a window that fails is closed
// before its failure is shown, and nothing touches it afterwards, whatever
// the user does while the box is up (the box belongs to the main window, so
// the output window still takes keys meanwhile).
#include "MessageBoxTestSupport.h"
#include "OutputWindowTestSupport.h"
#include "ShellTestSupport.h"

#include "support/GlTestContext.h"

#include "InterfaceEngine/OutputWindows/FullScreenWindow.h"
#include "InterfaceEngine/OutputWindows/PresentationWindow.h"
#include "InterfaceEngine/Toolkit/ThemedMessageBox.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using messageboxtest::WhenBoxShows;

// A left click on the button, as the mouse gives it.
void click(QPushButton* button)
{
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

QWindow* visibleWindowTitled(const char* title)
{
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && window->title() == QString::fromUtf8(title))
            return window;
    return nullptr;
}

bool openFullScreen()
{
    return FullScreenWindow::ShowOnCurrentPage();
}

bool openPresentation()
{
    return PresentationWindow::Start(outputwindowtest::BuildOnCurrentPage());
}

struct WindowKind
{
    const char* Name;
    const char* Title;
    std::vector<const char*> SetUpErrors;
    const char* FrameError;
    // Opens the window on the current page.
    bool (*Open)();
    // The window the interaction engine draws, while one is open.
    OutputWindow* (*Registered)();
};

const WindowKind kKinds[] = {
    {"FullScreen",
     FullScreenWindow::Title,
     {FullScreenWindow::CreateErrorText, FullScreenWindow::ChoosePixelFormatErrorText,
      FullScreenWindow::SetPixelFormatErrorText},
     FullScreenWindow::DrawErrorText,
     openFullScreen,
     InteractionEngine::GetFullScreenWindow},
    {"Presentation",
     PresentationWindow::Title,
     {PresentationWindow::CreateErrorText, PresentationWindow::ChoosePixelFormatErrorText,
      PresentationWindow::SetPixelFormatErrorText},
     PresentationWindow::PlayErrorText,
     openPresentation,
     InteractionEngine::GetPresentationWindow},
};

class OutputWindowLifecycleTest : public shelltest::ShellTest, public ::testing::WithParamInterface<WindowKind>
{
protected:
    void TearDown() override
    {
        outputwindowtest::CloseOutputWindows();
        ShellTest::TearDown();
        editor_.reset();
    }

    // The test's context, standing for the editor's: kept until any window
    // left open is closed.
    std::unique_ptr<OpenGlContext> editor_;
};

TEST_P(OutputWindowLifecycleTest, ASetUpFailureIsShownAndTheEditorCarriesOn)
{
    const WindowKind& kind = GetParam();
    REQUIRE_GL_CONTEXT(context, 16, 16);
    editor_ = std::move(context);
    OpenGlContext* editor = editor_.get();
    for (const char* failure : kind.SetUpErrors)
    {
        SCOPED_TRACE(failure);
        Boxes.clear();
        OutputSurface::FailingStepForTesting = failure;
        EXPECT_FALSE(kind.Open());
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, failure);
        EXPECT_EQ(Boxes[0].Caption, "Error");
        EXPECT_EQ(Boxes[0].Owner, PrimaryWindow::GetHwnd());
        EXPECT_EQ(kind.Registered(), nullptr);
        EXPECT_EQ(InteractionEngine::GetPresentation(), nullptr);
        EXPECT_EQ(OpenGlContext::Current(), editor);
        EXPECT_TRUE(PrimaryWindow::GetHwnd()->isEnabled());
        EXPECT_EQ(visibleWindowTitled(kind.Title), nullptr);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The next opening works.
    OutputSurface::FailingStepForTesting.clear();
    ASSERT_TRUE(kind.Open());
    EXPECT_NE(kind.Registered(), nullptr);
}

TEST_P(OutputWindowLifecycleTest, AFailingFrameClosesTheWindowBeforeItsMessageAndNothingTouchesItAfter)
{
    const WindowKind& kind = GetParam();
    REQUIRE_GL_CONTEXT(context, 16, 16);
    // Kept by the fixture until any window left open is closed.
    editor_ = std::move(context);
    OpenGlContext* editor = editor_.get();
    ASSERT_TRUE(kind.Open());
    ASSERT_NE(kind.Registered(), nullptr);
    QPointer<QWindow> surface = visibleWindowTitled(kind.Title);
    ASSERT_TRUE(surface);

    // While the error is up the user presses Esc on the window (where it is
    // still there, it covers the screen), then OK.
    MessageBox::SetAnswerer({});
    bool openWhileBoxShown = true;
    QString caption;
    WhenBoxShows([&](ThemedMessageBox* box) {
        openWhileBoxShown = kind.Registered() != nullptr || (surface && surface->isVisible());
        caption = box->windowTitle();
        if (surface)
            QTest::keyClick(surface.data(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        click(box->ButtonFor(MessageBox::ID_OK));
    });
    OutputSurface::FailingStepForTesting = kind.FrameError;
    // The main loop's pass: the window's frame fails.
    InteractionEngine::Render();
    OutputSurface::FailingStepForTesting.clear();

    EXPECT_EQ(caption, QStringLiteral("Error"));
    EXPECT_FALSE(openWhileBoxShown) << "the window is closed before its failure is shown";
    EXPECT_EQ(kind.Registered(), nullptr);
    EXPECT_EQ(OpenGlContext::Current(), editor);
    EXPECT_TRUE(PrimaryWindow::GetHwnd()->isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(surface) << "the window's surface is deleted";
    // The editor draws again.
    InteractionEngine::Render();
}

INSTANTIATE_TEST_SUITE_P(Windows, OutputWindowLifecycleTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<WindowKind>& info) { return info.param.Name; });

using OutputSurfaceLifecycleTest = shelltest::ShellTest;

// The surface's own guard: a failing input handler closes the window first
// (its owner goes), and the surface outlives every handler of its own that
// is still running, even when the failure's message box runs the deferred
// deletions of its event loop.
TEST_F(OutputSurfaceLifecycleTest, AFailingHandlerClosesFirstAndTheSurfaceOutlivesItsHandler)
{
    OutputSurface* owned = new OutputSurface("Output surface test", QRect(0, 0, 400, 300));
    QPointer<OutputSurface> surface(owned);
    int closes = 0;
    owned->FailureText = "Error in the test window";
    owned->OnKeyUp = [&owned](int key) {
        if (key != Qt::Key_Escape)
            throw std::runtime_error("failed");
        if (owned)
            owned->close();
    };
    // As the windows do: the closing steps dismiss the surface.
    owned->OnClose = [&] {
        ++closes;
        OutputSurface::Dismiss(owned);
    };
    owned->show();

    MessageBox::SetAnswerer({});
    bool visibleWhileBoxShown = true;
    QString text;
    WhenBoxShows([&](ThemedMessageBox* box) {
        visibleWhileBoxShown = surface && surface->isVisible();
        if (surface)
            QTest::keyClick(surface.data(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        click(box->ButtonFor(MessageBox::ID_OK));
    });
    QTest::keyClick(surface.data(), Qt::Key_Right);

    EXPECT_FALSE(visibleWhileBoxShown) << "the window is closed before its failure is shown";
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(owned, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(surface);
    delete surface.data();
}
}
