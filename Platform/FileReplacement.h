#pragma once
// Files written whole or not at all: the bytes go to a new temporary file
// beside the target, and only a file whose every write, flush and sync to
// disk succeeded replaces the target. On any failure the temporary file is
// removed and whatever the target held before is still there.
//
// This header includes no Qt header.
#include <functional>
#include <string>

class QIODevice;

class FileReplacement
{
public:
    FileReplacement() = delete;

    // Calls write with a device open on the temporary file; true when write
    // returned true and the complete file took the target's place (an
    // existing target's permissions are kept). A target that exists and is
    // not a regular file (a folder, a device, a pipe) is refused. Exceptions
    // from write pass on, the temporary file removed.
    static bool Write(const std::string& fileName, const std::function<bool(QIODevice&)>& write);
};
