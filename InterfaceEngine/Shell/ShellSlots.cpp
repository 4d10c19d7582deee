#include "InterfaceEngine/Shell/ShellSlots.h"

std::function<void(bool, bool)> ShellSlots::ShowAnimationSettings;
std::function<void(int)> ShellSlots::ShowFullScreen;
std::function<void()> ShellSlots::ShowBackgrounds;
std::function<void()> ShellSlots::ShowExportToImage;
std::function<void()> ShellSlots::ShowAbout;
std::function<void()> ShellSlots::ShowCredits;
std::function<void()> ShellSlots::ShowLicenseAgreement;
std::function<void()> ShellSlots::ShowThirdPartyLibraries;
std::function<void()> ShellSlots::Copy;
std::function<void()> ShellSlots::Paste;
std::function<void()> ShellSlots::DeleteSelected;
std::function<void()> ShellSlots::CopySize;
std::function<void()> ShellSlots::PasteSize;
std::function<void()> ShellSlots::CopyFormat;
std::function<void()> ShellSlots::PasteFormat;
std::function<void()> ShellSlots::Undo;
std::function<void(double, double)> ShellSlots::MoveSelected;
