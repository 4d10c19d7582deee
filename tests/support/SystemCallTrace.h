#pragma once
// The system calls this process makes while the object lives, as strace
// sees them: every thread of the process is traced from the start on (strace
// attaches to it) until Stop, each call a line with the paths of its file
// descriptors (strace -y). Where strace is missing or may not attach (no
// ptrace in a container), Missing says why and Stop returns nothing.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class SystemCallTrace
{
public:
    // calls: strace's list of calls to trace ("openat,rename,fsync").
    explicit SystemCallTrace(const std::string& calls)
    {
        char logName[] = "/tmp/zavu-trace-XXXXXX";
        const int log = ::mkstemp(logName);
        if (log < 0)
        {
            missing_ = "cannot make the trace's log file";
            return;
        }
        ::close(log);
        logName_ = logName;
        // Where the system lets only a process's own tracer attach (Yama),
        // the child strace may attach all the same.
        ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
        const std::string pid = std::to_string(::getpid());
        const std::string trace = "trace=" + calls;
        const char* argv[] = {"strace", "-f", "-qq", "-y", "-e", trace.c_str(), "-o", logName_.c_str(),
                              "-p", pid.c_str(), nullptr};
        if (::posix_spawnp(&strace_, "strace", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        {
            strace_ = -1;
            missing_ = "strace is not installed (tools/setup.sh installs it)";
            return;
        }
        // Attached once this thread has a tracer; strace gives up at once
        // where it may not attach.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!isTraced())
        {
            int status = 0;
            if (::waitpid(strace_, &status, WNOHANG) == strace_)
            {
                strace_ = -1;
                missing_ = "strace cannot attach to the test (ptrace is not allowed here)";
                return;
            }
            if (std::chrono::steady_clock::now() > deadline)
            {
                missing_ = "strace did not attach within a minute";
                Stop();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~SystemCallTrace()
    {
        Stop();
        if (!logName_.empty())
            ::unlink(logName_.c_str());
    }
    SystemCallTrace(const SystemCallTrace&) = delete;
    SystemCallTrace& operator=(const SystemCallTrace&) = delete;

    // Why nothing is traced, or empty.
    const std::string& Missing() const { return missing_; }

    // Ends the trace (strace detaches) and returns the calls it saw.
    std::vector<std::string> Stop()
    {
        if (strace_ > 0)
        {
            ::kill(strace_, SIGINT);
            int status = 0;
            while (::waitpid(strace_, &status, 0) < 0 && errno == EINTR)
            {
            }
            strace_ = -1;
            ::prctl(PR_SET_PTRACER, 0, 0, 0, 0);
        }
        std::vector<std::string> lines;
        if (!missing_.empty() || logName_.empty())
            return lines;
        std::ifstream log(logName_);
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        return lines;
    }

private:
    static bool isTraced()
    {
        std::ifstream status("/proc/thread-self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("TracerPid:", 0) == 0)
                return std::atoi(line.c_str() + 10) != 0;
        return false;
    }

    pid_t strace_ = -1;
    std::string logName_;
    std::string missing_;
};
