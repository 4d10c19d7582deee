#pragma once
// Call-outs from the engines to the windows. The windows set these when they
// are created; the engines call them and never include a window's header. An
// empty hook does nothing (and answers false or null). Tests set and record them.
#include <functional>

class InterfaceHooks
{
public:
    InterfaceHooks() = delete;

    // Opens the hidden render window of width x height pixels and makes its context current; false on failure.
    static std::function<bool(int width, int height)> ActivateHiddenRenderWindow;
    // Closes the hidden render window and makes the editor's context current again.
    static std::function<void()> DeactivateHiddenRenderWindow;
};
