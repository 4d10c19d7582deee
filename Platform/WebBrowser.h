#pragma once
// Opens a web page in the user's default browser through the desktop's own
// handler (never through a command interpreter), and only for https
// addresses. This header includes no Qt header.
#include <functional>
#include <string>

class WebBrowser
{
public:
    WebBrowser() = delete;

    // Whether the text is a whole https address that may be opened.
    static bool IsHttpsAddress(const std::string& address);
    // Opens the address when it is https; false when it is not or the
    // desktop could not open it.
    static bool OpenWebPage(const std::string& address);

    // Test seam: while set, receives the https addresses instead of the desktop.
    static void SetOpener(std::function<bool(const std::string&)> opener);
};
