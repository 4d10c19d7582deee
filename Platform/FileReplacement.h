#pragma once
// Files written whole or not at all: the bytes go to a new temporary file
// beside the target (in its folder, so that one rename puts it in place),
// and only a complete file replaces the target. On any failure the temporary
// file is removed and whatever the target held before is still there.
//
// Two ways of use. Write writes a whole file at once through a device.
// An object of the class stands for one replacement that takes a while (the
// video muxers):
//
//   FileReplacement replacement(target);
//   if (replacement.IsOpen())
//       ... write through replacement.GetDescriptor() (or a duplicate of
//       it, closed again) ...
//   bool done = ok && replacement.Commit();
//   // without Commit, the destructor removes the temporary file
//
// The temporary file is made new (never an existing file) and from then on
// reached through its descriptor alone, never opened by its name again:
// whoever may write in the folder cannot point the name elsewhere. Its name
// is the target's with a dot and six letters added, shortened where the
// target's name is too long for that (any name the folder takes can be
// saved to).
//
// A process ended before Commit by SIGTERM (a logout, a shutdown, kill),
// SIGHUP or SIGINT, or by exit (Qt's when the X connection goes), removes the
// temporary file on its way out and leaves the target as it was
// (ProcessSignals keeps the file; main takes the signals). Only the
// temporary name is removed, and only while it still holds the file made: a
// signal after the rename leaves the new file in place. SIGKILL and a power
// cut leave the temporary file.
//
// The target itself is never opened: until Commit it keeps what it held.
// A target that exists and is not a regular file (a folder, a device, a
// pipe) or that the user may not write to is refused, and so is a target in
// a folder where no file can be made. A symbolic link is followed where
// the protected-symlinks rule lets an open follow it (Platform/UserFile): the
// file it points to is replaced, the link stays. Another user's link in a
// sticky folder everyone may write to (/tmp) refuses the target, before
// anything is made. A hard link is not followed: the other names keep the
// old file.
//
// The new file takes the place of the old one with its group, its owner
// where the process may set it (root may; anyone else becomes the owner) and
// its read, write and execute bits (never set-user-id, set-group-id or
// sticky). A target whose group the new file cannot have (the user is not in
// it) is refused at the start, before anything is written, and so is one
// whose group changed to such a group by Commit: the file would otherwise
// pass to the user's group and be lost to the people who shared it. On a
// filesystem that keeps no permissions, owners or groups (FAT: a memory
// card, a stick), the new file is as the filesystem makes it.
//
// This header includes no Qt header.
#include <functional>
#include <string>

#include <sys/types.h>

class QIODevice;

class FileReplacement
{
public:
    // Makes the temporary file (empty) for fileName (UTF-8). Whether it
    // could be made: IsOpen().
    explicit FileReplacement(const std::string& fileName);
    // Removes the temporary file if Commit did not put it in place.
    ~FileReplacement();

    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // The temporary file was made and is neither committed nor discarded.
    bool IsOpen() const { return !temporaryName_.empty(); }
    // The file that is being replaced (UTF-8), as given.
    const std::string& GetFileName() const { return fileName_; }
    // Where the new file is written (UTF-8); empty when not open. Writers
    // never open it by this name: see GetDescriptor.
    const std::string& GetTemporaryName() const { return temporaryName_; }
    // The temporary file, open for writing from its making to Commit or
    // Discard, at its start; -1 when not open. A writer writes through it or
    // through a duplicate of it (dup), which it closes before Commit.
    int GetDescriptor() const { return descriptor_; }

    // Gives the temporary file an existing target's group, owner and
    // permissions, or a new file's (0666 less the umask), syncs it to the
    // disk, renames it over the target and syncs the folder, so that the new
    // name outlasts a power cut. Until then the file is the user's alone
    // (0600). True when the new file is in place; on failure the temporary
    // file is removed and the target is as it was (except where the folder
    // could not be synced after the rename: the new file is in place then,
    // and the failure is reported all the same). The writer must have
    // written out and closed what it opened before.
    bool Commit();
    // Removes the temporary file; the target stays as it was.
    void Discard();

    // Calls write with a device open on the temporary file; true when write
    // returned true and the complete file took the target's place (every
    // write, the flush and the sync to disk checked). Exceptions from write
    // pass on, the temporary file removed.
    static bool Write(const std::string& fileName, const std::function<bool(QIODevice&)>& write);

    // The owner, group and read, write and execute bits (0777) of a file.
    struct Attributes
    {
        uid_t Owner = 0;
        gid_t Group = 0;
        mode_t Mode = 0;
    };
    // Which of them a file takes (bits of the three).
    static constexpr unsigned TAKE_GROUP = 1;
    static constexpr unsigned TAKE_OWNER = 2;
    static constexpr unsigned TAKE_MODE = 4;
    // What changes them on the file being written (fchown, with -1 for
    // what stays, and fchmod): 0, or the errno of the failure.
    struct AttributeCalls
    {
        std::function<int(uid_t owner, gid_t group)> ChangeOwner;
        std::function<int(mode_t mode)> ChangeMode;
    };
    // Whether a file with the attributes has can take those of wanted that
    // take names. What it has already is not set again. The owner goes with
    // the group where it may be given (only root gives a file away); where
    // not, the user stays the owner and the group is given alone. A group or
    // mode the file cannot be given refuses the file, except where the
    // filesystem keeps none (the call fails with ENOSYS, EOPNOTSUPP or
    // ENOTSUP): there the file is taken as the filesystem made it.
    static bool TakeAttributes(const Attributes& has, const Attributes& wanted, unsigned take,
                               const AttributeCalls& calls);

private:
    std::string fileName_;
    // The file that is replaced: the target, or where its link points.
    std::string finalName_;
    std::string temporaryName_;
    // The temporary file, open from its making to Commit: its permissions
    // and the sync act on this file, whatever is put at its name meanwhile.
    int descriptor_ = -1;
    // The temporary file among those removed when the process is ended
    // (ProcessSignals::CreateTemporaryFile), or -1.
    int temporaryEntry_ = -1;
};
