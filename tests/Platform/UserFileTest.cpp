// Files the user names: only a regular file is read, and nothing waits on a
// pipe.
#include <gtest/gtest.h>

#include "Platform/UserFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QIODevice>
#include <QtCore/QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
bool writeFile(const std::string& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// What the descriptor's file holds from its start, or "(refused)" for -1;
// closes it.
QByteArray readDescriptor(int descriptor)
{
    if (descriptor < 0)
        return "(refused)";
    QByteArray bytes;
    char buffer[256];
    ssize_t length = 0;
    while ((length = ::read(descriptor, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<int>(length));
    ::close(descriptor);
    return bytes;
}

// A socket bound at path (the name stays after the socket is closed).
bool makeSocket(const std::string& path)
{
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0)
        return false;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
    {
        ::close(server);
        return false;
    }
    path.copy(address.sun_path, path.size());
    const bool bound = ::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(server);
    return bound;
}
}

// A name that is a pipe, a socket, a device or a folder is refused at once,
// without waiting for a writer and without reading; a regular file (also
// through the user's own link) is opened for reads that wait for the data,
// closed on exec.
TEST(UserFileTest, OnlyARegularFileIsOpenedForReadingAndNothingWaits)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string regular = folder.filePath("picture.png").toStdString();
    ASSERT_TRUE(writeFile(regular, "picture"));
    const std::string link = folder.filePath("link.png").toStdString();
    ASSERT_EQ(::symlink("picture.png", link.c_str()), 0);
    const std::string pipe = folder.filePath("pipe.png").toStdString();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string socket = folder.filePath("socket.png").toStdString();
    ASSERT_TRUE(makeSocket(socket));
    const std::string subfolder = folder.filePath("folder.png").toStdString();
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(subfolder)));

    struct Case
    {
        const char* name;
        std::string path;
        QByteArray expected;
    };
    const Case cases[] = {
        {"a regular file", regular, "picture"},
        {"the user's link to it", link, "picture"},
        {"a named pipe", pipe, "(refused)"},
        {"a socket", socket, "(refused)"},
        {"a device", "/dev/null", "(refused)"},
        {"a device that never ends", "/dev/zero", "(refused)"},
        {"a folder", subfolder, "(refused)"},
        {"a regular file named as a folder", regular + "/", "(refused)"},
        {"nothing", folder.filePath("missing.png").toStdString(), "(refused)"},
        {"no name", "", "(refused)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Should the open wait on the pipe, a writer comes after five seconds
        // and goes at once, so that the test ends (and fails) instead of
        // hanging.
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        bool hadToWrite = false;
        std::thread writer([&] {
            std::unique_lock<std::mutex> lock(mutex);
            if (finished.wait_for(lock, std::chrono::seconds(5), [&] { return done; }))
                return;
            hadToWrite = true;
            const int descriptor = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (descriptor >= 0)
                ::close(descriptor);
        });
        const int descriptor = UserFile::OpenForReading(c.path);
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        finished.notify_one();
        writer.join();
        EXPECT_FALSE(hadToWrite) << "the open waited for something to write to the pipe";
        if (descriptor >= 0)
        {
            EXPECT_EQ(::fcntl(descriptor, F_GETFL) & O_NONBLOCK, 0) << "reads do not wait for the data";
            EXPECT_NE(::fcntl(descriptor, F_GETFD) & FD_CLOEXEC, 0) << "the file stays open in programs started";
        }
        EXPECT_EQ(readDescriptor(descriptor), c.expected);
    }
    struct stat status;
    ASSERT_EQ(::stat(pipe.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}
