#include "Platform/ProcessSignals.h"

#include <csignal>

namespace
{
// Does nothing: the write that brought the signal fails with EFBIG.
void onFileSizeLimit(int)
{
}
}

void ProcessSignals::IgnoreFileSizeLimitSignal()
{
    struct sigaction action = {};
    action.sa_handler = onFileSizeLimit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &action, nullptr);
}
