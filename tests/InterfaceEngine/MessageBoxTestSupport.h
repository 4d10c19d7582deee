#pragma once
// The real themed message box in tests: an action run on the box once it is
// up, inside its own event loop (to answer it, or to do what a user could do
// meanwhile).
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <functional>

#include "InterfaceEngine/Toolkit/ThemedMessageBox.h"

namespace messageboxtest
{
// Runs the action on the box as soon as it is shown modally.
inline void WhenBoxShows(std::function<void(ThemedMessageBox*)> action)
{
    auto* timer = new QTimer();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto* box = qobject_cast<ThemedMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(box);
    });
    timer->start();
}
} // namespace messageboxtest
