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

bool syncToDisk(const std::string& name)
{
    const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    return ::close(descriptor) == 0 && synced;
}
}

FileReplacement::FileReplacement(const std::string& fileName) : fileName_(fileName)
{
    if (fileName.empty())
        return;
    finalName_ = resolveLinks(fileName);
    struct stat status;
    if (::stat(finalName_.c_str(), &status) == 0)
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
            ::close(descriptor);
            temporaryName_ = candidate;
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
    if (temporaryName_.empty())
        return;
    ::unlink(temporaryName_.c_str());
    temporaryName_.clear();
}

bool FileReplacement::Commit()
{
    if (temporaryName_.empty())
        return false;
    bool ok = syncToDisk(temporaryName_);
    struct stat target;
    if (ok && ::stat(finalName_.c_str(), &target) == 0)
    {
        // Whatever took the target's place meanwhile is refused as at the start.
        ok = S_ISREG(target.st_mode) && ::chmod(temporaryName_.c_str(), target.st_mode & 07777) == 0;
    }
    else if (ok)
    {
        // A new file's permissions as any program's (the user's umask applies).
        ok = errno == ENOENT && ::chmod(temporaryName_.c_str(), newFileMode()) == 0;
    }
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
    // Exceptions from write leave the file closed and the replacement
    // discarded, in that order.
    QFile file(QString::fromStdString(replacement.GetTemporaryName()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The last buffered bytes are written by the flush, and a failure of the
    // close is kept as the file's error: both are checked.
    const bool written = write(file) && file.error() == QFileDevice::NoError && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError)
        return false;
    return replacement.Commit();
}
