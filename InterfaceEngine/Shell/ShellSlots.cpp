/*
 * Defines the slots as empty std::function objects; Call tests each one first because invoking an
 * empty one throws std::bad_function_call.
 */
#include "InterfaceEngine/Shell/ShellSlots.h"

std::function<void(bool, bool)> ShellSlots::ShowAnimationSettings;
std::function<void()> ShellSlots::ShowBackgrounds;
std::function<void()> ShellSlots::ShowExportToImage;
std::function<void()> ShellSlots::ShowAbout;
std::function<void()> ShellSlots::ShowCredits;
std::function<void()> ShellSlots::ShowLicenseAgreement;
std::function<void()> ShellSlots::ShowThirdPartyLibraries;
