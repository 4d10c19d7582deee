#include "InterfaceEngine/Dialogs/ThirdPartyLibrariesWindow.h"

#include "InterfaceEngine/Dialogs/InformationTexts.h"
#include "InterfaceEngine/Toolkit/GoodMultiLineTextBox.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

ThirdPartyLibrariesWindow::ThirdPartyLibrariesWindow() = default;
ThirdPartyLibrariesWindow::~ThirdPartyLibrariesWindow() = default;

void ThirdPartyLibrariesWindow::Show()
{
    InterfaceWindow::Show(1200, 600, "ThirdPartyLibrariesWindow", "Third party libraries", nullptr, 100);
    textBox_ = std::make_unique<GoodMultiLineTextBox>();
    textBox_->Show(GetHwnd(), 20, 20, 1150, 500, true, true, true, false, false);
    // The box keeps the standard colours of a text field, not the dialog's.
    textBox_->GetHwnd()->setPalette(QGuiApplication::palette());
    textBox_->SetText(InformationTexts::PlainLines(InformationTexts::ThirdPartyLibrariesText()));
}
