#include "InterfaceEngine/Shell/StartupInputBlock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

namespace
{
// Keys, the mouse, the wheel, tablets, touch and gestures (the input events
// proper), and what reaches a window from the user in other ways.
bool isInput(const QEvent* event)
{
    if (event->isInputEvent())
        return true;
    switch (event->type())
    {
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// A modal window (a message box), or a window that such a window owns.
bool isUnderModalWindow(const QWidget* widget)
{
    for (const QWidget* window = widget ? widget->window() : nullptr; window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr)
        if (window->isModal())
            return true;
    return false;
}
} // namespace

StartupInputBlock::StartupInputBlock()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

StartupInputBlock::~StartupInputBlock()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool StartupInputBlock::isBlockedInput(QObject* receiver, const QEvent* event)
{
    if (!receiver || !event || !isInput(event))
        return false;
    if (receiver->isWidgetType())
        return !isUnderModalWindow(static_cast<const QWidget*>(receiver));
    if (const auto* window = qobject_cast<const QWindow*>(receiver))
    {
        // A widget's window hands its input on to the widget, which decides.
        if (window->inherits("QWidgetWindow"))
            return false;
        return window->modality() == Qt::NonModal;
    }
    return false;
}

bool StartupInputBlock::eventFilter(QObject* watched, QEvent* event)
{
    if (!isBlockedInput(watched, event))
        return false;
    event->accept();
    return true;
}
