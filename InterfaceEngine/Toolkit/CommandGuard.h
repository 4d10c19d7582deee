#pragma once
// Runs a user command (a click or a shortcut). An exception that escapes the
// command is shown to the user with its own message, owned by the main
// window, and the program goes on; nothing passes into the event loop.
#include <functional>

class CommandGuard
{
public:
    CommandGuard() = delete;

    static constexpr const char* ErrorCaption = "Error";

    // Runs the command; false when it ended with an exception (reported).
    static bool Run(const std::function<void()>& command);
};
