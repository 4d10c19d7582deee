/*
 * Shows the about box as one picture: Show opens a 1000 by 470 window, and the event handler
 * paints the image itself while other events go to the base class.
 */
#include "InterfaceEngine/Dialogs/AboutWindow.h"

#include "InterfaceEngine/Toolkit/Images.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

AboutWindow::AboutWindow() = default;
AboutWindow::~AboutWindow() = default;

void AboutWindow::Show()
{
    InterfaceWindow::Show(1000, 470, "AboutWindow", "About Talvermind Zavu", nullptr, 100);
}

bool AboutWindow::InstanceWindowProcedure(QEvent* event)
{
    if (event->type() != QEvent::Paint)
        return InterfaceWindow::InstanceWindowProcedure(event);
    QPainter painter(GetHwnd());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Without a loaded image nothing is drawn, yet the paint event still counts as handled.
    if (Images::Image17)
        painter.drawImage(PictureRect(), *Images::Image17);
    return true;
}
