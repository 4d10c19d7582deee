/*
 * Switches off the main window's direct child controls on construction and switches the same ones
 * on again on destruction.
 */
#include "InterfaceEngine/Shell/DisabledMainWindowControls.h"

#include "InterfaceEngine/Shell/PrimaryWindow.h"

#include <QtWidgets/QWidget>

DisabledMainWindowControls::DisabledMainWindowControls()
{
    QWidget* mainWindow = PrimaryWindow::GetHwnd();
    if (!mainWindow)
        return;
    for (QWidget* child : mainWindow->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    {
        // A control that is already disabled is left out of the list, so the destructor cannot
        // enable it.
        if (child->isWindow() || !child->isEnabled())
            continue;
        child->setEnabled(false);
        widgets_.emplace_back(child);
    }
}

DisabledMainWindowControls::~DisabledMainWindowControls()
{
    // A QPointer turns null when its widget is deleted in the meantime.
    for (const QPointer<QWidget>& widget : widgets_)
        if (widget)
            widget->setEnabled(true);
}
