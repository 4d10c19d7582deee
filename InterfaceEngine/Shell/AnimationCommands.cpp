/*
 * Five click handlers end in one helper, which either does nothing or opens a new settings dialog
 * with two flags: user-defined movements or automatic, and 3D or 2D. The button argument is
 * unused, so menu, toolbar and shortcut behave alike.
 */
#include "InterfaceEngine/Shell/AnimationCommands.h"

#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Dialogs/AnimationSettingsWindow.h"

#include <QtWidgets/QApplication>

namespace
{
void openAnimationSettings(bool isUserDefined, bool is3d)
{
    // One output window at a time; a dialog already open keeps the user.
    if (InteractionEngine::IsPresentingOrIsVideoRendering() || InteractionEngine::GetFullScreenWindow() ||
        QApplication::activeModalWidget())
        return;
    (new AnimationSettingsWindow())->Show(isUserDefined, is3d);
}
}

void OnAutoAnimateIn2dMenuClick(ButtonInfo*)
{
    openAnimationSettings(false, false);
}

void OnAutoAnimateIn3dMenuClick(ButtonInfo*)
{
    openAnimationSettings(false, true);
}

void OnUserDefinedNavigateIn2DMenuClick(ButtonInfo*)
{
    // The only handler that passes true first; none asks for user-defined movements in 3D.
    openAnimationSettings(true, false);
}

void OnAutoAnimateIn2dClick(ButtonInfo*)
{
    openAnimationSettings(false, false);
}

void OnAutoAnimateIn3dClick(ButtonInfo*)
{
    openAnimationSettings(false, true);
}
