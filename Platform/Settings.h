#pragma once
// The per-user settings: small whole-number values kept in the user's
// configuration folder (QSettings, organisation and application
// "Talvermind Zavu", group "settings"). A value of 1 in "no-sample-ask" or
// "no-shift-hint" means the question is not asked again. Values of one
// release (the update notice and its addresses) are kept in a group of their
// own named after the release; the operations with a group argument reach them.
//
// This header includes no Qt header.
#include <cstdint>
#include <optional>
#include <string>

class Settings
{
public:
    Settings() = delete;

    static constexpr const char* NoSampleAsk = "no-sample-ask";
    static constexpr const char* NoShiftHint = "no-shift-hint";

    // The stored value, or nothing when it is missing or is not a whole
    // number from 0 to 4294967295.
    static std::optional<std::uint32_t> ReadValue(const std::string& name);
    // The stored text, or nothing when it is missing.
    static std::optional<std::string> ReadText(const std::string& name);
    // Stores the value; false when it could not be written.
    static bool WriteValue(const std::string& name, std::uint32_t value);
    // The stored value is 1.
    static bool IsSetToOne(const std::string& name);
    // Removes the value (tests).
    static void RemoveValue(const std::string& name);

    // The same in the named group.
    static std::optional<std::uint32_t> ReadValue(const std::string& group, const std::string& name);
    static bool WriteValue(const std::string& group, const std::string& name, std::uint32_t value);
    static void RemoveValue(const std::string& group, const std::string& name);
    // A text value of the group, or the fallback when it is missing or empty.
    static std::string ReadText(const std::string& group, const std::string& name, const std::string& fallback);
    // Stores a text value (tests and the user's own configuration).
    static bool WriteText(const std::string& group, const std::string& name, const std::string& value);

    // Keeps the settings in this folder instead of the user's configuration
    // folder (tests); an empty folder restores the default.
    static void SetFolder(const std::string& folder);
};
