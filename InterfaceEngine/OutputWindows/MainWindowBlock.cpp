#include "InterfaceEngine/OutputWindows/MainWindowBlock.h"

#include "InterfaceEngine/OutputWindows/OutputSurface.h"
#include "InterfaceEngine/Shell/DisabledMainWindowControls.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/UserInput.h"
#include "Platform/ApplicationFilters.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace
{
bool isMouse(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

// The widget whose top-level window this is, or null (a window of its own).
QWidget* widgetOf(const QWindow* window)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window)
            return widget;
    return nullptr;
}

// The title bar's close button: the program can be closed while an output
// window is open, as from the window manager.
bool isCloseButton(const QWidget* widget)
{
    const QWidget* mainWindow = PrimaryWindow::GetHwnd();
    return mainWindow && widget->window() == mainWindow &&
           widget->objectName() == QLatin1String("CloseButton");
}

// Windows that keep taking input and the focus: the output windows and
// modal boxes.
bool isOpenToInput(const QWindow* window)
{
    if (dynamic_cast<const OutputSurface*>(window) || window->modality() != Qt::NonModal)
        return true;
    const QWidget* widget = widgetOf(window);
    return widget && UserInput::IsUnderModalWindow(widget);
}
}

MainWindowBlock::MainWindowBlock(QWindow* front)
    : front_(front), controls_(std::make_unique<DisabledMainWindowControls>())
{
    ApplicationFilters::Add(ApplicationFilters::MAIN_WINDOW_BLOCK, this);
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::focusWindowChanged, this, &MainWindowBlock::onFocusWindowChanged);
}

MainWindowBlock::~MainWindowBlock()
{
    ApplicationFilters::Remove(this);
}

bool MainWindowBlock::isBlockedInput(QObject* receiver, const QEvent* event)
{
    if (!receiver || !event || !UserInput::IsInput(event->type()))
        return false;
    if (receiver->isWidgetType())
    {
        const auto* widget = static_cast<const QWidget*>(receiver);
        if (UserInput::IsUnderModalWindow(widget))
            return false;
        return !(isMouse(event->type()) && isCloseButton(widget));
    }
    if (auto* window = qobject_cast<QWindow*>(receiver))
    {
        // A widget's window hands its input on to the widget, which decides.
        if (window->inherits("QWidgetWindow"))
            return false;
        return !isOpenToInput(window);
    }
    return false;
}

bool MainWindowBlock::eventFilter(QObject* watched, QEvent* event)
{
    if (!isBlockedInput(watched, event))
        return false;
    event->accept();
    return true;
}

void MainWindowBlock::onFocusWindowChanged(QWindow* window)
{
    if (!window || !front_ || window == front_ || isOpenToInput(window))
        return;
    // Once the window manager has done with the activation it made.
    QTimer::singleShot(0, front_, [front = front_] {
        if (front && front->isVisible())
        {
            front->raise();
            front->requestActivate();
        }
    });
}
