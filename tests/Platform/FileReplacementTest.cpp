// Files written whole or not at all: what is not a regular file is never
// replaced, a write that gives up leaves the target and no stray file, and a
// replaced file stays with the people who shared it.
#include <gtest/gtest.h>

#include "Platform/FileReplacement.h"
#include "support/FatMount.h"
#include "support/SystemCallTrace.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QFile>
#include <QtCore/QIODevice>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <grp.h>
#include <ios>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
bool writeHello(QIODevice& file)
{
    return file.write("hello") == 5;
}
}

TEST(FileReplacementTest, WhatIsNotARegularFileIsLeftAlone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string pipe = folder.filePath("pipe.png").toStdString();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string subfolder = folder.filePath("folder.png").toStdString();
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(subfolder)));

    struct Case
    {
        const char* name;
        std::string path;
        bool (*isKind)(mode_t);
    };
    const Case cases[] = {
        {"a named pipe", pipe, [](mode_t mode) { return S_ISFIFO(mode); }},
        {"a folder", subfolder, [](mode_t mode) { return S_ISDIR(mode); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(FileReplacement::Write(c.path, writeHello));
        struct stat status;
        ASSERT_EQ(::stat(c.path.c_str(), &status), 0);
        EXPECT_TRUE(c.isKind(status.st_mode));
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot).size(), 2);
}

TEST(FileReplacementTest, AWriteThatGivesUpLeavesTheTargetAsItWas)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString target = folder.filePath("kept.txt");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    EXPECT_FALSE(FileReplacement::Write(target.toStdString(), [](QIODevice& file) {
        file.write("half");
        return false;
    }));
    EXPECT_THROW(FileReplacement::Write(target.toStdString(),
                                        [](QIODevice& file) -> bool {
                                            file.write("half");
                                            throw std::runtime_error("no memory");
                                        }),
                 std::runtime_error);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("kept"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"kept.txt"});

    EXPECT_TRUE(FileReplacement::Write(target.toStdString(), writeHello));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("hello"));
}

namespace
{
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

bool writeFile(const std::string& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
}

// A replacement written over a while by a writer that opens the file by its
// name: the target keeps its bytes until Commit, the new file gets the
// target's permissions, a link is followed and stays a link, and nothing but
// the target is left in the folder whether the replacement is committed,
// discarded or dropped.
TEST(FileReplacementTest, AReplacementByNameReplacesOnlyOnCommit)
{
    enum class End
    {
        COMMIT,
        DISCARD,
        DROP,
    };
    struct Case
    {
        const char* name;
        bool existing;
        bool throughLink;
        End end;
    };
    const Case cases[] = {
        {"new_file_committed", false, false, End::COMMIT},
        {"existing_committed", true, false, End::COMMIT},
        {"existing_discarded", true, false, End::DISCARD},
        {"existing_dropped", true, false, End::DROP},
        {"link_committed", true, true, End::COMMIT},
        {"link_dropped", true, true, End::DROP},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString real = folder.filePath("video.webm");
        const QString link = folder.filePath("link.webm");
        if (c.existing)
        {
            ASSERT_TRUE(writeFile(real.toStdString(), "old"));
            ASSERT_EQ(::chmod(real.toUtf8().constData(), 0640), 0);
        }
        if (c.throughLink)
        {
            ASSERT_EQ(::symlink("video.webm", link.toUtf8().constData()), 0);
        }
        QStringList expected;
        if (c.existing || c.end == End::COMMIT)
            expected << "video.webm";
        if (c.throughLink)
            expected.prepend("link.webm");
        {
            FileReplacement replacement((c.throughLink ? link : real).toStdString());
            ASSERT_TRUE(replacement.IsOpen());
            EXPECT_EQ(QFileInfo(QString::fromStdString(replacement.GetTemporaryName())).absolutePath(),
                      QFileInfo(folder.path()).absoluteFilePath())
                << "the temporary file is beside the target";
            ASSERT_TRUE(writeFile(replacement.GetTemporaryName(), "new"));
            EXPECT_EQ(readAll(real), c.existing ? QByteArray("old") : QByteArray("(no file)"));
            if (c.end == End::COMMIT)
            {
                EXPECT_TRUE(replacement.Commit());
            }
            else if (c.end == End::DISCARD)
                replacement.Discard();
            EXPECT_EQ(replacement.IsOpen(), c.end == End::DROP);
        }
        EXPECT_EQ(readAll(real), c.end == End::COMMIT ? QByteArray("new")
                                 : c.existing           ? QByteArray("old")
                                                        : QByteArray("(no file)"));
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), expected);
        if (c.throughLink)
        {
            EXPECT_TRUE(QFileInfo(link).isSymLink());
        }
        struct stat status;
        if (c.existing && ::stat(real.toUtf8().constData(), &status) == 0)
        {
            EXPECT_EQ(status.st_mode & 07777, 0640u);
        }
    }
}

// While it is written the new file is the user's alone, whatever it will
// be: a private document or video never shows in a file others may read
// (nor in one they opened then and keep reading after the rename). Put in
// place, it has the permissions of the file it replaces, or a new file's
// (0666 less the umask).
TEST(FileReplacementTest, TheFileBeingWrittenIsTheUsersAloneUntilItTakesItsPermissionsAtCommit)
{
    struct Case
    {
        const char* name;
        mode_t umask;
        int existingMode; // -1: no file there
        mode_t expected;
    };
    const Case cases[] = {
        {"replaces_a_private_file", 022, 0600, 0600},
        {"replaces_a_group_readable_file", 022, 0640, 0640},
        {"replaces_a_file_everyone_reads", 077, 0644, 0644},
        {"new_file_umask_022", 022, -1, 0644},
        {"new_file_umask_002", 002, -1, 0664},
        {"new_file_umask_077", 077, -1, 0600},
    };
    const mode_t previousUmask = ::umask(022);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ::umask(c.umask);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const std::string target = folder.filePath("private.tbx").toStdString();
        if (c.existingMode >= 0)
        {
            ASSERT_TRUE(writeFile(target, "old"));
            ASSERT_EQ(::chmod(target.c_str(), static_cast<mode_t>(c.existingMode)), 0);
        }
        FileReplacement replacement(target);
        ASSERT_TRUE(replacement.IsOpen());
        ASSERT_TRUE(writeFile(replacement.GetTemporaryName(), "new"));
        struct stat status;
        ASSERT_EQ(::stat(replacement.GetTemporaryName().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 077, 0u) << "others may read the file being written: " << std::oct
                                            << (status.st_mode & 07777);
        ASSERT_TRUE(replacement.Commit());
        ASSERT_EQ(::stat(target.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.expected) << std::oct << (status.st_mode & 07777);
    }
    ::umask(previousUmask);
}

// What cannot be replaced is refused before anything is made: a folder, a
// pipe, a target in a folder that does not exist.
TEST(FileReplacementTest, AReplacementByNameIsRefusedWhereNoFileCanTakeThePlace)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string pipe = folder.filePath("pipe.webm").toStdString();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string subfolder = folder.filePath("folder.webm").toStdString();
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(subfolder)));
    for (const std::string& target : {pipe, subfolder, folder.filePath("missing/video.webm").toStdString(), std::string()})
    {
        SCOPED_TRACE(target);
        FileReplacement replacement(target);
        EXPECT_FALSE(replacement.IsOpen());
        EXPECT_TRUE(replacement.GetTemporaryName().empty());
        EXPECT_FALSE(replacement.Commit());
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                  .size(),
              2);
}

namespace
{
// The two ways a file is replaced: whole at once (documents, pictures), or
// by a writer that opens it by its name over a while (videos).
enum class Way
{
    WRITE,
    BY_NAME,
};

// How a replacement ended, as the child that made it reports it.
constexpr int kReplaced = 0;
// Write returned false, or the replacement by name could not start.
constexpr int kRefused = 1;
constexpr int kRefusedAtCommit = 2;
constexpr int kNoIdentity = 3;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Replaces target with "hello" the given way.
int replace(Way way, const std::string& target)
{
    if (way == Way::WRITE)
        return FileReplacement::Write(target, writeHello) ? kReplaced : kRefused;
    FileReplacement replacement(target);
    if (!replacement.IsOpen())
        return kRefused;
    return writeFile(replacement.GetTemporaryName(), "hello") && replacement.Commit() ? kReplaced : kRefusedAtCommit;
}

// Replaces target in a child process that runs as uid, with the given
// supplementary groups (uid 0: as root, unchanged); how it ended, or -1.
int replaceAs(uid_t uid, const std::vector<gid_t>& groups, Way way, const std::string& target)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        int status = kNoIdentity;
        if (uid == 0 ||
            (::setgroups(groups.size(), groups.data()) == 0 && ::setgid(kNoGroup) == 0 && ::setuid(uid) == 0))
            status = replace(way, target);
        ::_exit(status);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A group no one is in.
gid_t unusedGroup()
{
    gid_t group = 4200;
    while (::getgrgid(group) != nullptr)
        ++group;
    return group;
}
}

// A folder shared by a group (root's, the group's members may write in it)
// holding a file of root's that the group may change: a member who saves
// over it keeps it in the group with its permissions, the read, write and
// execute bits only; root keeps the owner too. Someone outside the group who
// may write the file is refused: the file would pass to their group, lost to
// the group that shares it. A refused file is as it was, and nothing is left
// beside it (also where everyone may make files).
TEST(FileReplacementTest, AReplacedFileStaysWithTheGroupThatSharesIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to make files of other owners and groups and to act as another user";
    const gid_t group = unusedGroup();
    struct Case
    {
        const char* name;
        uid_t saver;
        bool saverInGroup;
        mode_t folderMode;
        uid_t owner;
        mode_t mode;
        int expected;
        uid_t expectedOwner;
        mode_t expectedMode;
    };
    const Case cases[] = {
        {"member_over_roots_file", kNobody, true, 0775, 0, 0660, kReplaced, kNobody, 0660},
        {"member_over_a_set_group_id_file", kNobody, true, 0775, 0, 02770, kReplaced, kNobody, 0770},
        {"outsider_who_may_write_there", kNobody, false, 0777, 0, 0666, kRefused, 0, 0666},
        {"root_over_another_owners_file", 0, false, 0775, 4321, 0640, kReplaced, 4321, 0640},
        {"root_over_a_set_id_sticky_file", 0, false, 0775, 0, 07755, kReplaced, 0, 0755},
    };
    for (const Case& c : cases)
    {
        for (const Way way : {Way::WRITE, Way::BY_NAME})
        {
            SCOPED_TRACE(std::string(c.name) + (way == Way::WRITE ? " written at once" : " by name"));
            QTemporaryDir top;
            ASSERT_TRUE(top.isValid());
            ASSERT_EQ(::chmod(top.path().toUtf8().constData(), 0755), 0);
            const QString shared = top.filePath("shared");
            ASSERT_TRUE(QDir().mkdir(shared));
            ASSERT_EQ(::chown(shared.toUtf8().constData(), 0, group), 0);
            ASSERT_EQ(::chmod(shared.toUtf8().constData(), c.folderMode), 0);
            const QString target = shared + "/team.tbx";
            ASSERT_TRUE(writeFile(target.toStdString(), "old"));
            ASSERT_EQ(::chown(target.toUtf8().constData(), c.owner, group), 0);
            ASSERT_EQ(::chmod(target.toUtf8().constData(), c.mode), 0);

            const std::vector<gid_t> groups = c.saverInGroup ? std::vector<gid_t>{group} : std::vector<gid_t>{};
            EXPECT_EQ(replaceAs(c.saver, groups, way, target.toStdString()), c.expected);

            EXPECT_EQ(readAll(target), c.expected == kReplaced ? QByteArray("hello") : QByteArray("old"));
            struct stat status;
            ASSERT_EQ(::lstat(target.toUtf8().constData(), &status), 0);
            EXPECT_TRUE(S_ISREG(status.st_mode));
            EXPECT_EQ(status.st_uid, c.expectedOwner);
            EXPECT_EQ(status.st_gid, group);
            EXPECT_EQ(status.st_mode & 07777, c.expectedMode) << std::oct << (status.st_mode & 07777);
            EXPECT_EQ(QDir(shared).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"team.tbx"});
        }
    }
}

// Someone who may write to the folder puts a link to another file at the
// name of the file being written: the permissions are given to the file the
// replacement made, never through the link, and the link does not take the
// target's place.
TEST(FileReplacementTest, ALinkPutAtTheTemporaryNameIsNotFollowedNorPutInPlace)
{
    for (const Way way : {Way::WRITE, Way::BY_NAME})
    {
        SCOPED_TRACE(way == Way::WRITE ? "written at once" : "by name");
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString target = folder.filePath("team.tbx");
        const QString victim = folder.filePath("victim.txt");
        ASSERT_TRUE(writeFile(target.toStdString(), "old"));
        ASSERT_EQ(::chmod(target.toUtf8().constData(), 0644), 0);
        ASSERT_TRUE(writeFile(victim.toStdString(), "secret"));
        ASSERT_EQ(::chmod(victim.toUtf8().constData(), 0600), 0);
        const auto putLink = [&victim](const std::string& temporaryName) {
            return ::unlink(temporaryName.c_str()) == 0 &&
                   ::symlink(victim.toUtf8().constData(), temporaryName.c_str()) == 0;
        };

        if (way == Way::WRITE)
        {
            bool linked = false;
            EXPECT_FALSE(FileReplacement::Write(target.toStdString(), [&](QIODevice& file) {
                const QStringList temporary = QDir(folder.path()).entryList({"team.tbx.*"}, QDir::Files | QDir::Hidden);
                linked = temporary.size() == 1 && putLink(folder.filePath(temporary.front()).toStdString());
                return file.write("hello") == 5;
            }));
            EXPECT_TRUE(linked);
        }
        else
        {
            FileReplacement replacement(target.toStdString());
            ASSERT_TRUE(replacement.IsOpen());
            ASSERT_TRUE(writeFile(replacement.GetTemporaryName(), "hello"));
            ASSERT_TRUE(putLink(replacement.GetTemporaryName()));
            EXPECT_FALSE(replacement.Commit());
        }

        struct stat status;
        ASSERT_EQ(::lstat(victim.toUtf8().constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u) << std::oct << (status.st_mode & 07777);
        EXPECT_EQ(readAll(victim), QByteArray("secret"));
        ASSERT_EQ(::lstat(target.toUtf8().constData(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(readAll(target), QByteArray("old"));
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  (QStringList{"team.tbx", "victim.txt"}));
    }
}

// A link put at the target's own name while the new file is written (by
// whoever may write to the folder) is not taken for the target: the new
// file takes neither the owner nor the permissions of the file the link
// points to, and the commit is refused as for anything else put there.
TEST(FileReplacementTest, ALinkPutAtTheTargetsNameWhileItIsWrittenIsRefusedAtCommit)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString target = folder.filePath("report.png");
    const QString victim = folder.filePath("victim.txt");
    ASSERT_TRUE(writeFile(target.toStdString(), "old"));
    ASSERT_TRUE(writeFile(victim.toStdString(), "secret"));
    ASSERT_EQ(::chmod(victim.toUtf8().constData(), 0604), 0);

    FileReplacement replacement(target.toStdString());
    ASSERT_TRUE(replacement.IsOpen());
    ASSERT_TRUE(writeFile(replacement.GetTemporaryName(), "new"));
    ASSERT_EQ(::unlink(target.toUtf8().constData()), 0);
    ASSERT_EQ(::symlink("victim.txt", target.toUtf8().constData()), 0);
    EXPECT_FALSE(replacement.Commit());

    EXPECT_TRUE(QFileInfo(target).isSymLink()) << "the link was replaced";
    EXPECT_EQ(readAll(victim), QByteArray("secret"));
    struct stat status;
    ASSERT_EQ(::lstat(victim.toUtf8().constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0604u) << std::oct << (status.st_mode & 07777);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"report.png", "victim.txt"}));
}

// A memory card or stick (FAT, here mounted through FUSE) keeps no
// permissions, owners or groups: every file shows as the mounting user's
// with one mode, and a change of them fails (ENOSYS). A file is saved there,
// new or over an old one, as any program writes it, by the user the files
// show as and by root, and nothing is left beside it.
TEST(FileReplacementTest, AFileIsReplacedWhereTheFilesystemKeepsNoPermissions)
{
    const FatMount fat(kNobody, kNoGroup);
    if (!fat.Missing().empty())
        GTEST_SKIP() << fat.Missing();
    struct Case
    {
        const char* name;
        uid_t saver;
        bool existing;
    };
    const Case cases[] = {
        {"owner_new", kNobody, false},
        {"owner_over_a_file", kNobody, true},
        {"root_new", 0, false},
        {"root_over_a_file", 0, true},
    };
    QStringList expected;
    for (const Case& c : cases)
    {
        for (const Way way : {Way::WRITE, Way::BY_NAME})
        {
            const QString name = QString::fromLatin1(c.name) + (way == Way::WRITE ? "_at_once" : "_by_name") + ".tbx";
            SCOPED_TRACE(name.toStdString());
            const std::string target = fat.Path() + "/" + name.toStdString();
            if (c.existing)
            {
                ASSERT_TRUE(writeFile(target, "old"));
            }
            EXPECT_EQ(replaceAs(c.saver, {}, way, target), kReplaced);
            EXPECT_EQ(readAll(QString::fromStdString(target)), QByteArray("hello"));
            expected << name;
        }
    }
    expected.sort(Qt::CaseInsensitive);
    QStringList found = QDir(QString::fromStdString(fat.Path())).entryList(QDir::Files | QDir::Hidden | QDir::System);
    found.sort(Qt::CaseInsensitive);
    EXPECT_EQ(found, expected);
}

namespace
{
// A name of this many bytes: "n" and then two-byte letters, or one "x" more
// where the length is even (so that a cut may fall inside a letter).
std::string nameOfBytes(std::size_t length, bool twoByteLetters)
{
    if (!twoByteLetters)
        return std::string(length - 4, 'n') + ".tbx";
    std::string name = length % 2 == 0 ? "nx" : "n";
    while (name.size() + 4 < length)
        name += "\xc3\xa9"; // é
    return name + ".tbx";
}
}

// Every name the folder takes can be saved to, up to its longest: the file
// being written beside it has a name that fits too (in the same folder, in
// whole letters), and nothing is left beside the file.
TEST(FileReplacementTest, AnyNameTheFolderTakesCanBeSavedTo)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const long nameMax = ::pathconf(folder.path().toUtf8().constData(), _PC_NAME_MAX);
    ASSERT_GT(nameMax, 16);
    struct Case
    {
        const char* name;
        long length;
        bool twoByteLetters;
    };
    const Case cases[] = {
        {"room_for_the_suffix", nameMax - 7, false},
        {"one_byte_short_of_the_suffix", nameMax - 6, false},
        {"one_byte_short_of_the_longest", nameMax - 1, false},
        {"the_longest", nameMax, false},
        {"the_longest_in_two_byte_letters", nameMax, true},
        {"one_short_in_two_byte_letters", nameMax - 1, true},
    };
    for (const Case& c : cases)
    {
        for (const bool existing : {false, true})
        {
            for (const Way way : {Way::WRITE, Way::BY_NAME})
            {
                SCOPED_TRACE(std::string(c.name) + (existing ? " over a file" : " new") +
                             (way == Way::WRITE ? " at once" : " by name"));
                const std::string name = nameOfBytes(static_cast<std::size_t>(c.length), c.twoByteLetters);
                ASSERT_EQ(name.size(), static_cast<std::size_t>(c.length));
                const QString target = folder.filePath(QString::fromUtf8(name.c_str()));
                if (existing)
                {
                    ASSERT_TRUE(writeFile(target.toStdString(), "old"));
                }
                if (way == Way::WRITE)
                {
                    EXPECT_TRUE(FileReplacement::Write(target.toStdString(), writeHello));
                }
                else
                {
                    FileReplacement replacement(target.toStdString());
                    ASSERT_TRUE(replacement.IsOpen());
                    const std::string temporary = replacement.GetTemporaryName();
                    const std::string temporaryName = temporary.substr(temporary.rfind('/') + 1);
                    EXPECT_EQ(QFileInfo(QString::fromStdString(temporary)).absolutePath(),
                              QFileInfo(folder.path()).absoluteFilePath());
                    EXPECT_LE(static_cast<long>(temporaryName.size()), nameMax);
                    EXPECT_EQ(QString::fromUtf8(temporaryName.c_str()).toStdString(), temporaryName)
                        << "a letter cut in two";
                    ASSERT_TRUE(writeFile(temporary, "hello"));
                    EXPECT_TRUE(replacement.Commit());
                }
                EXPECT_EQ(readAll(target), QByteArray("hello"));
                EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                          QStringList{QString::fromUtf8(name.c_str())});
                QFile::remove(target);
            }
        }
    }
}

// Once the new file has taken the old one's name, the folder is synced, so
// that the new name outlasts a power cut (the file's bytes were synced
// before the rename).
TEST(FileReplacementTest, TheFolderIsSyncedAfterTheRename)
{
    for (const Way way : {Way::WRITE, Way::BY_NAME})
    {
        SCOPED_TRACE(way == Way::WRITE ? "written at once" : "by name");
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString canonical = QFileInfo(folder.path()).canonicalFilePath();
        const std::string target = (canonical + "/saved.tbx").toStdString();
        ASSERT_TRUE(writeFile(target, "old"));
        std::vector<std::string> calls;
        {
            SystemCallTrace trace("rename,renameat,renameat2,fsync,fdatasync,syncfs,sync");
            if (!trace.Missing().empty())
                GTEST_SKIP() << trace.Missing();
            EXPECT_EQ(replace(way, target), kReplaced);
            calls = trace.Stop();
        }
        const auto renamed = std::find_if(calls.begin(), calls.end(), [&target](const std::string& call) {
            return call.find("rename") != std::string::npos && call.find("\"" + target + "\"") != std::string::npos &&
                   call.find(") = 0") != std::string::npos;
        });
        ASSERT_NE(renamed, calls.end()) << "no rename to " << target;
        const auto synced = std::find_if(renamed, calls.end(), [&](const std::string& call) {
            return (call.find("fsync(") != std::string::npos &&
                    call.find("<" + canonical.toStdString() + ">") != std::string::npos) ||
                   call.find("syncfs(") != std::string::npos || call.find(" sync()") != std::string::npos;
        });
        std::string seen;
        for (const std::string& call : calls)
            seen += call + "\n";
        EXPECT_NE(synced, calls.end()) << "the folder is not synced after the rename; calls:\n" << seen;
    }
}

// How the new file takes the old one's owner, group and permissions, apart
// from the filesystem: what it has already is not set again; the owner where
// it may be given, else the group alone; a group or mode that cannot be
// given refuses the file, except where the filesystem keeps none of them
// (the change fails with ENOSYS, EOPNOTSUPP or ENOTSUP).
TEST(FileReplacementTest, TheNewFileTakesWhatTheFilesystemKeepsOfTheOldOnesOwnerGroupAndMode)
{
    using Attributes = FileReplacement::Attributes;
    constexpr unsigned kGroup = FileReplacement::TAKE_GROUP;
    constexpr unsigned kAll = FileReplacement::TAKE_OWNER | FileReplacement::TAKE_GROUP | FileReplacement::TAKE_MODE;
    constexpr unsigned kMode = FileReplacement::TAKE_MODE;
    struct Case
    {
        const char* name;
        Attributes has;
        Attributes wanted;
        unsigned take;
        int ownerError; // what a change of the owner (with the group) fails with
        int groupError; // what a change of the group alone fails with
        int modeError;
        bool expected;
        std::vector<std::string> expectedCalls;
    };
    const Case cases[] = {
        {"all_there_already", {100, 200, 0640}, {100, 200, 0640}, kAll, EPERM, EPERM, EPERM, true, {}},
        {"member_gives_the_group", {100, 300, 0600}, {0, 200, 0660}, kAll, EPERM, 0, 0, true,
         {"owner 0 group 200", "group 200", "mode 660"}},
        {"outsider_refused", {100, 300, 0600}, {0, 200, 0660}, kAll, EPERM, EPERM, 0, false,
         {"owner 0 group 200", "group 200"}},
        {"root_gives_owner_and_group", {0, 0, 0600}, {4321, 200, 0640}, kAll, 0, 0, 0, true,
         {"owner 4321 group 200", "mode 640"}},
        {"same_owner_other_group", {100, 300, 0600}, {100, 200, 0600}, kAll, EPERM, 0, 0, true, {"group 200"}},
        {"owner_refused_group_there", {100, 200, 0600}, {0, 200, 0600}, kAll, EPERM, EPERM, EPERM, true,
         {"owner 0 group 200"}},
        {"group_at_the_start_only", {100, 300, 0600}, {0, 200, 0660}, kGroup, 0, 0, 0, true, {"group 200"}},
        {"group_refused_at_the_start", {100, 300, 0600}, {0, 200, 0660}, kGroup, 0, EPERM, 0, false, {"group 200"}},
        {"no_groups_kept_enosys", {100, 300, 0700}, {0, 200, 0660}, kAll, ENOSYS, ENOSYS, ENOSYS, true,
         {"owner 0 group 200", "group 200", "mode 660"}},
        {"no_groups_kept_eopnotsupp", {100, 300, 0700}, {0, 200, 0660}, kGroup, 0, EOPNOTSUPP, 0, true,
         {"group 200"}},
        {"no_groups_kept_enotsup", {100, 300, 0700}, {0, 200, 0660}, kGroup, 0, ENOTSUP, 0, true, {"group 200"}},
        {"group_lost_to_a_disk_error", {100, 300, 0600}, {100, 200, 0600}, kGroup, 0, EIO, 0, false, {"group 200"}},
        {"no_modes_kept", {100, 200, 0700}, {100, 200, 0640}, kAll, 0, 0, ENOSYS, true, {"mode 640"}},
        {"mode_refused", {100, 200, 0600}, {100, 200, 0640}, kAll, 0, 0, EPERM, false, {"mode 640"}},
        {"mode_lost_to_a_disk_error", {100, 200, 0600}, {100, 200, 0640}, kAll, 0, 0, EIO, false, {"mode 640"}},
        {"new_file_mode_there", {100, 200, 0644}, {100, 200, 0644}, kMode, EPERM, EPERM, EPERM, true, {}},
        {"new_file_on_fat", {65534, 65534, 0700}, {65534, 65534, 0644}, kMode, 0, 0, ENOSYS, true, {"mode 644"}},
        {"new_file_mode_given", {100, 200, 0600}, {100, 200, 0664}, kMode, 0, 0, 0, true, {"mode 664"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> calls;
        FileReplacement::AttributeCalls changes;
        changes.ChangeOwner = [&](uid_t owner, gid_t group) {
            const bool alone = owner == static_cast<uid_t>(-1);
            calls.push_back(alone ? "group " + std::to_string(group)
                                  : "owner " + std::to_string(owner) + " group " + std::to_string(group));
            return alone ? c.groupError : c.ownerError;
        };
        changes.ChangeMode = [&](mode_t mode) {
            char text[16];
            std::snprintf(text, sizeof text, "mode %o", static_cast<unsigned>(mode));
            calls.push_back(text);
            return c.modeError;
        };
        EXPECT_EQ(FileReplacement::TakeAttributes(c.has, c.wanted, c.take, changes), c.expected);
        EXPECT_EQ(calls, c.expectedCalls);
    }
}
