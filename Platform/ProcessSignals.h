#pragma once
// How the process takes the signals the system sends it for what it does
// itself, set once at the start (the program's main, the tests' shared main).
//
// This header includes no Qt header.
class ProcessSignals
{
public:
    ProcessSignals() = delete;

    // Takes SIGXFSZ, which the system sends when a write would make a file
    // larger than the process's file-size limit (ulimit -f, a login's or a
    // service's limit), with a handler that does nothing. Its default ends
    // the process: the book unsaved and lost, a temporary file left beside
    // the target. Handled, the write fails with EFBIG like one on a full
    // disk, and the failure paths of saving, exporting and video generation
    // run: their message, nothing left behind, the program goes on. A
    // handler, unlike an ignored signal, is not inherited across exec:
    // programs the process starts (the browser) get the signal's default.
    static void IgnoreFileSizeLimitSignal();
};
