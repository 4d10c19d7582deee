#pragma once
// The process's memory as the system sees it.
//
// This header includes no Qt header.
class ProcessMemory
{
public:
    ProcessMemory() = delete;

    // Gives the free memory the allocator still holds back to the system:
    // after a large piece of work whose threads (an encoder's, a renderer's)
    // left their free memory in arenas of their own, where it would stay
    // mapped. Does nothing where the C library cannot do it.
    static void ReturnFreeMemory();
};
