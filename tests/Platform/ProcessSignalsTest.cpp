// The signal of a write past the file-size limit, as the program takes it
// (the tests' shared main takes it the same way): the write fails and the
// process goes on, while a program it starts (the browser) gets the signal
// at its default, as from a shell.
#include <gtest/gtest.h>

#include "Platform/ProcessSignals.h"
#include "tests/support/FileSizeLimit.h"

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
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
