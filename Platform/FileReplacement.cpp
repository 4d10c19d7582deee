#include "Platform/FileReplacement.h"

#include "Platform/ProcessSignals.h"
#include "Platform/UserFile.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QString>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Names tried for the temporary file before giving up.
constexpr int kNameAttempts = 64;

// The folder a file is in ("." for a bare name, "/" for one at the top).
std::string folderOf(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

// A name for the temporary file beside name: "name.XXXXXX" with six random
// letters and digits, where that fits the folder's longest name; else name
// cut short (between letters, not inside one) to make room for the suffix.
std::string temporaryCandidate(const std::string& name, long nameMax)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr std::size_t kSuffix = 7;
    const std::size_t slash = name.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::string candidate = name;
    const std::size_t room = nameMax > static_cast<long>(kSuffix) ? static_cast<std::size_t>(nameMax) - kSuffix : 0;
    if (candidate.size() - start > room)
    {
        std::size_t cut = start + room;
        // UTF-8 continuation bytes (10xxxxxx) do not begin a letter.
        while (cut > start && (static_cast<unsigned char>(candidate[cut]) & 0xC0) == 0x80)
            --cut;
        candidate.resize(cut);
    }
    candidate += '.';
    for (int i = 0; i < 6; ++i)
        candidate += kLetters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof kLetters - 1))];
    return candidate;
}

// The permissions a new file gets from the user's umask (0666 less it).
mode_t newFileMode()
{
    // Read without changing it: umask() sets it, also for the other threads.
    if (std::FILE* status = std::fopen("/proc/self/status", "re"))
    {
        char line[256];
        unsigned int mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return static_cast<mode_t>(0666 & ~mask);
    }
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return 0666 & ~mask;
}

// The changes of attributes, on the file open on descriptor.
FileReplacement::AttributeCalls callsOn(int descriptor)
{
    FileReplacement::AttributeCalls calls;
    calls.ChangeOwner = [descriptor](uid_t owner, gid_t group) {
        return ::fchown(descriptor, owner, group) == 0 ? 0 : errno;
    };
    calls.ChangeMode = [descriptor](mode_t mode) { return ::fchmod(descriptor, mode) == 0 ? 0 : errno; };
    return calls;
}

// The attributes of the file open on descriptor; false when unknown.
bool attributesOf(int descriptor, FileReplacement::Attributes& attributes)
{
    struct stat status;
    if (::fstat(descriptor, &status) != 0)
        return false;
    attributes = {status.st_uid, status.st_gid, status.st_mode & 07777};
    return true;
}

// Whether a change of attributes failed because the filesystem keeps none
// (FAT through FUSE answers ENOSYS).
bool keepsNone(int error)
{
    return error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

// Syncs the folder of name, so that a rename in it outlasts a power cut.
// False only when the disk failed: a folder the user may not read cannot be
// opened to be synced, and some filesystems sync no folders.
bool syncFolder(const std::string& name)
{
    const int folder = ::open(folderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return true;
    const bool synced = ::fsync(folder) == 0 || errno == EINVAL || keepsNone(errno);
    ::close(folder);
    return synced;
}

// Whether name is (still) the file open on descriptor, not something put in
// its place.
bool isSameFile(const std::string& name, int descriptor)
{
    struct stat atName;
    struct stat opened;
    return ::lstat(name.c_str(), &atName) == 0 && ::fstat(descriptor, &opened) == 0 && atName.st_dev == opened.st_dev &&
           atName.st_ino == opened.st_ino;
}
}

FileReplacement::FileReplacement(const std::string& fileName) : fileName_(fileName)
{
    if (fileName.empty())
        return;
    // The file a write changes: where the name's links lead. A link the
    // user may not follow refuses the target before anything is made.
    const std::optional<std::string> finalName = UserFile::FollowLinks(fileName);
    if (!finalName)
        return;
    finalName_ = *finalName;
    // Looked at without following a link: the name has none once its links
    // are followed, and one put there since is refused as something that
    // is not a regular file.
    struct stat status;
    const bool existing = ::lstat(finalName_.c_str(), &status) == 0;
    if (existing)
    {
        // The temporary file would take the place of a device or a pipe
        // itself; a file the user may not change is left alone.
        if (!S_ISREG(status.st_mode) || ::access(finalName_.c_str(), W_OK) != 0)
            return;
    }
    else if (errno != ENOENT)
        return;
    // The longest name the folder takes; without an answer, Linux's.
    long nameMax = ::pathconf(folderOf(finalName_).c_str(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = NAME_MAX;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt)
    {
        const std::string candidate = temporaryCandidate(finalName_, nameMax);
        // Made new, never an existing file, and readable by the user alone
        // while it is written: a private file's contents never show in a
        // file others may open. It gets its permissions at Commit. Kept
        // among the files removed when the process is ended before it is
        // put in place.
        const int descriptor =
            ProcessSignals::CreateTemporaryFile(candidate.c_str(), O_WRONLY | O_CLOEXEC, 0600, temporaryEntry_);
        if (descriptor >= 0)
        {
            descriptor_ = descriptor;
            temporaryName_ = candidate;
            // A file the user cannot leave in its group is refused before
            // anything is written (a video may take long).
            Attributes has;
            if (existing && (!attributesOf(descriptor_, has) ||
                             !TakeAttributes(has, {status.st_uid, status.st_gid, status.st_mode & 0777}, TAKE_GROUP,
                                             callsOn(descriptor_))))
                Discard();
            return;
        }
        if (errno != EEXIST)
            return;
    }
}

FileReplacement::~FileReplacement()
{
    Discard();
}

void FileReplacement::Discard()
{
    if (descriptor_ >= 0)
    {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (temporaryName_.empty())
        return;
    ::unlink(temporaryName_.c_str());
    // Forgotten once gone: until then, an end of the process removes it.
    ProcessSignals::ForgetTemporaryFile(temporaryEntry_);
    temporaryEntry_ = -1;
    temporaryName_.clear();
}

bool FileReplacement::Commit()
{
    if (temporaryName_.empty())
        return false;
    // Everything acts on the file made at the start, never through its name,
    // which anyone who may write to the folder could point elsewhere.
    bool ok = false;
    Attributes has;
    struct stat target;
    if (attributesOf(descriptor_, has))
    {
        if (::lstat(finalName_.c_str(), &target) == 0)
        {
            // Whatever took the target's place meanwhile (a link too, whose
            // file's owner and permissions are not the target's) is refused
            // as at the start. Only the read, write and execute bits are
            // taken.
            ok = S_ISREG(target.st_mode) &&
                 TakeAttributes(has, {target.st_uid, target.st_gid, target.st_mode & 0777},
                                TAKE_OWNER | TAKE_GROUP | TAKE_MODE, callsOn(descriptor_));
        }
        else
        {
            // A new file's permissions as any program's (the user's umask
            // applies).
            ok = errno == ENOENT &&
                 TakeAttributes(has, {has.Owner, has.Group, newFileMode()}, TAKE_MODE, callsOn(descriptor_));
        }
    }
    ok = ok && ::fsync(descriptor_) == 0 && isSameFile(temporaryName_, descriptor_);
    const int descriptor = descriptor_;
    descriptor_ = -1;
    ok = ::close(descriptor) == 0 && ok;
    if (ok && ::rename(temporaryName_.c_str(), finalName_.c_str()) == 0)
    {
        // Forgotten once renamed: an end of the process meanwhile finds the
        // file no longer at the temporary name and leaves the target.
        ProcessSignals::ForgetTemporaryFile(temporaryEntry_);
        temporaryEntry_ = -1;
        temporaryName_.clear();
        return syncFolder(finalName_);
    }
    Discard();
    return false;
}

bool FileReplacement::TakeAttributes(const Attributes& has, const Attributes& wanted, unsigned take,
                                     const AttributeCalls& calls)
{
    Attributes now = has;
    if ((take & TAKE_OWNER) != 0 && now.Owner != wanted.Owner && calls.ChangeOwner(wanted.Owner, wanted.Group) == 0)
    {
        now.Owner = wanted.Owner;
        now.Group = wanted.Group;
    }
    if ((take & (TAKE_OWNER | TAKE_GROUP)) != 0 && now.Group != wanted.Group)
    {
        const int error = calls.ChangeOwner(static_cast<uid_t>(-1), wanted.Group);
        if (error != 0 && !keepsNone(error))
            return false;
    }
    if ((take & TAKE_MODE) != 0 && now.Mode != wanted.Mode)
    {
        const int error = calls.ChangeMode(wanted.Mode);
        if (error != 0 && !keepsNone(error))
            return false;
    }
    return true;
}

bool FileReplacement::Write(const std::string& fileName, const std::function<bool(QIODevice&)>& write)
{
    if (!write)
        return false;
    FileReplacement replacement(fileName);
    if (!replacement.IsOpen())
        return false;
    // Written through the file made at the start, not by its name; the
    // replacement closes it. Exceptions from write leave the device closed
    // and the replacement discarded, in that order.
    QFile file;
    if (!file.open(replacement.descriptor_, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return false;
    // The last buffered bytes are written by the flush, checked here; the
    // close of the file is checked by Commit.
    const bool written = write(file) && file.error() == QFileDevice::NoError && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError)
        return false;
    return replacement.Commit();
}
