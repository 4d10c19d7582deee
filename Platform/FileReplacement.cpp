#include "Platform/FileReplacement.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QString>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Names tried for the temporary file before giving up.
constexpr int kNameAttempts = 64;

// The file a write to name changes: name itself, or where its chain of
// symbolic links ends (also when that file does not exist yet).
std::string resolveLinks(const std::string& name)
{
    QFileInfo info(QString::fromStdString(name));
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? name : info.filePath().toStdString();
}

// "name.XXXXXX" with six random letters and digits.
std::string temporaryCandidate(const std::string& name)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string candidate = name + '.';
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

// Whether the file open on descriptor can have the group of target: it has
// it already, or it is given it now (the user's own groups only, unless
// root).
bool takeGroup(int descriptor, const struct stat& target)
{
    struct stat own;
    if (::fstat(descriptor, &own) != 0)
        return false;
    return own.st_gid == target.st_gid || ::fchown(descriptor, static_cast<uid_t>(-1), target.st_gid) == 0;
}

// Gives the file open on descriptor the owner and group of target; where the
// owner cannot be given (only root gives a file away) the user stays its
// owner and it takes the group alone. False when the group cannot be given.
bool takeOwnerAndGroup(int descriptor, const struct stat& target)
{
    struct stat own;
    if (::fstat(descriptor, &own) != 0)
        return false;
    if (own.st_uid != target.st_uid && ::fchown(descriptor, target.st_uid, target.st_gid) == 0)
        return true;
    return takeGroup(descriptor, target);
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
    finalName_ = resolveLinks(fileName);
    struct stat status;
    const bool existing = ::stat(finalName_.c_str(), &status) == 0;
    if (existing)
    {
        // The temporary file would take the place of a device or a pipe
        // itself; a file the user may not change is left alone.
        if (!S_ISREG(status.st_mode) || ::access(finalName_.c_str(), W_OK) != 0)
            return;
    }
    else if (errno != ENOENT)
        return;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt)
    {
        const std::string candidate = temporaryCandidate(finalName_);
        // Made new, never an existing file, and readable by the user alone
        // while it is written: a private file's contents never show in a
        // file others may open. It gets its permissions at Commit.
        const int descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor >= 0)
        {
            descriptor_ = descriptor;
            temporaryName_ = candidate;
            // A file the user cannot leave in its group is refused before
            // anything is written (a video may take long).
            if (existing && !takeGroup(descriptor_, status))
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
    temporaryName_.clear();
}

bool FileReplacement::Commit()
{
    if (temporaryName_.empty())
        return false;
    // Everything acts on the file made at the start, never through its name,
    // which anyone who may write to the folder could point elsewhere.
    bool ok = false;
    struct stat target;
    if (::stat(finalName_.c_str(), &target) == 0)
    {
        // Whatever took the target's place meanwhile is refused as at the
        // start. Only the read, write and execute bits are taken.
        ok = S_ISREG(target.st_mode) && takeOwnerAndGroup(descriptor_, target) &&
             ::fchmod(descriptor_, target.st_mode & 0777) == 0;
    }
    else
    {
        // A new file's permissions as any program's (the user's umask applies).
        ok = errno == ENOENT && ::fchmod(descriptor_, newFileMode()) == 0;
    }
    ok = ok && ::fsync(descriptor_) == 0 && isSameFile(temporaryName_, descriptor_);
    const int descriptor = descriptor_;
    descriptor_ = -1;
    ok = ::close(descriptor) == 0 && ok;
    if (ok && ::rename(temporaryName_.c_str(), finalName_.c_str()) == 0)
    {
        temporaryName_.clear();
        return true;
    }
    Discard();
    return false;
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
