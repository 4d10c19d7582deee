// Dialogs opened by the user land on the main window, wherever the work area
// (and so the main window) starts on the screen: a dock at the left or top.
#include "ShellTestSupport.h"

#include "InterfaceEngine/Dialogs/DialogCommands.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

#include <functional>

namespace
{
struct PlacedDialog
{
    const char* ClassName;
    std::function<void()> Open;
    bool BottomLeft;
    int Top; // what the dialog asks for, from the main window's top
};

class DialogPlacementTest : public shelltest::ShellTest
{
protected:
    static QWidget* OpenDialog(const char* className)
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->objectName() == QLatin1String(className))
                return widget;
        return nullptr;
    }
};

TEST_F(DialogPlacementTest, DialogsLandOnTheMainWindowWhenTheWorkAreaDoesNotStartAtTheOrigin)
{
    // A dock of 64 pixels at the left and one of 40 at the top.
    struct WorkArea
    {
        int Left, Top, Right, Bottom;
    };
    const WorkArea areas[] = {{0, 0, 1920, 1040}, {64, 40, 1920, 1080}};
    const PlacedDialog dialogs[] = {
        {"AboutWindow", [] { DialogCommands::OpenAbout(); }, false, 100},
        {"EditPageWindow", [] { DialogCommands::OpenPageEditor(InteractionEngine::GetPage(), nullptr); }, true, 0},
    };
    for (const WorkArea& area : areas)
    {
        PrimaryWindow::Destroy();
        PrimaryWindow::SetPixelScale(192.0);
        PrimaryWindow::SetLayoutMetrics(area.Left, area.Top, area.Right, area.Bottom);
        PrimaryWindow::CreateWindowAndInterface();
        const QRect main = PrimaryWindow::GetHwnd()->geometry();
        ASSERT_EQ(main, QRect(area.Left, area.Top, area.Right - area.Left, area.Bottom - area.Top));
        for (const PlacedDialog& dialog : dialogs)
        {
            SCOPED_TRACE(std::string(dialog.ClassName) + " in a work area from " + std::to_string(area.Left) + "," +
                         std::to_string(area.Top));
            dialog.Open();
            QPointer<QWidget> window = OpenDialog(dialog.ClassName);
            ASSERT_TRUE(window);
            const QSize size = window->size();
            QPoint expected(main.left() + (main.width() - size.width()) / 2, main.top() + dialog.Top);
            if (dialog.BottomLeft)
            {
                // Above the bottom panel, at the main window's left edge.
                const int bottomMargin = static_cast<int>(1.04 * PrimaryWindow::GetWidgetHeight());
                expected = QPoint(main.left() + 7, main.top() + main.height() - bottomMargin - size.height());
            }
            EXPECT_EQ(window->pos(), expected);
            EXPECT_TRUE(main.contains(window->geometry()));
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(window);
        }
    }
}
}
