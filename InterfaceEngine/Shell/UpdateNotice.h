#pragma once
// The start-up's step for updates: when the stored notice says an update
// applies to this release, ask "Update available" and open the download page
// on Yes; on No, and when there is no notice, start the background check.
class UpdateManager;

class UpdateNotice
{
public:
    UpdateNotice() = delete;

    static constexpr const char* Question = "A new release of Talvermind Zavu is available. Do you want to open the "
                                            "download web page in web browser?";
    static constexpr const char* Caption = "Update available";

    // Runs the step with the run's manager (before the main window exists:
    // the question has no owner).
    static void OfferOrCheck(UpdateManager& manager);
};
