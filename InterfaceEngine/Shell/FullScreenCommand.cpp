/*
 * Shows the current page full screen after a message on how to leave. The command is dropped
 * silently while a full screen window, an animation or a video is active, or when there is no
 * page.
 */
#include "InterfaceEngine/Shell/FullScreenCommand.h"

#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/OutputWindows/FullScreenWindow.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"

namespace
{
const char* const kEscText = "Use Esc key to exit full screen";
const char* const kAttentionCaption = "Attention";
}

void OnFullScreenMenuClick(ButtonInfo*)
{
    // One output window at a time; a book without pages has nothing to show.
    if (InteractionEngine::GetFullScreenWindow() || InteractionEngine::IsPresenting() ||
        InteractionEngine::GetIsVideoRendering() || !InteractionEngine::GetPage())
        return;
    // Comes before the full screen window, and its result is not used because OK is the only
    // choice.
    MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), kEscText, kAttentionCaption, MessageBox::OK);
    FullScreenWindow::ShowOnCurrentPage();
}
