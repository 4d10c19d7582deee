#include "InterfaceEngine/Shell/ShellSlots.h"

#include "InteractionEngine/InteractionEngine.h"

std::function<void(bool, bool)> ShellSlots::ShowAnimationSettings;
std::function<void(int)> ShellSlots::ShowFullScreen;
std::function<void()> ShellSlots::ShowBackgrounds;
std::function<void()> ShellSlots::ShowExportToImage;
std::function<void()> ShellSlots::ShowAbout;
std::function<void()> ShellSlots::ShowCredits;
std::function<void()> ShellSlots::ShowLicenseAgreement;
std::function<void()> ShellSlots::ShowThirdPartyLibraries;
std::function<void()> ShellSlots::Copy = &InteractionEngine::Copy;
std::function<void()> ShellSlots::Paste = &InteractionEngine::Paste;
std::function<void()> ShellSlots::DeleteSelected = &InteractionEngine::DeleteSelected;
std::function<void()> ShellSlots::CopySize = &InteractionEngine::CopySize;
std::function<void()> ShellSlots::PasteSize = &InteractionEngine::PasteSize;
std::function<void()> ShellSlots::CopyFormat = &InteractionEngine::CopyFormat;
std::function<void()> ShellSlots::PasteFormat = &InteractionEngine::PasteFormat;
std::function<void()> ShellSlots::Undo = &InteractionEngine::Undo;
std::function<void(double, double)> ShellSlots::MoveSelected = &InteractionEngine::MoveSelected;

void ShellSlots::UseEngineEditing()
{
    Copy = &InteractionEngine::Copy;
    Paste = &InteractionEngine::Paste;
    DeleteSelected = &InteractionEngine::DeleteSelected;
    CopySize = &InteractionEngine::CopySize;
    PasteSize = &InteractionEngine::PasteSize;
    CopyFormat = &InteractionEngine::CopyFormat;
    PasteFormat = &InteractionEngine::PasteFormat;
    Undo = &InteractionEngine::Undo;
    MoveSelected = &InteractionEngine::MoveSelected;
}
