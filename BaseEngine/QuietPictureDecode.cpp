#include "BaseEngine/QuietPictureDecode.h"

#include <QtCore/QtGlobal>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace
{
std::mutex gMutex;
// Decodes running, in all threads.
int gDecodes = 0;
std::atomic<QtMessageHandler> gPreviousHandler{nullptr};
std::FILE* gSavedStandardError = nullptr;
// Decodes running in this thread.
thread_local int tDecodesHere = 0;

std::FILE* nullStream()
{
    // Opened once and kept: the streams of a process end with it.
    static std::FILE* const stream = std::fopen("/dev/null", "w");
    return stream;
}

void dropWhileDecoding(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // A fatal message ends the process: it is shown whatever the thread.
    if (tDecodesHere > 0 && type != QtFatalMsg)
        return;
    if (const QtMessageHandler previous = gPreviousHandler.load())
        previous(type, context, message);
}
} // namespace

QuietPictureDecode::QuietPictureDecode()
{
    ++tDecodesHere;
    std::lock_guard<std::mutex> lock(gMutex);
    if (gDecodes++ > 0)
        return;
    gPreviousHandler.store(qInstallMessageHandler(dropWhileDecoding));
    if (std::FILE* quiet = nullStream())
    {
        std::fflush(stderr);
        gSavedStandardError = stderr;
        stderr = quiet;
    }
}

QuietPictureDecode::~QuietPictureDecode()
{
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (--gDecodes == 0)
        {
            if (gSavedStandardError)
            {
                stderr = gSavedStandardError;
                gSavedStandardError = nullptr;
            }
            qInstallMessageHandler(gPreviousHandler.load());
        }
    }
    --tDecodesHere;
}
