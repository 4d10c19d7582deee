#pragma once
// An update offered by the update list, or (with only the address filled)
// what the start-up needs to offer the download page.
#include <cstdint>
#include <string>

struct UpdateInformation
{
    std::int32_t Release_year = 0;
    std::int32_t Release_incremental_number = 0;
    // The address of the download web page.
    std::string Web_download_url;
    // The lowest and highest running releases the update applies to.
    std::int32_t Minimum_applicable_release_year = 0;
    std::int32_t Minimum_applicable_release_incremental_number = 0;
    std::int32_t Maximum_applicable_release_year = 0;
    std::int32_t Maximum_applicable_release_incremental_number = 0;
};
