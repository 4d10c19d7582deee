/*
 * Turns Qt's mouse, wheel and key events into calls on the interaction engine and the shortcut
 * table. Mouse handlers flip y, hand the event to the engine and only then refresh the cursor,
 * because the engine's call may change the cursor kind. Mouse and wheel events are accepted even
 * when nothing was done with them, while key events go on to QWindow.
 */
#include "InterfaceEngine/Shell/OpenGlView.h"

#include "InterfaceEngine/Shell/KeyboardShortcuts.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/Cursors.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QWidget>

OpenGlView::OpenGlView()
{
    // An OpenGL context can be made current only on a window whose surface type supports it, and
    // QWindow's default is a raster surface.
    setSurfaceType(QSurface::OpenGLSurface);
    // The keyboard stays with the main window: a click on the view must not
    // take it back (later, when the system's focus change arrives) from a
    // text box that the click's own handling has just given it to.
    setFlag(Qt::WindowDoesNotAcceptFocus);
}

QCursor OpenGlView::CursorFor(InteractionCursor cursor)
{
    switch (cursor)
    {
    case InteractionCursor::MOVE:
        return QCursor(Qt::SizeAllCursor);
    case InteractionCursor::INSERT:
        // The program's own cursors are pointers that may be null; a standard shape then stands
        // in.
        return Cursors::Cursor1 ? *Cursors::Cursor1 : QCursor(Qt::CrossCursor);
    case InteractionCursor::CONNECT:
        return Cursors::Cursor2 ? *Cursors::Cursor2 : QCursor(Qt::PointingHandCursor);
    case InteractionCursor::PAN:
        return QCursor(Qt::OpenHandCursor);
    case InteractionCursor::RESIZE_LEFT:
    case InteractionCursor::RESIZE_RIGHT:
        return QCursor(Qt::SizeHorCursor);
    case InteractionCursor::RESIZE_TOP:
    case InteractionCursor::RESIZE_BOTTOM:
        return QCursor(Qt::SizeVerCursor);
    case InteractionCursor::NORMAL:
        // Leaves the switch for the arrow below, which is also the result for a value without a
        // case.
        break;
    }
    return QCursor(Qt::ArrowCursor);
}

// Moves pass withLeftButton as true, so a drag shows as a held button. Press and release pass
// false: Qt already counts the button in buttons() during its own press, yet the state then
// reports it as not pressed. A move with Ctrl and the left button held gives left true, control
// true, shift false.
InputState OpenGlView::MakeInputState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, bool withLeftButton)
{
    InputState state;
    state.IsLeftMouseButtonPressed = withLeftButton && buttons.testFlag(Qt::LeftButton);
    state.IsControlKeyPressed = modifiers.testFlag(Qt::ControlModifier);
    state.IsShiftKeyPressed = modifiers.testFlag(Qt::ShiftModifier);
    return state;
}

void OpenGlView::UpdateCursor()
{
    const QCursor wanted = CursorFor(InteractionEngine::GetInteractionCursor());
    // Pixmap cursors compare unequal by shape alone: compare what matters.
    const QCursor present = cursor();
    // An unchanged standard shape is not set again. Bitmap cursors are always set, since insert
    // and connect can both have the bitmap shape and a switch between them would otherwise go
    // unnoticed.
    if (present.shape() != wanted.shape() || wanted.shape() == Qt::BitmapCursor)
        setCursor(wanted);
}

double OpenGlView::viewY(double qtY)
{
    // With a render height of 700, Qt's y of 0 at the top becomes 700, and 690 becomes 10.
    return PrimaryWindow::GetRenderHeight() - qtY;
}

void OpenGlView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF position = event->position();
    InteractionEngine::OnMouseMove(position.x(), viewY(position.y()),
                                   MakeInputState(event->buttons(), event->modifiers(), true));
    UpdateCursor();
    event->accept();
}

void OpenGlView::mousePressEvent(QMouseEvent* event)
{
    // Keys typed after a click on the page are the editor's, not a control's.
    if (QWidget* window = PrimaryWindow::GetHwnd())
        if (QWidget* control = window->focusWidget(); control && control != window)
            control->clearFocus();
    // The focus is cleared above for any button, and before the engine sees the press; clearing it
    // afterwards would take it from a text box the engine had just given it to.
    if (event->button() == Qt::LeftButton)
    {
        const QPointF position = event->position();
        InteractionEngine::OnLeftMouseDown(position.x(), viewY(position.y()),
                                           MakeInputState(event->buttons(), event->modifiers(), false));
        UpdateCursor();
    }
    event->accept();
}

void OpenGlView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
    {
        const QPointF position = event->position();
        InteractionEngine::OnLeftMouseUp(position.x(), viewY(position.y()),
                                         MakeInputState(event->buttons(), event->modifiers(), false));
        UpdateCursor();
        // Cleared after OnLeftMouseUp, so the engine still finds the drag flag as it was while it
        // handles the release.
        InteractionEngine::SetIsDraggingElementButton(false);
    }
    event->accept();
}

void OpenGlView::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // A purely horizontal scroll has a vertical delta of 0 and is not passed on. Otherwise the raw
    // delta goes through with its sign, often 120 per notch.
    if (delta != 0)
    {
        const QPointF position = event->position();
        InteractionEngine::OnMouseWheel(position.x(), viewY(position.y()), delta);
    }
    event->accept();
}

void OpenGlView::keyPressEvent(QKeyEvent* event)
{
    // The null stands for the focused control, as the view holds no widgets; the main window
    // passes its own focus widget here. The cursor is refreshed only when the call returns true.
    if (KeyboardShortcuts::OnKeyEvent(*event, nullptr))
        UpdateCursor();
    QWindow::keyPressEvent(event);
}

void OpenGlView::keyReleaseEvent(QKeyEvent* event)
{
    // Releases go through the same table as presses, so it learns when a key comes up.
    if (KeyboardShortcuts::OnKeyEvent(*event, nullptr))
        UpdateCursor();
    QWindow::keyReleaseEvent(event);
}
