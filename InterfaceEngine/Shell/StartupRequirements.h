#pragma once
// What the machine must offer before the program starts: an X display with
// OpenGL, at least 4 GiB of memory and a primary screen of at least 1920 by
// 1080 pixels. Check is a pure function of the facts, so every rule can be
// tried without such a machine; the Read functions gather the facts.
//
// This header includes no Qt header.
#include <cstdint>
#include <optional>
#include <string>

class StartupRequirements
{
public:
    StartupRequirements() = delete;

    // 4 GiB in kilobytes.
    static constexpr std::uint64_t RequiredMemoryKilobytes = 4194304;
    // Linux reports a little less than the installed memory (what the
    // firmware and the kernel keep for themselves), so a machine with 4 GiB
    // installed may report up to this much less and still pass.
    static constexpr std::uint64_t MemoryToleranceKilobytes = 262144;
    static constexpr std::uint64_t MinimumReportedMemoryKilobytes =
        RequiredMemoryKilobytes - MemoryToleranceKilobytes;
    static constexpr int MinimumScreenWidth = 1920;
    static constexpr int MinimumScreenHeight = 1080;

    static constexpr const char* DisplayText = "Talvermind Zavu requires an X11 display with OpenGL.";
    static constexpr const char* MemoryText = "Talvermind Zavu requires at least 4GB of RAM.";
    static constexpr const char* ScreenText = "Talvermind Zavu requires screen resolution with minimum 1920 "
                                              "pixels width and minimum 1080 pixels height.";
    static constexpr const char* RequirementCaption = "Requirement not met";
    static constexpr const char* HardwareCaption = "Hardware requirement not met";

    struct Facts
    {
        // An X display is open and an OpenGL context can be made on it.
        bool HasXDisplayWithOpenGl = false;
        // The memory Linux reports, in kilobytes; nothing when the query failed.
        std::optional<std::uint64_t> MemoryKilobytes;
        // The primary screen in device pixels.
        int ScreenWidth = 0;
        int ScreenHeight = 0;
    };

    // The message and caption to show for the first requirement that is not
    // met (display, memory, screen, in this order), or nothing when all are.
    // A failed memory query does not stop the program.
    struct Failure
    {
        std::string Text;
        std::string Caption;
    };
    static std::optional<Failure> Check(const Facts& facts);

    // True when the environment names an X display (DISPLAY is set and not
    // empty); the application object cannot be made without one.
    static bool HasDisplayName();
    // The facts of this machine; needs the application object.
    static Facts ReadFacts();
    // The memory Linux reports (sysinfo), in kilobytes, or nothing.
    static std::optional<std::uint64_t> ReadMemoryKilobytes();
};
