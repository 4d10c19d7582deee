#pragma once
// How the process takes the signals the system sends it for what it does
// itself, set once at the start (the program's main, the tests' shared main),
// and the files it removes when it is ended: the temporary files of saves,
// exports and videos (Platform/FileReplacement), which would otherwise stay
// beside their targets for good.
//
// This header includes no Qt header.
#include <sys/types.h>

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

    // Takes SIGTERM (a logout, a shutdown, kill), SIGHUP (the session or the
    // terminal gone) and SIGINT (Ctrl+C in the terminal it was started from)
    // with a handler that removes the temporary files (below) and then ends
    // the process as the signal's default does: the process ends as before,
    // and whoever started it sees it ended by that signal. The handler runs
    // on whichever thread the system picks and allocates nothing. A signal
    // the process was started ignoring (nohup, a background job of a shell
    // without job control) stays ignored, and so do programs it starts; a
    // handler is not inherited across exec: they get the others at their
    // defaults.
    static void RemoveTemporaryFilesOnTermination();

    // Makes the file name new (open with flags and O_CREAT | O_EXCL, mode)
    // and keeps it among the temporary files: those removed when the process
    // ends before ForgetTemporaryFile, by a signal taken above or by exit
    // (as Qt ends the program when its X connection goes) or quick_exit. The
    // descriptor, or -1 with open's errno. entry is what ForgetTemporaryFile
    // takes; -1 when the file was made but is not kept (more temporary files
    // at once than are kept: a process has a few).
    //
    // A file is removed only while its name still holds the file made here:
    // once it was renamed (over its target) or removed, whatever has that
    // name later stays.
    static int CreateTemporaryFile(const char* name, int flags, mode_t mode, int& entry);
    // The file of entry was removed or renamed: nothing is removed for it at
    // the end. Nothing for -1.
    static void ForgetTemporaryFile(int entry);
    // Removes the temporary files now, as the end does: for an end that
    // skips the exit's hooks (_Exit).
    static void RemoveTemporaryFiles();
};
