/*
 * Binds a record to a widget: events go to ButtonCreator first, and QWidget gets what it leaves
 * unhandled.
 */
#include "InterfaceEngine/Toolkit/ButtonWindow.h"

#include "InterfaceEngine/Toolkit/ButtonCreator.h"

ButtonWindow::ButtonWindow(QWidget* parent, Qt::WindowFlags flags, std::unique_ptr<ButtonInfo> info)
    : QWidget(parent, flags), info_(std::move(info))
{
    setObjectName(QStringLiteral("ButtonWindow"));
    // The procedure paints every pixel: nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Without tracking, moves arrive only while a mouse button is held, and hover would fail.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
}

ButtonWindow::~ButtonWindow()
{
    // Members are destroyed after this body, so the record is still valid here.
    ButtonCreator::removeFromGroup(info_.get());
}

bool ButtonWindow::event(QEvent* event)
{
    // Touch no member after a true result: the click callback may have deleted this window.
    if (ButtonCreator::ButtonWindowProcedure(this, event))
        return true;
    return QWidget::event(event);
}
