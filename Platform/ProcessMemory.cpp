#include "Platform/ProcessMemory.h"

#include <QtCore/QTimer>

// Any C library header tells which C library this is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{
// The driver's late frees are done well within this time.
constexpr int kReturnLateMemoryMilliseconds = 2000;
}

std::uint64_t ProcessMemory::returns_ = 0;

void ProcessMemory::ReturnFreeMemory()
{
    ++returns_;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void ProcessMemory::ReturnFreeMemoryNowAndLater()
{
    ReturnFreeMemory();
    QTimer::singleShot(kReturnLateMemoryMilliseconds, [] { ReturnFreeMemory(); });
}
