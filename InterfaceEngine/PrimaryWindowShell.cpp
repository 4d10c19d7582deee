// The main window and its OpenGL view: start-up of the window, the editor's
// context, the stored settings and the sample offer.
#include "InterfaceEngine/PrimaryWindow.h"

#include "Platform/Settings.h"

QWidget* PrimaryWindow::hwnd_ = nullptr;
OpenGlContext* PrimaryWindow::openGlContext_ = nullptr;
bool PrimaryWindow::isNoSampleAsk_ = false;
bool PrimaryWindow::isNoShiftHint_ = false;

void PrimaryWindow::ReadStoredSettings()
{
    isNoSampleAsk_ = Settings::IsSetToOne(Settings::NoSampleAsk);
    isNoShiftHint_ = Settings::IsSetToOne(Settings::NoShiftHint);
}

void PrimaryWindow::Lunch()
{
}

void PrimaryWindow::ActivateOpenGl()
{
}
