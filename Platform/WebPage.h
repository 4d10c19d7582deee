#pragma once
// Web pages the program offers to open in the user's browser. The addresses
// are settings ("help-web-page", "website") with built-in defaults; only
// https addresses are ever handed to the desktop, never to a command line.
//
// This header includes no Qt header.
#include <functional>
#include <string>

class WebPage
{
public:
    WebPage() = delete;

    static constexpr const char* HelpWebPageSetting = "help-web-page";
    static constexpr const char* WebsiteSetting = "website";
    static constexpr const char* DefaultHelpWebPage = "https://www.talvermind.com/anim/help/";
    static constexpr const char* DefaultWebsite = "https://www.talvermind.com/anim/";

    // The configured address of the help page and of the product web site.
    static std::string HelpWebPageAddress();
    static std::string WebsiteAddress();

    // A well-formed https address with a host.
    static bool IsSafeAddress(const std::string& address);

    // Opens the address in the default browser when it is safe; false when it
    // was refused or could not be handed over.
    static bool Open(const std::string& address);

    // Test seam: while set, Open calls this instead of the desktop (only for
    // safe addresses).
    static void SetOpener(std::function<bool(const std::string&)> opener);
};
