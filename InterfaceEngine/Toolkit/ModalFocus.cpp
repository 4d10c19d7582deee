#include "InterfaceEngine/Toolkit/ModalFocus.h"

#include "Platform/ApplicationFilters.h"
#include "Platform/WindowManagerHints.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace
{
const QWindow* ownerOf(const QWindow* window)
{
    if (const QWindow* parent = window->parent())
        return parent;
    return window->transientParent();
}

const QWindow* topLevelOf(const QWindow* window)
{
    while (window && window->parent())
        window = window->parent();
    return window;
}

// Another window of the program became the active one.
void onFocusWindowChanged(QWindow* focus)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!focus || !modal || !modal->isVisible())
        return;
    const QWindow* modalWindow = modal->windowHandle();
    const QWindow* window = topLevelOf(focus);
    // Popups and tooltips never take the keyboard from the box.
    if (!modalWindow || window->type() == Qt::Popup || window->type() == Qt::ToolTip ||
        !ModalFocus::Blocks(modalWindow, window))
        return;
    // Once the activation that is going on has been handled.
    QTimer::singleShot(0, modal, [modal = QPointer<QWidget>(modal)] {
        if (modal && modal->isVisible() && QApplication::activeModalWidget() == modal && !modal->isActiveWindow())
        {
            modal->raise();
            modal->activateWindow();
        }
    });
}

bool isMinimized(const QWindow* window)
{
    for (; window; window = ownerOf(window))
        if (window->windowStates().testFlag(Qt::WindowMinimized))
            return true;
    return false;
}

// Sees the program's windows go: Qt hides a window (and sends it this event)
// before the X server hands the keyboard on, so the window that had the
// keyboard still has it here.
class ClosingWindows : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Hide)
            return false;
        auto* window = qobject_cast<QWindow*>(watched);
        // Drop-downs, combo lists and tooltips give the keyboard back themselves.
        if (!window || window->parent() || (window->type() != Qt::Dialog && window->type() != Qt::Window))
            return false;
        const QWindow* focus = QGuiApplication::focusWindow();
        if (!focus || topLevelOf(focus) != window)
            return false;
        if (QWindow* next = ModalFocus::NextWithTheKeyboard(window))
        {
            next->raise();
            // A window manager is asked: it has already handed the keyboard
            // to a window of its own choosing (under i3 the one it had
            // focused last, maybe one tiled out of sight behind the main
            // window). Qt would set the X focus itself, past the manager
            // (the owner is the going window's transient parent), which
            // loses to the manager's choice or fails (i3 unmaps what a
            // full-screen window covers). Without one, the focus is set.
            if (!WindowManagerHints::Activate(next, window))
                next->requestActivate();
        }
        return false;
    }
};
}

void ModalFocus::Install()
{
    static bool isInstalled = false;
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (isInstalled || !application)
        return;
    isInstalled = true;
    QObject::connect(application, &QGuiApplication::focusWindowChanged, application, onFocusWindowChanged);
    ApplicationFilters::Add(ApplicationFilters::MODAL_FOCUS, new ClosingWindows(application));
}

QWindow* ModalFocus::NextWithTheKeyboard(const QWindow* window)
{
    const QWindow* owner = window ? ownerOf(window) : nullptr;
    while (owner && !topLevelOf(owner)->isVisible())
        owner = ownerOf(topLevelOf(owner));
    if (!owner || isMinimized(owner))
        return nullptr;
    auto* next = const_cast<QWindow*>(topLevelOf(owner));
    // The owner takes no input while a modal window blocks it: that one.
    QWidget* modal = QApplication::activeModalWidget();
    QWindow* modalWindow = modal && modal->isVisible() ? modal->windowHandle() : nullptr;
    if (modalWindow && modalWindow != window && modalWindow->isVisible() && Blocks(modalWindow, next))
        return modalWindow;
    return next;
}

bool ModalFocus::Blocks(const QWindow* modal, const QWindow* window)
{
    if (!modal || !window || modal->modality() == Qt::NonModal)
        return false;
    for (const QWindow* owner = window; owner; owner = ownerOf(owner))
        if (owner == modal)
            return false; // the modal window itself, or a window it owns
    if (modal->modality() == Qt::ApplicationModal)
        return true;
    for (const QWindow* owner = window; owner; owner = ownerOf(owner))
        for (const QWindow* modalOwner = ownerOf(modal); modalOwner; modalOwner = ownerOf(modalOwner))
            if (owner == modalOwner)
                return true;
    return false;
}
