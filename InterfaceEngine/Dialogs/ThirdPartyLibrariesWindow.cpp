#include "InterfaceEngine/Dialogs/ThirdPartyLibrariesWindow.h"

#include "InterfaceEngine/Dialogs/InformationTexts.h"
#include "InterfaceEngine/Dialogs/DialogLookup.h"
#include "InterfaceEngine/Toolkit/GoodMultiLineTextBox.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QWidget>

ThirdPartyLibrariesWindow::ThirdPartyLibrariesWindow() = default;
ThirdPartyLibrariesWindow::~ThirdPartyLibrariesWindow() = default;

void ThirdPartyLibrariesWindow::Show()
{
    InterfaceWindow::Show(1200, 600, "ThirdPartyLibrariesWindow", "Third party libraries", nullptr, 100);
    dialoglookup::Attach(this);
    textBox_ = std::make_unique<GoodMultiLineTextBox>();
    textBox_->Show(GetHwnd(), 20, 20, 1150, 500, true, true, true, false, false);
    // The box keeps the standard colours of a text field, not the dialog's.
    textBox_->GetHwnd()->setPalette(QGuiApplication::palette());
    // Read only, yet the keyboard moves, scrolls and selects as the mouse does.
    if (auto* edit = qobject_cast<QPlainTextEdit*>(textBox_->GetHwnd()))
        edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    textBox_->SetText(InformationTexts::ThirdPartyLibrariesText());
}
