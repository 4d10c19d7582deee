// A palette tile carried onto the editor view is dropped where the mouse
// button came up. A busy program handles the release late, when the cursor
// may be far away (over the toolbar, another window): the new element must
// still lie under the point of the release.
#include "ShellTestSupport.h"

#include <QtCore/QPoint>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Panel/ListSelector.h"
#include "InterfaceEngine/Panel/TheWidget.h"
#include "InterfaceEngine/Panel/WidgetPanelInfo.h"

#include <vector>

using shelltest::ShellTest;

namespace
{
// A mouse event at a point of the screen, sent to the tile that has the mouse.
void sendToTile(ButtonInfo* tile, QEvent::Type type, QPoint global, Qt::MouseButtons held)
{
    const QPointF local = tile->Hwnd->mapFromGlobal(QPointF(global));
    QMouseEvent event(type, local, QPointF(global), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(tile->Hwnd, &event);
}

TEST_F(ShellTest, APaletteTileIsDroppedWhereTheButtonCameUpWhereverTheCursorIsByThen)
{
    WidgetPanelInfo* elements = TheWidget::GetWidgetPanelInfo(2);
    ASSERT_TRUE(elements && elements->TheListSelector);
    ASSERT_FALSE(elements->TheListSelector->GetListItems().empty());
    ButtonInfo* tile = elements->TheListSelector->GetListItems().front()->TheButtonInfo;
    ASSERT_TRUE(tile && tile->IsDragAndDrop);
    Page* page = InteractionEngine::GetPage();
    ASSERT_NE(page, nullptr);
    const std::size_t before = page->PageElements.size();

    // A point in the middle of the editor view, in the view's pixels (y up)
    // and on the screen.
    QWidget* window = PrimaryWindow::GetHwnd();
    const int viewTop = PrimaryWindow::GetTitlebarHeight() + PrimaryWindow::GetToolbarHeight() +
                        PrimaryWindow::GetRenderVerticalMargin();
    const QPoint inView(PrimaryWindow::GetWidth() * 3 / 4, PrimaryWindow::GetRenderHeightPixels() / 2);
    const QPoint drop = window->mapToGlobal(QPoint(inView.x(), viewTop + inView.y()));
    const auto [pageX, pageY] =
        InteractionEngine::ViewToPage(inView.x(), PrimaryWindow::GetRenderHeight() - inView.y());

    const QPoint onTile = tile->Hwnd->mapToGlobal(QPoint(tile->Width / 2, tile->Height / 2));
    sendToTile(tile, QEvent::MouseButtonPress, onTile, Qt::LeftButton);
    sendToTile(tile, QEvent::MouseMove, onTile + QPoint(10, -10), Qt::LeftButton);
    sendToTile(tile, QEvent::MouseMove, drop, Qt::LeftButton);
    ASSERT_TRUE(InteractionEngine::GetIsDraggingElementButton()) << "the tile's drag did not start";
    // The cursor has gone on to the title bar, away from the view, by the
    // time the release is handled.
    QCursor::setPos(window->mapToGlobal(QPoint(10, 5)));
    sendToTile(tile, QEvent::MouseButtonRelease, drop, Qt::NoButton);

    EXPECT_FALSE(InteractionEngine::GetIsDraggingElementButton());
    ASSERT_EQ(page->PageElements.size(), before + 1) << "nothing was dropped";
    const std::vector<PageElement*>& selected = page->GetSelectedPageElements();
    ASSERT_EQ(selected.size(), 1u) << "the dropped element is not the one selected";
    const PageElement& added = *selected.front();
    EXPECT_LE(added.GetX(), pageX);
    EXPECT_GE(added.GetX() + added.GetWidth(), pageX);
    EXPECT_LE(added.GetY(), pageY);
    EXPECT_GE(added.GetY() + added.GetHeight(), pageY);
}
} // namespace
