/*
 * Registers with ApplicationFilters for the object's own lifetime; eventFilter then swallows the
 * events that isBlockedInput picks out by their type and their receiver's modality.
 */
#include "InterfaceEngine/Shell/StartupInputBlock.h"

#include "InterfaceEngine/Toolkit/UserInput.h"
#include "Platform/ApplicationFilters.h"

#include <QtCore/QEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

StartupInputBlock::StartupInputBlock()
{
    ApplicationFilters::Add(ApplicationFilters::STARTUP_INPUT_BLOCK, this);
}

StartupInputBlock::~StartupInputBlock()
{
    ApplicationFilters::Remove(this);
}

bool StartupInputBlock::isBlockedInput(QObject* receiver, const QEvent* event)
{
    if (!receiver || !event || !UserInput::IsInput(event->type()))
        return false;
    if (receiver->isWidgetType())
        return !UserInput::IsUnderModalWindow(static_cast<const QWidget*>(receiver));
    if (const auto* window = qobject_cast<const QWindow*>(receiver))
    {
        // A widget's window hands its input on to the widget, which decides.
        if (window->inherits("QWidgetWindow"))
            return false;
        // Windows with no widget behind them, such as the OpenGL view, are judged by their own
        // modality.
        return window->modality() == Qt::NonModal;
    }
    return false;
}

bool StartupInputBlock::eventFilter(QObject* watched, QEvent* event)
{
    if (!isBlockedInput(watched, event))
        return false;
    // Left unaccepted, a filtered key event would still be offered by Qt to the parent widget.
    event->accept();
    return true;
}
