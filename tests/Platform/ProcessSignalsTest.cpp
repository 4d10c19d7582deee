// The signals the system sends the process, as the program takes them (the
// tests' shared main takes them the same way): a write past the file-size
// limit fails and the process goes on, while a program it starts (the
// browser) gets the signal at its default, as from a shell; a process ended
// by a signal or an exit leaves no temporary file of a replacement beside
// its target, and ends as it did.
#include <gtest/gtest.h>

#include "Platform/FileReplacement.h"
#include "Platform/ProcessSignals.h"
#include "tests/support/EndToEndWatch.h"
#include "tests/support/FileSizeLimit.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The set of signals a process ignores, as /proc/<pid>/status shows it
// ("SigIgn:" in hexadecimal, bit n - 1 for signal n), read by a shell about
// itself; empty when it could not be read.
std::string ignoredSignalsOfAStartedProgram()
{
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("grep '^SigIgn:' /proc/$$/status")});
    if (!shell.waitForFinished(30000) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        return {};
    return shell.readAllStandardOutput().mid(QByteArray("SigIgn:").size()).trimmed().toStdString();
}
}

TEST(ProcessSignalsTest, AWritePastTheLimitFailsAndAStartedProgramGetsTheSignalAtItsDefault)
{
    ProcessSignals::IgnoreFileSizeLimitSignal();

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath("large.bin").toStdString();
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(descriptor, 0);
    const std::vector<char> bytes(8192, 'x');
    ssize_t written = 0;
    int error = 0;
    {
        FileSizeLimit limit(4096);
        written = ::write(descriptor, bytes.data(), bytes.size());
        if (written == 4096)
        {
            written = ::write(descriptor, bytes.data(), bytes.size());
        }
        error = errno;
    }
    ::close(descriptor);
    // Still running here: the signal did not end the process.
    EXPECT_EQ(written, -1);
    EXPECT_EQ(error, EFBIG);

    const std::string ignored = ignoredSignalsOfAStartedProgram();
    ASSERT_FALSE(ignored.empty());
    const unsigned long long mask = std::stoull(ignored, nullptr, 16);
    EXPECT_EQ(mask & (1ULL << (SIGXFSZ - 1)), 0u) << "a started program ignores SIGXFSZ: SigIgn " << ignored;
}

namespace
{
// Set in a child forked from the test: it has what the test's threads
// allocated and none of those threads, so the leak check at its exit would
// report what they hold.
bool isForkedChild = false;
}

// Asked by LeakSanitizer at exit whether to skip the leak check.
extern "C" int __lsan_is_turned_off()
{
    return isForkedChild ? 1 : 0;
}

namespace
{
std::string contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "(no file)";
}

bool writeAll(int descriptor, const char* text)
{
    const std::size_t length = std::strlen(text);
    return ::write(descriptor, text, length) == static_cast<ssize_t>(length);
}

// How a child that replaces a file ends.
enum class End
{
    // The test sends it a signal.
    SIGNAL,
    // The same, while the thread that made the file blocks it: another
    // thread of the process takes it (as the update check's may).
    SIGNAL_TO_ANOTHER_THREAD,
    // It calls exit(1), as Qt does when the X connection goes.
    EXIT,
    QUICK_EXIT,
};

// What the child says before it waits for its end.
constexpr char kReady = 'r';
// The child's exit code when it could not make the file.
constexpr int kNotMade = 90;

// The child: takes the signals as the program does, makes a replacement of
// target with some bytes written to it, says so on ready and ends as told.
// ignored: a signal it was started ignoring (0 for none).
[[noreturn]] void replaceAndEnd(const std::string& target, End end, int signal, int ignored, int ready)
{
    isForkedChild = true;
    // As a shell starts a program (the test itself may have been started
    // ignoring some), but for the one ignored on purpose.
    for (const int ending : {SIGTERM, SIGHUP, SIGINT})
        ::signal(ending, ending == ignored ? SIG_IGN : SIG_DFL);
    ProcessSignals::RemoveTemporaryFilesOnTermination();
    FileReplacement replacement(target);
    if (!replacement.IsOpen() || !writeAll(replacement.GetDescriptor(), "half of the new file"))
        ::_exit(kNotMade);
    if (end == End::EXIT)
        std::exit(1);
    if (end == End::QUICK_EXIT)
        std::quick_exit(1);
    if (end == End::SIGNAL_TO_ANOTHER_THREAD)
    {
        // Started with the signal unblocked, the thread keeps it so.
        std::thread([] {
            for (;;)
                ::pause();
        }).detach();
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, signal);
        ::pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    }
    const char said[] = {kReady, 0};
    writeAll(ready, said);
    for (;;)
        ::pause();
}

// Waits for the child to end (kills it after the limit); its status, or -1.
int endOf(pid_t child)
{
    int status = -1;
    const bool ended = endtoend::WaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; });
    if (!ended)
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    return status;
}

std::string describe(int status)
{
    if (status == -1)
        return "did not end";
    if (WIFSIGNALED(status))
        return std::string("was ended by signal ") + std::to_string(WTERMSIG(status));
    return "exited with " + std::to_string(WEXITSTATUS(status));
}
}

// A process ended while it writes a file, by a logout or kill (SIGTERM), its
// terminal or session gone (SIGHUP), Ctrl+C (SIGINT) or an exit: the target
// keeps its bytes, nothing is left beside it, and the process ends as it
// would have (by the signal, whatever thread took it; with the exit's code).
// A signal the process was started ignoring (nohup) stays ignored.
TEST(ProcessSignalsTest, AProcessEndedWhileItReplacesAFileLeavesNoTemporaryFile)
{
    struct Case
    {
        const char* name;
        End end;
        int signal;  // sent (0: none)
        int ignored; // ignored from the start, and sent before signal (0: none)
        std::string expected;
    };
    const Case cases[] = {
        {"SIGTERM", End::SIGNAL, SIGTERM, 0, "was ended by signal 15"},
        {"SIGHUP", End::SIGNAL, SIGHUP, 0, "was ended by signal 1"},
        {"SIGINT", End::SIGNAL, SIGINT, 0, "was ended by signal 2"},
        {"SIGTERM_taken_by_another_thread", End::SIGNAL_TO_ANOTHER_THREAD, SIGTERM, 0, "was ended by signal 15"},
        {"SIGTERM_with_SIGHUP_ignored_from_the_start", End::SIGNAL, SIGTERM, SIGHUP, "was ended by signal 15"},
        {"exit", End::EXIT, 0, 0, "exited with 1"},
        {"quick_exit", End::QUICK_EXIT, 0, 0, "exited with 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString target = folder.filePath("kept.tbx");
        {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("the user's book");
        }
        int ready[2];
        ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            ::close(ready[0]);
            replaceAndEnd(target.toStdString(), c.end, c.signal, c.ignored, ready[1]);
        }
        ::close(ready[1]);
        if (c.signal != 0)
        {
            char said = 0;
            const bool isReady = ::read(ready[0], &said, 1) == 1 && said == kReady;
            EXPECT_TRUE(isReady) << "the child did not make the file";
            if (isReady)
            {
                // The ignored signal first: were it taken, the child would
                // end by it.
                if (c.ignored != 0)
                    ::kill(child, c.ignored);
                ::kill(child, c.signal);
            }
        }
        ::close(ready[0]);
        const int status = endOf(child);
        EXPECT_EQ(describe(status), c.expected);
        EXPECT_EQ(contents(target), "the user's book");
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).join(" ").toStdString(),
                  "kept.tbx");
    }
}

// The end comes after the temporary file was renamed over its target but
// before the process forgot it: the new file stays in place, and so does a
// file someone made at the temporary name since.
TEST(ProcessSignalsTest, AnEndAfterTheRenameLeavesTheNewFileAndWhateverHasTheNameSince)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string target = folder.filePath("video.webm").toStdString();
    const std::string temporary = folder.filePath("video.webm.AbC123").toStdString();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ::signal(SIGTERM, SIG_DFL);
        ProcessSignals::RemoveTemporaryFilesOnTermination();
        int entry = -1;
        const int descriptor =
            ProcessSignals::CreateTemporaryFile(temporary.c_str(), O_WRONLY | O_CLOEXEC, 0600, entry);
        if (descriptor < 0 || entry < 0 || !writeAll(descriptor, "the new video") || ::close(descriptor) != 0 ||
            ::rename(temporary.c_str(), target.c_str()) != 0)
            ::_exit(kNotMade);
        const int other = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (other < 0 || !writeAll(other, "someone else's") || ::close(other) != 0)
            ::_exit(kNotMade);
        ::raise(SIGTERM);
        ::_exit(0);
    }
    EXPECT_EQ(describe(endOf(child)), "was ended by signal 15");
    EXPECT_EQ(contents(QString::fromStdString(target)), "the new video");
    EXPECT_EQ(contents(QString::fromStdString(temporary)), "someone else's");
}
