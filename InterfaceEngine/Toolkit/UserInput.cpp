/*
 * Answers two stateless questions for code that holds input back: whether an event type is in a
 * fixed list of user actions, and whether a widget's window or a window above it in the parent
 * chain is modal.
 */
#include "InterfaceEngine/Toolkit/UserInput.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

bool UserInput::IsInput(int eventType)
{
    switch (static_cast<QEvent::Type>(eventType))
    {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::NativeGesture:
        return true;
    // Types not listed, such as paint, timer and close events, count as no input.
    default:
        return false;
    }
}

bool UserInput::IsUnderModalWindow(const QWidget* widget)
{
    // A parent may be a child widget, so each step goes on to that parent's window. A null widget
    // skips the loop and gives false.
    for (const QWidget* window = widget ? widget->window() : nullptr; window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr)
        if (window->isModal())
            return true;
    return false;
}
