#include "InterfaceEngine/Shell/FullScreenCommand.h"

#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/OutputWindows/FullScreenWindow.h"
#include "InterfaceEngine/Shell/ShellSlots.h"

void InstallFullScreenSlot()
{
    ShellSlots::ShowFullScreen = [](int) {
        // One output window at a time; a book without pages has nothing to show.
        if (InteractionEngine::GetFullScreenWindow() || InteractionEngine::IsPresenting() ||
            InteractionEngine::GetIsVideoRendering() || !InteractionEngine::GetPage())
            return;
        FullScreenWindow::ShowOnCurrentPage();
    };
}
