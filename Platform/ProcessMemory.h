#pragma once
// The process's memory as the system sees it.
//
// This header includes no Qt header.
#include <cstdint>

class ProcessMemory
{
public:
    ProcessMemory() = delete;

    // Gives the free memory the allocator still holds back to the system:
    // after a large piece of work whose threads (an encoder's, a renderer's)
    // left their free memory in arenas of their own, where it would stay
    // mapped. Does nothing where the C library cannot do it.
    static void ReturnFreeMemory();
    // ReturnFreeMemory now and once more a little later, for the memory the
    // OpenGL driver frees on its own threads after the work is torn down
    // (the later return needs the Qt event loop).
    static void ReturnFreeMemoryNowAndLater();
    // How many times free memory was returned (tests).
    static std::uint64_t GetReturnCount() { return returns_; }

private:
    static std::uint64_t returns_;
};
