#include "Platform/ProcessSignals.h"

#include <csignal>

void ProcessSignals::IgnoreFileSizeLimitSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
