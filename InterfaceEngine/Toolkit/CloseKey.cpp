#include "InterfaceEngine/Toolkit/CloseKey.h"

#include "InterfaceEngine/Toolkit/CommandGuard.h"
#include "Platform/ApplicationFilters.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

namespace
{
// Takes the close key on its way to the window that has the keyboard. It is
// asked after HeldKeys, so the presses a held key repeats come marked, and
// after the program's input blocks, which matters only for the main window,
// which it leaves alone: dialogs and boxes are modal, and no block holds
// their input.
class CloseKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !CloseKey::IsCloseKey(*static_cast<QKeyEvent*>(event)))
            return false;
        QObject* window = CloseKey::WindowToClose(watched);
        if (!window)
            return false;
        event->accept();
        // A window that ends in its close request may be deleted meanwhile.
        CommandGuard::Run([window = QPointer<QObject>(window)] {
            if (auto* widget = qobject_cast<QWidget*>(window.data()))
                widget->close();
            else if (auto* surface = qobject_cast<QWindow*>(window.data()))
                surface->close();
        });
        return true;
    }
};

bool isWidgetWindow(const QWindow* window)
{
    return window->inherits("QWidgetWindow");
}
} // namespace

void CloseKey::Install()
{
    static bool isInstalled = false;
    QCoreApplication* application = QCoreApplication::instance();
    if (isInstalled || !application)
        return;
    isInstalled = true;
    ApplicationFilters::Add(ApplicationFilters::CLOSE_KEY, new CloseKeyFilter(application));
}

bool CloseKey::IsCloseKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return event.type() == QEvent::KeyPress && event.key() == Qt::Key_F4 && !event.isAutoRepeat() &&
           modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ControlModifier);
}

QObject* CloseKey::WindowToClose(QObject* receiver)
{
    if (!receiver)
        return nullptr;
    if (receiver->isWidgetType())
    {
        // A key goes to the control that has the focus first: its window.
        QWidget* window = static_cast<QWidget*>(receiver)->window();
        if (window->windowType() != Qt::Dialog || !window->isVisible() ||
            !window->windowFlags().testFlag(Qt::WindowCloseButtonHint))
            return nullptr;
        return window;
    }
    auto* window = qobject_cast<QWindow*>(receiver);
    // A widget's window hands the key on to its control, which is seen
    // above; a window inside another (the editor view) belongs to that one.
    if (!window || isWidgetWindow(window) || window->parent() || !window->isVisible() ||
        window->type() != Qt::Dialog)
        return nullptr;
    return window;
}
