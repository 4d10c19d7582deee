#pragma once

#include <cstdio>

#include <mkvmuxer/mkvmuxer.h>

// libwebm's writer interface on a file that is already open: the writer
// writes through a duplicate of the descriptor it is given, never opening a
// file by its name, so what is put at the file's name meanwhile is never
// written. Every write and seek result is kept, so the muxer and the video
// writer learn of a full disk or a file that could not be opened at all.
class MkvWriter : public mkvmuxer::IMkvWriter {
public:
    // descriptor: a file open for writing, at its start; it stays the
    // caller's (the writer closes only its duplicate). Whether the writer
    // could take it: IsOpen().
    explicit MkvWriter(int descriptor);
    // Closes the file if Finalize was not called.
    ~MkvWriter() override;

    MkvWriter(const MkvWriter&) = delete;
    MkvWriter& operator=(const MkvWriter&) = delete;

    // 0 on success, -1 when the file is not open or the bytes were not all written.
    mkvmuxer::int32 Write(const void* buf, mkvmuxer::uint32 len) override;
    // The current offset from the start of the file, -1 when unknown.
    mkvmuxer::int64 Position() const override;
    // Moves to position from the start of the file: 0 on success, -1 on failure.
    mkvmuxer::int32 Position(mkvmuxer::int64 position) override;
    // True: libwebm rewrites sizes and cues in place when finalising.
    bool Seekable() const override;
    void ElementStartNotify(mkvmuxer::uint64 element_id, mkvmuxer::int64 position) override;

    // Flushes the file and closes the writer's duplicate of it. False when
    // the file never opened, or a write, seek, flush or close failed at any
    // point.
    bool Finalize();

    bool IsOpen() const { return fileHandle_ != nullptr; }
    // A write or seek has failed, or the file could not be created.
    bool HasFailed() const { return failed_; }

private:
    std::FILE* fileHandle_ = nullptr;
    bool failed_ = false;
};
