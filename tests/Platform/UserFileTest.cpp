// Files the user names: only a regular file is read, and nothing waits on a
// pipe; a symbolic link is followed, for a read and for a save, only where
// the protected-symlinks rule lets an open follow it, whatever the machine's
// setting (on these machines it is off), and a refused save writes nothing
// anywhere.
#include <gtest/gtest.h>

#include "Platform/FileReplacement.h"
#include "Platform/UserFile.h"
#include "support/PlantedLink.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QIODevice>
#include <QtCore/QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <grp.h>
#include <mutex>
#include <pwd.h>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
bool writeFile(const std::string& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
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

namespace
{
// How a user reaches the file behind a name: reads it, or saves over it at
// once (a document, a picture) or by a writer over a while (a video).
enum class Way
{
    READ,
    WRITE,
    BY_NAME,
};

const char* wayName(Way way)
{
    return way == Way::READ ? "read" : way == Way::WRITE ? "written at once" : "written by name";
}

// How the child that reached a name reports it.
constexpr int kReached = 0;
constexpr int kRefused = 1;
constexpr int kRefusedAtCommit = 2;
constexpr int kNoIdentity = 3;
constexpr int kOtherBytes = 4;

// Reads or replaces the file behind name the given way: read, the file's
// bytes must be these.
int reach(Way way, const std::string& name, const QByteArray& bytes)
{
    if (way == Way::READ)
    {
        const int descriptor = UserFile::OpenForReading(name);
        if (descriptor < 0)
            return kRefused;
        return readDescriptor(descriptor) == bytes ? kReached : kOtherBytes;
    }
    if (way == Way::WRITE)
        return FileReplacement::Write(name, [](QIODevice& file) { return file.write("hello") == 5; }) ? kReached
                                                                                                      : kRefused;
    FileReplacement replacement(name);
    if (!replacement.IsOpen())
        return kRefused;
    return writeFile(replacement.GetTemporaryName(), "hello") && replacement.Commit() ? kReached : kRefusedAtCommit;
}

// Reaches name in a child process that runs as user uid of group gid and
// no other (uid 0: as root, unchanged); how it ended, or -1.
int reachAs(uid_t uid, gid_t gid, Way way, const std::string& name, const QByteArray& bytes)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        int status = kNoIdentity;
        if (uid == 0 || (::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 &&
                         ::setresuid(uid, uid, uid) == 0 && ::geteuid() == uid))
            status = reach(way, name, bytes);
        ::_exit(status);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

constexpr uid_t kRoot = 0;
// The other user, who plants links (nobody).
constexpr uid_t kOther = PlantedLink::Other;

// A user and a group the machine does not have: the user whose file a link
// points to, who reads or saves through it.
uid_t unusedUser()
{
    uid_t user = 4300;
    while (::getpwuid(user) != nullptr)
        ++user;
    return user;
}
gid_t unusedGroup()
{
    gid_t group = 4300;
    while (::getgrgid(group) != nullptr)
        ++group;
    return group;
}
}

// Another user (nobody) plants a link in a sticky folder everyone may write
// to, pointing to a file of the user (root, or a second user the machine
// does not name): the user's read or save through it is refused and nothing is
// written anywhere, the user's file and the link as they were. A link that
// belongs to the user or to the folder's owner, or one in a folder that is
// not sticky or that not everyone may write to, is followed: the read gets
// the file, the save replaces it and the link stays. The same holds for a
// link met as a folder on the way and for a chain of links.
TEST(UserFileTest, ALinkIsFollowedOnlyWhereTheProtectedSymlinksRuleLetsAnOpenFollowIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to make links of another user and to read and save as a second user";
    const uid_t user = unusedUser();
    const gid_t group = unusedGroup();
    // Where the name leads: the user's file itself, the user's folder (the
    // name goes on with the file's name), or another link.
    enum class Leads
    {
        FILE,
        FOLDER,
        CHAIN,
    };
    struct Case
    {
        const char* name;
        uid_t reader;
        uid_t folderOwner;
        mode_t folderMode;
        uid_t linkOwner;
        Leads leads;
        bool followed;
    };
    const Case cases[] = {
        {"another_users_link_in_roots_sticky_folder_for_root", kRoot, kRoot, 01777, kOther, Leads::FILE, false},
        {"another_users_link_in_roots_sticky_folder", user, kRoot, 01777, kOther, Leads::FILE, false},
        {"the_folder_owners_link", user, kOther, 01777, kOther, Leads::FILE, true},
        {"roots_link_in_roots_sticky_folder", user, kRoot, 01777, kRoot, Leads::FILE, true},
        {"the_users_own_link", user, kRoot, 01777, user, Leads::FILE, true},
        {"the_users_own_link_for_root", kRoot, kRoot, 01777, kRoot, Leads::FILE, true},
        {"another_users_link_in_a_folder_that_is_not_sticky", user, kRoot, 0777, kOther, Leads::FILE, true},
        {"another_users_link_in_a_sticky_folder_only_its_group_writes", user, kRoot, 01775, kOther, Leads::FILE,
         true},
        {"another_users_folder_link_on_the_way", user, kRoot, 01777, kOther, Leads::FOLDER, false},
        {"another_users_folder_link_on_the_way_for_root", kRoot, kRoot, 01777, kOther, Leads::FOLDER, false},
        {"the_users_own_folder_link_on_the_way", user, kRoot, 01777, user, Leads::FOLDER, true},
        {"the_users_link_to_another_users_link", user, kRoot, 01777, kOther, Leads::CHAIN, false},
        {"the_users_link_to_the_users_link", user, kRoot, 01777, user, Leads::CHAIN, true},
    };
    for (const Case& c : cases)
    {
        for (const Way way : {Way::READ, Way::WRITE, Way::BY_NAME})
        {
            SCOPED_TRACE(std::string(c.name) + ", " + wayName(way));
            QTemporaryDir top;
            ASSERT_TRUE(top.isValid());
            const std::string topPath = top.path().toStdString();
            ASSERT_EQ(::chmod(topPath.c_str(), 0755), 0);
            // The user's folder and file.
            const gid_t readerGroup = c.reader == kRoot ? 0 : group;
            const std::string home = topPath + "/home";
            ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
            ASSERT_EQ(::chown(home.c_str(), c.reader, readerGroup), 0);
            const std::string secret = home + "/secret.txt";
            ASSERT_TRUE(writeFile(secret, "secret"));
            ASSERT_EQ(::chown(secret.c_str(), c.reader, readerGroup), 0);
            ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
            // The shared folder and the link in it.
            const std::string shared = topPath + "/shared";
            ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
            ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, c.folderOwner == kRoot ? 0 : c.folderOwner), 0);
            ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
            std::string name;
            if (c.leads == Leads::FOLDER)
            {
                const std::string link = shared + "/team";
                ASSERT_EQ(::symlink("../home", link.c_str()), 0);
                ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, static_cast<gid_t>(-1)), 0);
                name = link + "/secret.txt";
            }
            else
            {
                const std::string link = shared + "/report.png";
                ASSERT_EQ(::symlink(secret.c_str(), link.c_str()), 0);
                ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, static_cast<gid_t>(-1)), 0);
                name = link;
                if (c.leads == Leads::CHAIN)
                {
                    // The user's own link, in the user's own folder.
                    name = home + "/latest.png";
                    ASSERT_EQ(::symlink("../shared/report.png", name.c_str()), 0);
                    ASSERT_EQ(::lchown(name.c_str(), c.reader, static_cast<gid_t>(-1)), 0);
                }
            }
            const QStringList before = PlantedLink::ListFolder(top.path());

            const int expected = c.followed ? kReached : kRefused;
            EXPECT_EQ(reachAs(c.reader, readerGroup, way, name, "secret"), expected);

            EXPECT_EQ(readAll(secret), c.followed && way != Way::READ ? QByteArray("hello") : QByteArray("secret"));
            struct stat status;
            ASSERT_EQ(::lstat(secret.c_str(), &status), 0);
            EXPECT_EQ(status.st_uid, c.reader);
            EXPECT_EQ(status.st_mode & 07777, 0600u);
            EXPECT_EQ(PlantedLink::ListFolder(top.path()), before) << "the links stay, and nothing else is left anywhere";
        }
    }
}
