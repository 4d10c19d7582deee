#pragma once
// Files written whole or not at all: the bytes go to a new temporary file
// beside the target (in its folder, so that one rename puts it in place),
// and only a complete file replaces the target. On any failure the temporary
// file is removed and whatever the target held before is still there.
//
// Two ways of use. Write writes a whole file at once through a device.
// An object of the class stands for one replacement that takes a while, by
// writers that open a file by its name (the video muxers):
//
//   FileReplacement replacement(target);
//   if (replacement.IsOpen())
//       ... write to replacement.GetTemporaryName() and close it ...
//   bool done = ok && replacement.Commit();
//   // without Commit, the destructor removes the temporary file
//
// The target itself is never opened: until Commit it keeps what it held.
// A target that exists and is not a regular file (a folder, a device, a
// pipe) or that the user may not write to is refused, and so is a target in
// a folder where no file can be made. A symbolic link is followed: the file
// it points to is replaced, the link stays; a hard link is not: the other
// names keep the old file.
//
// The new file takes the place of the old one with its group, its owner
// where the process may set it (root may; anyone else becomes the owner) and
// its read, write and execute bits (never set-user-id, set-group-id or
// sticky). A target whose group the new file cannot have (the user is not in
// it) is refused at the start, before anything is written, and so is one
// whose group changed to such a group by Commit: the file would otherwise
// pass to the user's group and be lost to the people who shared it.
//
// This header includes no Qt header.
#include <functional>
#include <string>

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
    // Where the new file is written (UTF-8); empty when not open.
    const std::string& GetTemporaryName() const { return temporaryName_; }

    // Gives the temporary file an existing target's group, owner and
    // permissions, or a new file's (0666 less the umask), syncs it to the
    // disk and renames it over the target. Until then it is the user's alone
    // (0600). True when the new file is in place; on failure the temporary
    // file is removed and the target is as it was. The writer must have
    // closed the file before.
    bool Commit();
    // Removes the temporary file; the target stays as it was.
    void Discard();

    // Calls write with a device open on the temporary file; true when write
    // returned true and the complete file took the target's place (every
    // write, the flush and the sync to disk checked). Exceptions from write
    // pass on, the temporary file removed.
    static bool Write(const std::string& fileName, const std::function<bool(QIODevice&)>& write);

private:
    std::string fileName_;
    // The file that is replaced: the target, or where its link points.
    std::string finalName_;
    std::string temporaryName_;
    // The temporary file, open from its making to Commit: its permissions
    // and the sync act on this file, whatever is put at its name meanwhile.
    int descriptor_ = -1;
};
