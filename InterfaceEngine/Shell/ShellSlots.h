#pragma once
// The windows that the menu, toolbar and shortcuts open, which are made
// elsewhere. The code that builds each window fills its slot; an empty slot
// does nothing, so every command can be run (and tested) before the window
// exists.
#include <functional>

class ShellSlots
{
public:
    ShellSlots() = delete;

    // ---- Windows opened by commands ----
    // The animation settings window (isUserDefined, is3d).
    static std::function<void(bool, bool)> ShowAnimationSettings;
    // The page backgrounds window.
    static std::function<void()> ShowBackgrounds;
    // The image export options window (top picture band, no bottom band).
    static std::function<void()> ShowExportToImage;
    // The information windows of the Help menu.
    static std::function<void()> ShowAbout;
    static std::function<void()> ShowCredits;
    static std::function<void()> ShowLicenseAgreement;
    static std::function<void()> ShowThirdPartyLibraries;

    // Calls a slot when it is set.
    template <typename Slot, typename... Args>
    static void Call(const Slot& slot, Args&&... args)
    {
        if (slot)
            slot(std::forward<Args>(args)...);
    }
};
