#pragma once
// Finds the dialog object behind a dialog window, for the free button handlers
// (a button's ParentHwnd is its dialog's window). Each dialog attaches itself
// to its window right after InterfaceWindow::Show.
#include "InterfaceEngine/Toolkit/ButtonInfo.h"
#include "InterfaceEngine/Toolkit/InterfaceWindow.h"

#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

namespace dialoglookup
{
constexpr const char* kProperty = "zavuInterfaceWindow";

inline void Attach(InterfaceWindow* dialog)
{
    if (QWidget* window = dialog->GetHwnd())
        window->setProperty(kProperty, QVariant::fromValue(static_cast<void*>(dialog)));
}

// The dialog of kind T whose window is hwnd, or null.
template <typename T>
T* FromHwnd(const QWidget* hwnd)
{
    if (!hwnd)
        return nullptr;
    auto* dialog = static_cast<InterfaceWindow*>(hwnd->property(kProperty).value<void*>());
    return dynamic_cast<T*>(dialog);
}

// The dialog of kind T whose window holds the clicked button, or null.
template <typename T>
T* FromButton(const ButtonInfo* button)
{
    return button ? FromHwnd<T>(button->ParentHwnd) : nullptr;
}
} // namespace dialoglookup
