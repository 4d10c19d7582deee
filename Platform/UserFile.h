#pragma once
// How the program reaches a file the user names (chosen in a file dialog,
// typed): no such name can hold the program, and no link another user
// planted can send a read or a write to another file.
//
// A file is read only when it is a regular file: a named pipe, a socket, a
// device or a folder is refused before anything waits on it or reads from
// it (opening a pipe for reading would wait until something writes to it).
//
// Symbolic links on the way (the file's own name and the folders on its
// path) are followed only where the kernel's protected-symlinks rule lets an
// open follow them, whatever the machine's setting (fs.protected_symlinks):
// a link in a folder that is sticky and that everyone may write to (/tmp, a
// team's shared folder) is followed only when it belongs to the user or to
// the folder's owner. Anyone may put a link there, and another user's link
// would point the user's read or save at a file of the link maker's choosing
// (one of the user's own). Links elsewhere, and the user's own, are
// followed. The rule holds for root too.
//
// This header includes no Qt header.
#include <optional>
#include <string>

#include <sys/types.h>

class UserFile
{
public:
    UserFile() = delete;

    // A descriptor open for reading on the regular file named fileName
    // (UTF-8), whose reads wait for the data as on any regular file, closed
    // on exec; the caller closes it. -1 when the name cannot be reached (also
    // through a link the rule above refuses), is not a regular file, or
    // cannot be opened. Never waits.
    static int OpenForReading(const std::string& fileName);

    // The name a write to fileName (UTF-8) changes: fileName with every
    // symbolic link on its way replaced by where it points, so that no part
    // of the name returned is a link. The file itself need not exist (also
    // where a link points to a file not made yet). Nothing when a link on
    // the way may not be followed, the links go round (more than 40 met),
    // or a folder on the way cannot be reached.
    static std::optional<std::string> FollowLinks(const std::string& fileName);

    // Whether a process whose user is follower may follow a link of
    // linkOwner that is in a folder of folderOwner with mode folderMode.
    static bool MayFollowLink(uid_t linkOwner, uid_t folderOwner, mode_t folderMode, uid_t follower);
};
