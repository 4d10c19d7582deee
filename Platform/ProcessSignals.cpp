#include "Platform/ProcessSignals.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Does nothing: the write that brought the signal fails with EFBIG.
void onFileSizeLimit(int)
{
}

// The signals that end the process, taken to remove the temporary files
// first.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT};

sigset_t endingSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : kEndingSignals)
        sigaddset(&signals, signal);
    return signals;
}

// The temporary files are kept in storage of their own, so that a handler
// reads them without allocating or locking: an entry's state word says what
// it holds and for which process (a child forked meanwhile has a copy of the
// entries that are not its files).
constexpr int kEntries = 16;
constexpr std::uint64_t FREE = 0;
// The file is being made on a thread whose ending signals are blocked.
constexpr std::uint64_t MAKING = 1;
constexpr std::uint64_t KEPT = 2;
// Taken by a removal at the end; never free again (the process ends).
constexpr std::uint64_t REMOVING = 3;

std::uint64_t stateOf(pid_t process, std::uint64_t what)
{
    return static_cast<std::uint64_t>(process) << 2 | what;
}

struct Entry
{
    std::atomic<std::uint64_t> State;
    // The file made: removed only while its name holds it.
    dev_t Device;
    ino_t Inode;
    char Name[PATH_MAX];
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the handler may use only lock-free atomics");
static_assert(std::atomic<int>::is_always_lock_free, "the handler may use only lock-free atomics");

Entry entries[kEntries];
// Removals under way: the process ends once none is.
std::atomic<int> removals{0};

// Waits while the condition holds, for two seconds at most: what is waited
// for takes a moment, and a thread stuck in a system call (a filesystem that
// no longer answers) does not keep the process from ending. Only
// async-signal-safe calls.
template <typename Condition>
void waitWhile(const Condition& condition)
{
    timespec start = {};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    while (condition())
    {
        ::sched_yield();
        timespec now = {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec - start.tv_sec > 2 || (now.tv_sec - start.tv_sec == 2 && now.tv_nsec >= start.tv_nsec))
            return;
    }
}

// Removes the files of this process that are kept and not forgotten. Only
// async-signal-safe calls. Runs in a handler of an ending signal or with
// them blocked on its thread: a file being made on another thread is waited
// for, never one on this thread.
void removeTemporaryFiles()
{
    removals.fetch_add(1);
    const pid_t self = ::getpid();
    for (Entry& entry : entries)
    {
        waitWhile([&] { return entry.State.load() == stateOf(self, MAKING); });
        std::uint64_t state = entry.State.load();
        if (state != stateOf(self, KEPT) || !entry.State.compare_exchange_strong(state, stateOf(self, REMOVING)))
            continue;
        // Renamed over its target, or removed, the file no longer has the
        // name: whatever has it now stays.
        struct stat status;
        if (::lstat(entry.Name, &status) == 0 && status.st_dev == entry.Device && status.st_ino == entry.Inode)
            ::unlink(entry.Name);
    }
    removals.fetch_sub(1);
}

// The handler of the ending signals: the files go, then the process ends by
// the signal, as its default ends it.
void onEnding(int signal)
{
    removeTemporaryFiles();
    // A removal on another thread (another signal, an exit) finishes first.
    waitWhile([] { return removals.load() > 0; });
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    // Blocked while the handler runs, the signal waits until it is
    // unblocked, and then ends the process.
    ::raise(signal);
    sigset_t raised;
    sigemptyset(&raised);
    sigaddset(&raised, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &raised, nullptr);
}

// At exit and quick_exit.
void removeAtExit()
{
    ProcessSignals::RemoveTemporaryFiles();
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

void ProcessSignals::RemoveTemporaryFilesOnTermination()
{
    struct sigaction action = {};
    action.sa_handler = onEnding;
    // One ending signal at a time on a thread.
    action.sa_mask = endingSignals();
    for (const int signal : kEndingSignals)
    {
        struct sigaction previous = {};
        if (::sigaction(signal, nullptr, &previous) == 0 && (previous.sa_flags & SA_SIGINFO) == 0 &&
            previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

int ProcessSignals::CreateTemporaryFile(const char* name, int flags, mode_t mode, int& entry)
{
    // Registered with the first file, after what the process registered
    // before it: exit runs them in the reverse order, so the files go before
    // the destructors of the process's statics run (under the threads that
    // still run at an exit from the middle of the program).
    static const bool hooked = [] {
        std::atexit(removeAtExit);
        std::at_quick_exit(removeAtExit);
        return true;
    }();
    (void)hooked;

    entry = -1;
    // No ending signal is taken on this thread from the making of the file
    // until it is kept; one taken on another thread waits for it.
    const sigset_t ending = endingSignals();
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &ending, &previous);
    const pid_t self = ::getpid();
    int index = -1;
    const std::size_t length = std::strlen(name);
    for (int i = 0; i < kEntries && index < 0 && length < sizeof entries[i].Name; ++i)
    {
        std::uint64_t free = FREE;
        if (entries[i].State.compare_exchange_strong(free, stateOf(self, MAKING)))
            index = i;
    }
    const int descriptor = ::open(name, flags | O_CREAT | O_EXCL, mode);
    const int error = errno;
    if (index >= 0)
    {
        Entry& kept = entries[index];
        struct stat status;
        if (descriptor >= 0 && ::fstat(descriptor, &status) == 0)
        {
            std::memcpy(kept.Name, name, length + 1);
            kept.Device = status.st_dev;
            kept.Inode = status.st_ino;
            kept.State.store(stateOf(self, KEPT));
            entry = index;
        }
        else
        {
            kept.State.store(FREE);
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return descriptor;
}

void ProcessSignals::RemoveTemporaryFiles()
{
    // The ending signals are blocked on this thread meanwhile, so that none
    // comes into the removal here.
    const sigset_t ending = endingSignals();
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &ending, &previous);
    removeTemporaryFiles();
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void ProcessSignals::ForgetTemporaryFile(int entry)
{
    if (entry < 0 || entry >= kEntries)
        return;
    // Left as it is when a removal at the end has taken it.
    std::uint64_t kept = stateOf(::getpid(), KEPT);
    entries[entry].State.compare_exchange_strong(kept, FREE);
}
