// The full-screen page window: its own view (page keys, wheel zoom, drag
// pan) started from the editor's, and the window itself: shown over the
// monitor, drawing the page on its grey, and giving the editor back.
#include <GL/glew.h>

#include "support/GlTestContext.h"

#include "OutputWindowTestSupport.h"

#include "BaseEngine/Book.h"
#include "InterfaceEngine/OutputWindows/FullScreenWindow.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"

#include <QtCore/QCoreApplication>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 1000;
constexpr int kHeight = 600;

class FullScreenWindowTest : public outputwindowtest::OutputWindowTest
{
protected:
    void SetUp() override
    {
        OutputWindowTest::SetUp();
        Book* book = InteractionEngine::GetBook();
        // Three pages: the first with two elements, the second with one, the third empty.
        AddSquare(book->GetPages()[0].get(), 100, 50, 200, 100);
        AddSquare(book->GetPages()[0].get(), 400, 300, 100, 100);
        for (int i = 0; i < 2; ++i)
        {
            auto page = std::make_unique<Page>(book);
            page->SetName("P" + std::to_string(i + 2));
            book->AddPage(std::move(page));
        }
        AddSquare(book->GetPages()[1].get(), -300, 1000, 100, 80);
        InteractionEngine::SetZoom(2.0);
        InteractionEngine::ChangeOrigin(10, 20);
    }

    static void AddSquare(Page* page, double x, double y, double width, double height)
    {
        outputwindowtest::AddSquare(page, x, y, width, height, TalvermindColor(0.0, 0.9, 0.9, 255));
    }

    static Page* PageAt(int index) { return InteractionEngine::GetBook()->GetPages()[index].get(); }
};

TEST_F(FullScreenWindowTest, StartsFromTheEditorsViewAndNeverChangesIt)
{
    FullScreenWindow window(0);
    window.SetSizeForTesting(kWidth, kHeight);
    EXPECT_EQ(window.GetPage(), PageAt(0));
    EXPECT_DOUBLE_EQ(window.GetOriginX(), InteractionEngine::GetOriginX());
    EXPECT_DOUBLE_EQ(window.GetOriginY(), InteractionEngine::GetOriginY());
    EXPECT_DOUBLE_EQ(window.GetZoom(), 2.0);
    const double editorX = InteractionEngine::GetOriginX();
    const double editorY = InteractionEngine::GetOriginY();
    window.OnMouseWheel(1);
    window.OnMouseMove(0, 0, false);
    window.OnMouseMove(50, 50, true);
    window.OnKeyUp(Qt::Key_Right);
    EXPECT_DOUBLE_EQ(InteractionEngine::GetZoom(), 2.0);
    EXPECT_DOUBLE_EQ(InteractionEngine::GetOriginX(), editorX);
    EXPECT_DOUBLE_EQ(InteractionEngine::GetOriginY(), editorY);
    EXPECT_EQ(InteractionEngine::GetPage(), PageAt(0));
}

TEST_F(FullScreenWindowTest, PageKeysStepThroughThePagesAndLandOnTheirTopLeft)
{
    FullScreenWindow window(0);
    window.SetSizeForTesting(kWidth, kHeight);
    struct Step
    {
        int Key;
        int PageIndex;
        double OriginX;
        double OriginY; // with zoom 2: top + 20 - 600 / 2
    };
    const Step steps[] = {
        {Qt::Key_Left, 0, 10.0, 20.0 - (0.0)}, // the first page: nothing changes
        {Qt::Key_Right, 1, -300.0, 1080.0 + 20.0 - 300.0},
        {Qt::Key_Right, 2, 0.0, 0.0 + 20.0 - 300.0}, // an empty page lands on (0, 0)
        {Qt::Key_Right, 2, 0.0, 0.0 + 20.0 - 300.0}, // the last page: nothing changes
        {Qt::Key_Up, 2, 0.0, 0.0 + 20.0 - 300.0},    // other keys do nothing
        {Qt::Key_Left, 1, -300.0, 1080.0 + 20.0 - 300.0},
        {Qt::Key_Left, 0, 100.0, 400.0 + 20.0 - 300.0},
    };
    for (const Step& step : steps)
    {
        window.OnKeyUp(step.Key);
        EXPECT_EQ(window.GetPageIndex(), step.PageIndex) << step.Key;
        EXPECT_EQ(window.GetPage(), PageAt(step.PageIndex));
        EXPECT_DOUBLE_EQ(window.GetOriginX(), step.OriginX) << step.Key << " to " << step.PageIndex;
        EXPECT_DOUBLE_EQ(window.GetOriginY(), step.OriginY) << step.Key << " to " << step.PageIndex;
        EXPECT_DOUBLE_EQ(window.GetZoom(), 2.0);
    }
}

TEST_F(FullScreenWindowTest, WheelZoomsAboutTheCentreWithinItsLimits)
{
    FullScreenWindow window(0);
    window.SetSizeForTesting(kWidth, kHeight);
    const auto centre = [&] {
        return std::pair{window.GetOriginX() + kWidth / 2.0 / window.GetZoom(),
                         window.GetOriginY() + kHeight / 2.0 / window.GetZoom()};
    };
    const auto start = centre();
    struct Case
    {
        int Delta;
        int Steps;
        double Zoom;
    };
    // From 2.0: 35 steps up stop at 5.0; 60 steps down stop at 0.2; a delta of 0 zooms out.
    const Case cases[] = {{120, 35, 5.0}, {-120, 60, 0.2}, {120, 3, 0.5}, {0, 1, 0.4}};
    for (const Case& c : cases)
    {
        for (int i = 0; i < c.Steps; ++i)
            window.OnMouseWheel(c.Delta);
        EXPECT_NEAR(window.GetZoom(), c.Zoom, 1e-9) << c.Delta;
        EXPECT_NEAR(centre().first, start.first, 1e-6);
        EXPECT_NEAR(centre().second, start.second, 1e-6);
    }
}

TEST_F(FullScreenWindowTest, DraggingWithTheLeftButtonMovesThePageWithTheMouse)
{
    FullScreenWindow window(0);
    window.SetSizeForTesting(kWidth, kHeight);
    const double x0 = window.GetOriginX();
    const double y0 = window.GetOriginY();
    window.OnMouseMove(100, 100, false);
    window.OnMouseMove(300, 500, false); // no button: no pan
    EXPECT_DOUBLE_EQ(window.GetOriginX(), x0);
    EXPECT_DOUBLE_EQ(window.GetOriginY(), y0);
    window.OnMouseMove(340, 460, true); // 40 right, 40 up (y from the top) at zoom 2
    EXPECT_DOUBLE_EQ(window.GetOriginX(), x0 - 20.0);
    EXPECT_DOUBLE_EQ(window.GetOriginY(), y0 - 20.0);
}

TEST_F(FullScreenWindowTest, ShownItDrawsThePageOnGreyUntilEscGivesTheEditorBack)
{
    REQUIRE_GL_CONTEXT(context, 16, 16);
    // Kept by the fixture until any window left open is closed.
    editor_ = std::move(context);
    OpenGlContext* editor = editor_.get();
    InteractionEngine::SetZoom(1.0);
    InteractionEngine::PanToTopLeft();
    const double editorX = InteractionEngine::GetOriginX();
    const double editorY = InteractionEngine::GetOriginY();

    ASSERT_TRUE(FullScreenWindow::ShowOnCurrentPage());
    auto* window = dynamic_cast<FullScreenWindow*>(InteractionEngine::GetFullScreenWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(OpenGlContext::Current(), window->GetOpenGlHdc());
    EXPECT_GT(window->GetWidth(), 0);
    EXPECT_GT(window->GetHeight(), 0);
    // The editor's view is centred vertically on the taller window.
    EXPECT_NEAR(window->GetOriginY(), editorY - (window->GetHeight() - PrimaryWindow::GetRenderHeight()) / 2.0,
                1e-9);

    // Its frames replace the editor's.
    window->Render();
    InteractionEngine::Render();
    EXPECT_EQ(OpenGlContext::Current(), window->GetOpenGlHdc());

    // Esc closes: the engine draws the editor again with the editor's view.
    window->OnKeyUp(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(InteractionEngine::GetFullScreenWindow(), nullptr);
    EXPECT_EQ(OpenGlContext::Current(), editor);
    EXPECT_DOUBLE_EQ(InteractionEngine::GetOriginX(), editorX);
    EXPECT_DOUBLE_EQ(InteractionEngine::GetOriginY(), editorY);
}
}
