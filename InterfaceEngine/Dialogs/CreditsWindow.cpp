/*
 * Shows a single picture in a window of fixed starting size, handling paint events itself and
 * leaving every other event to InterfaceWindow.
 */
#include "InterfaceEngine/Dialogs/CreditsWindow.h"

#include "InterfaceEngine/Toolkit/Images.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

CreditsWindow::CreditsWindow() = default;
CreditsWindow::~CreditsWindow() = default;

void CreditsWindow::Show()
{
    InterfaceWindow::Show(1000, 500, "CreditsWindow", "Credits", nullptr, 100);
}

bool CreditsWindow::InstanceWindowProcedure(QEvent* event)
{
    if (event->type() != QEvent::Paint)
        return InterfaceWindow::InstanceWindowProcedure(event);
    QPainter painter(GetHwnd());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Without the picture nothing is drawn, yet the paint event still counts as handled.
    if (Images::Image18)
        painter.drawImage(PictureRect(), *Images::Image18);
    return true;
}
