/*
 * Collects facts about the machine and turns the first unmet need into a message and caption.
 * ReadFacts asks Qt, the environment and the kernel; Check then compares plain values. Facts that
 * cannot be read keep their defaults, so a missing display or screen fails while an unknown memory
 * size passes.
 */
#include "InterfaceEngine/Shell/StartupRequirements.h"

#include "Platform/OpenGlContext.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <sys/sysinfo.h>

#include <cmath>
#include <cstdlib>

std::optional<StartupRequirements::Failure> StartupRequirements::Check(const Facts& facts)
{
    if (!facts.HasXDisplayWithOpenGl)
        return Failure{DisplayText, RequirementCaption};
    // The limit is 4194304 - 262144 = 3932160, so 3932160 kilobytes pass and 3932159 fail.
    if (facts.MemoryKilobytes && *facts.MemoryKilobytes < MinimumReportedMemoryKilobytes)
        return Failure{MemoryText, HardwareCaption};
    if (facts.ScreenWidth < MinimumScreenWidth || facts.ScreenHeight < MinimumScreenHeight)
        return Failure{ScreenText, RequirementCaption};
    return std::nullopt;
}

bool StartupRequirements::HasDisplayName()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

std::optional<std::uint64_t> StartupRequirements::ReadMemoryKilobytes()
{
    struct sysinfo info = {};
    if (sysinfo(&info) != 0 || info.mem_unit == 0)
        return std::nullopt;
    // totalram counts units of mem_unit bytes, hence the product; widening first keeps it from
    // overflowing a 32-bit unsigned long.
    return static_cast<std::uint64_t>(info.totalram) * info.mem_unit / 1024;
}

StartupRequirements::Facts StartupRequirements::ReadFacts()
{
    Facts facts;
    facts.MemoryKilobytes = ReadMemoryKilobytes();
    // Without a GUI application the defaults stand, and Check reports the display.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return facts;
    // Only the X11 platform shows the program's windows; there an OpenGL
    // context must be possible.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && HasDisplayName())
    {
        auto probe = OpenGlContext::CreateOffscreen(16, 16);
        facts.HasXDisplayWithOpenGl = probe != nullptr;
        if (probe)
            probe->DoneCurrent();
    }
    if (QScreen* screen = QGuiApplication::primaryScreen())
    {
        // geometry() is in device-independent pixels: 1280 wide at a ratio of 1.5 counts as 1920.
        const double ratio = screen->devicePixelRatio();
        facts.ScreenWidth = static_cast<int>(std::lround(screen->geometry().width() * ratio));
        facts.ScreenHeight = static_cast<int>(std::lround(screen->geometry().height() * ratio));
    }
    return facts;
}
