/*
 * Carries libwebm's output through a stdio stream opened on a duplicated descriptor. The
 * constructor makes the stream, writes and seeks go through it, and Finalize or the destructor
 * closes it. The failure flag is never cleared, so Finalize still reports an error from a much
 * earlier call.
 */
#include "BaseEngine/Video/MkvWriter.h"

#include <fcntl.h>
#include <unistd.h>

MkvWriter::MkvWriter(int descriptor)
{
    const int duplicate = descriptor < 0 ? -1 : ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (duplicate >= 0) {
        // "wb" on a descriptor truncates nothing: the bytes go where it is.
        fileHandle_ = ::fdopen(duplicate, "wb");
        // fdopen takes over the descriptor only on success; after a failure it must be closed here
        // or it leaks.
        if (fileHandle_ == nullptr) {
            ::close(duplicate);
        }
    }
    failed_ = fileHandle_ == nullptr;
}

MkvWriter::~MkvWriter()
{
    if (fileHandle_ != nullptr) {
        std::fclose(fileHandle_);
    }
}

mkvmuxer::int32 MkvWriter::Write(const void* buf, mkvmuxer::uint32 len)
{
    if (fileHandle_ == nullptr) {
        failed_ = true;
        return -1;
    }
    if (len == 0) {
        return 0;
    }
    // stdio buffers the bytes, so a full disk may show only at a later write, seek or the final
    // flush.
    if (buf == nullptr || std::fwrite(buf, 1, len, fileHandle_) != len) {
        failed_ = true;
        return -1;
    }
    return 0;
}

mkvmuxer::int64 MkvWriter::Position() const
{
    if (fileHandle_ == nullptr) {
        return -1;
    }
    return static_cast<mkvmuxer::int64>(ftello(fileHandle_));
}

mkvmuxer::int32 MkvWriter::Position(mkvmuxer::int64 position)
{
    if (fileHandle_ == nullptr || position < 0 ||
        fseeko(fileHandle_, static_cast<off_t>(position), SEEK_SET) != 0) {
        failed_ = true;
        return -1;
    }
    return 0;
}

bool MkvWriter::Seekable() const
{
    return true;
}

void MkvWriter::ElementStartNotify(mkvmuxer::uint64 element_id, mkvmuxer::int64 position)
{
}

bool MkvWriter::Finalize()
{
    if (fileHandle_ != nullptr) {
        if (std::fflush(fileHandle_) != 0) {
            failed_ = true;
        }
        if (std::fclose(fileHandle_) != 0) {
            failed_ = true;
        }
        // fclose ends the stream even when it fails, so the pointer is cleared either way and the
        // destructor cannot close it twice.
        fileHandle_ = nullptr;
    }
    return !failed_;
}
