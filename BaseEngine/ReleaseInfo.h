#pragma once
// The identity of the running release.
#include <cstdint>

class ReleaseInfo
{
public:
    ReleaseInfo() = delete;

    static constexpr std::int32_t Release_year = 2018;
    static constexpr std::int32_t Release_incremental_number = 5013;
    // The settings group of this release (year "." number), beside the
    // program's "settings" group; a new release uses a new group.
    static constexpr const char* RegistryKey = "2018.5013";
    // The date of this release's licence agreement text.
    static constexpr const char* License_agreement_update_date = "2018_Oct_15";
};
