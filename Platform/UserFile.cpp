#include "Platform/UserFile.h"

#include <cerrno>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// As many links as the kernel follows in one name before it gives up.
constexpr int kMaximumLinks = 40;

// A descriptor closed with the object.
class Descriptor
{
public:
    explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
    ~Descriptor()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(descriptor_, other.descriptor_);
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return descriptor_; }
    bool IsOpen() const { return descriptor_ >= 0; }

private:
    int descriptor_;
};

// Where a name leads once its links are followed: the folder holding its
// last part, open on that folder (not on a name, which anyone who may write
// on the way could change meanwhile), that last part, and the whole name
// through real folders only.
struct Destination
{
    Descriptor Folder;
    std::string Name;
    std::string Path;
    // What is there (not following a link), when there is anything.
    bool Exists = false;
    struct stat Status = {};
};

// Puts the parts of name onto pending, to be taken from the back in the
// order they come. A name ending in a slash names a folder: its last part
// is then ".", which no file is.
void pushParts(std::vector<std::string>& pending, const std::string& name)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < name.size())
    {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (end > start)
            parts.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    if (!name.empty() && name.back() == '/')
        parts.emplace_back(".");
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
}

// Where the link open on link (O_PATH) points; empty when unknown.
std::string linkTarget(int link, off_t size)
{
    std::string target(static_cast<std::size_t>(size > 0 ? size : 255) + 1, '\0');
    for (;;)
    {
        const ssize_t length = ::readlinkat(link, "", target.data(), target.size());
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) < target.size())
        {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        // Changed since it was looked at: a larger buffer.
        target.resize(target.size() * 2);
    }
}

// Walks fileName part by part as the kernel does, each part looked up in
// the folder reached so far (held open), every link checked against the
// rule before it is followed. False when the name cannot be walked to its
// last part or a link on the way is refused.
bool walk(const std::string& fileName, Destination& destination)
{
    if (fileName.empty())
        return false;
    std::vector<std::string> pending;
    pushParts(pending, fileName);
    const bool absolute = fileName.front() == '/';
    Descriptor folder(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::string path = absolute ? "/" : "";
    const uid_t follower = ::geteuid();
    int links = 0;
    while (folder.IsOpen() && !pending.empty())
    {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        const bool last = pending.empty();
        if (name != "." && name != "..")
        {
            struct stat status;
            if (::fstatat(folder.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            {
                if (errno != ENOENT || !last)
                    return false;
                destination = {std::move(folder), name, path + name, false, {}};
                return true;
            }
            if (S_ISLNK(status.st_mode))
            {
                // The link looked at, its owner and where it points are all
                // read from one open link: swapping it meanwhile changes none.
                const Descriptor link(::openat(folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
                struct stat linkStatus;
                struct stat folderStatus;
                if (!link.IsOpen() || ::fstat(link.Get(), &linkStatus) != 0 || !S_ISLNK(linkStatus.st_mode) ||
                    ::fstat(folder.Get(), &folderStatus) != 0 || ++links > kMaximumLinks ||
                    !UserFile::MayFollowLink(linkStatus.st_uid, folderStatus.st_uid, folderStatus.st_mode, follower))
                    return false;
                const std::string target = linkTarget(link.Get(), linkStatus.st_size);
                if (target.empty())
                    return false;
                if (target.front() == '/')
                {
                    folder = Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                    path = "/";
                }
                pushParts(pending, target);
                continue;
            }
            if (last)
            {
                destination = {std::move(folder), name, path + name, true, status};
                return true;
            }
        }
        else if (last)
            return false;
        // A folder on the way (never a link: a link put at its name since
        // it was looked at is not followed).
        Descriptor next(::openat(folder.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        folder = std::move(next);
        path += name + "/";
    }
    return false;
}
}

bool UserFile::MayFollowLink(uid_t linkOwner, uid_t folderOwner, mode_t folderMode, uid_t follower)
{
    if (linkOwner == follower)
        return true;
    if ((folderMode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH))
        return true;
    return linkOwner == folderOwner;
}

std::optional<std::string> UserFile::FollowLinks(const std::string& fileName)
{
    Destination destination;
    if (!walk(fileName, destination))
        return std::nullopt;
    return destination.Path;
}

int UserFile::OpenForReading(const std::string& fileName)
{
    Destination destination;
    // Only a regular file is opened: opening a device may do something.
    if (!walk(fileName, destination) || !destination.Exists || !S_ISREG(destination.Status.st_mode))
        return -1;
    // Whatever is put at the name since it was looked at is checked again
    // on what was opened; opened without waiting, as a pipe put there would
    // wait for a writer, and a link put there is not followed.
    const int descriptor = ::openat(destination.Folder.Get(), destination.Name.c_str(),
                                    O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return -1;
    struct stat status;
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || flags == -1 ||
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}
