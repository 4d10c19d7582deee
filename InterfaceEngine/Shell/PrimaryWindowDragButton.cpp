// The floating drag button that carries a shape from the palette onto the
// page.
//
// The drag button is a frameless top-level tool window (it passes over the
// native OpenGL view, which child widgets cannot). The palette tile under the
// pressed mouse keeps the mouse while the button follows the cursor, so the
// release arrives at the tile; the drop is forwarded to the view when the
// point where the button came up is over it (the cursor may have gone on
// by the time a busy program handles the release).
//
// A window that takes the mouse away while the button is held (an output
// window, a modal box) calls off every drag in progress: the release that
// would end it goes to that window or is dropped while it is open, and
// nothing must be added or moved afterwards.
#include "InterfaceEngine/Shell/PrimaryWindow.h"

#include "ElementEngine/Element.h"
#include "ElementEngine/StandardLibrary/StandardElementLibrary.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InteractionEngine/InterfaceHooks.h"
#include "InterfaceEngine/Panel/ListSelector.h"
#include "InterfaceEngine/OutputWindows/OutputSurface.h"
#include "InterfaceEngine/Panel/TheWidget.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/Colors.h"
#include "InterfaceEngine/Toolkit/Images.h"
#include "Platform/ApplicationFilters.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include <memory>

ButtonInfo* PrimaryWindow::dragAndDropElementButton_ = nullptr;

namespace
{
// The drag button's item and its picture.
std::unique_ptr<ListItem>& dragItem()
{
    static std::unique_ptr<ListItem> item;
    return item;
}

// Whether a window being shown takes the mouse from the rest of the program.
bool takesTheMouse(const QObject* shown)
{
    if (const auto* window = qobject_cast<const QWindow*>(shown))
        return dynamic_cast<const OutputSurface*>(window) || window->modality() != Qt::NonModal;
    if (shown->isWidgetType())
    {
        const auto* widget = static_cast<const QWidget*>(shown);
        return widget->isWindow() && widget->isModal();
    }
    return false;
}

// Calls off the drags when such a window appears while a button is held
// (or a palette tile is still being carried).
class DragsEndOnModalWindow : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched && takesTheMouse(watched) &&
            (QGuiApplication::mouseButtons() != Qt::NoButton || InteractionEngine::GetIsDraggingElementButton()))
            InteractionEngine::CancelDrags();
        return false;
    }
};

QPointer<DragsEndOnModalWindow>& dragsEndFilter()
{
    static QPointer<DragsEndOnModalWindow> filter;
    return filter;
}
} // namespace

void PrimaryWindow::createDragAndDropElementButton()
{
    destroyDragAndDropElementButton();
    const int side = static_cast<int>(0.416 * GetWidgetHeight());
    const int icon = static_cast<int>(0.336 * GetWidgetHeight());
    const int margin = (side - icon) / 2;
    Element* square = InteractionEngine::TheStandardElementLibrary
                          ? InteractionEngine::TheStandardElementLibrary->GetElementByName("Square")
                          : nullptr;
    dragItem() = std::make_unique<ListItem>(nullptr, square, nullptr);
    if (square)
        dragItem()->Picture = ListSelector::CreateElementPicture(square);
    ButtonInfo* button = ButtonCreator::CreateButton(
        hwnd_, 0, 0, side, side, nullptr, 0, true, nullptr, nullptr, nullptr, Images::Image57, Images::Image58,
        Images::Image59, &dragItem()->Picture, icon, icon, margin, margin, "", 0, 0, false, Colors::Color1, false,
        nullptr, "", true, false, false, true);
    button->Hwnd->hide();
    button->TheListItem = dragItem().get();
    dragItem()->TheButtonInfo = button;
    button->IsDragAndDrop = true;
    button->IsSelected = true;
    // The button never takes the mouse: the tile keeps it until the release.
    button->Hwnd->setAttribute(Qt::WA_TransparentForMouseEvents);
    dragAndDropElementButton_ = button;

    ButtonCreator::StartDragAndDrop = [](ButtonInfo* tile) {
        if (!tile || !tile->TheListItem)
            return;
        ShowDragAndDropElementButton(static_cast<Element*>(tile->TheListItem->Value),
                                     tile->IconImage ? *tile->IconImage : QImage());
        InteractionEngine::SetIsDraggingElementButton(true);
    };
    ButtonCreator::EndDragAndDrop = [](ButtonInfo*, QPoint released) {
        if (!InteractionEngine::GetIsDraggingElementButton())
            return;
        LeftMouseUpIfOnOpenGlWindow(released);
        InteractionEngine::SetIsDraggingElementButton(false);
    };
    ButtonCreator::IsDraggingElementButton = [] { return InteractionEngine::GetIsDraggingElementButton(); };
    InterfaceHooks::HideDragAndDropElementButton = [] { HideDragAndDropElementButton(); };
    InterfaceHooks::GetDragAndDropElement = [] { return GetDragAndDropElement(); };
    dragsEndFilter() = new DragsEndOnModalWindow();
    ApplicationFilters::Add(ApplicationFilters::DRAG_END, dragsEndFilter());
}

void PrimaryWindow::destroyDragAndDropElementButton()
{
    ButtonCreator::StartDragAndDrop = nullptr;
    ButtonCreator::EndDragAndDrop = nullptr;
    ButtonCreator::IsDraggingElementButton = nullptr;
    InterfaceHooks::HideDragAndDropElementButton = nullptr;
    InterfaceHooks::GetDragAndDropElement = nullptr;
    delete dragsEndFilter().data();
    dragsEndFilter() = nullptr;
    if (dragAndDropElementButton_)
        delete dragAndDropElementButton_->Hwnd;
    dragAndDropElementButton_ = nullptr;
    dragItem().reset();
}

void PrimaryWindow::ShowDragAndDropElementButton(Element* element, const QImage& image)
{
    if (!dragAndDropElementButton_)
        return;
    dragItem()->Value = element;
    dragItem()->Picture = image;
    dragAndDropElementButton_->IconImage = &dragItem()->Picture;
    MoveDragAndDropElementButton();
    dragAndDropElementButton_->Hwnd->show();
    dragAndDropElementButton_->Hwnd->update();
}

void PrimaryWindow::HideDragAndDropElementButton()
{
    if (dragAndDropElementButton_)
    {
        dragAndDropElementButton_->Hwnd->hide();
        dragAndDropElementButton_->IsDragAndDropStarted = false;
    }
    if (WidgetPanelInfo* elements = TheWidget::GetWidgetPanelInfo(2))
        if (elements->TheListSelector)
            elements->TheListSelector->SetAllDragAndDropToNotStarted();
}

void PrimaryWindow::MoveDragAndDropElementButton()
{
    if (!dragAndDropElementButton_)
        return;
    QWidget* button = dragAndDropElementButton_->Hwnd;
    const QPoint cursor = QCursor::pos();
    button->move(cursor.x() - button->width() / 2, cursor.y() - button->height() / 2);
    button->raise();
    button->update();
}

Element* PrimaryWindow::GetDragAndDropElement()
{
    return dragItem() ? static_cast<Element*>(dragItem()->Value) : nullptr;
}

void PrimaryWindow::LeftMouseUpIfOnOpenGlWindow(QPoint released)
{
    if (!hwnd_)
        return;
    const QPoint inWindow = hwnd_->mapFromGlobal(released);
    const int viewTop = GetTitlebarHeight() + GetToolbarHeight() + GetRenderVerticalMargin();
    const int x = inWindow.x();
    const int y = inWindow.y() - viewTop;
    if (x < 0 || x > width_ - 1 || y < 0 || y > renderHeight_ - 1)
        return;
    InteractionEngine::OnLeftMouseUp(x, GetRenderHeight() - y, InputState());
}
