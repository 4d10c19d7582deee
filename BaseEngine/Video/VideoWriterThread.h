#pragma once
// A video writer fed from another thread: frames are copied into a short
// queue and converted, encoded and muxed on a thread of their own, so that
// the next frame is rendered while the previous one is encoded. The frames
// reach the writer in the order given, so the file is the same as with the
// writer alone.
//
// Failures of the writer are raised at the next call on the feeding thread
// (AddArgbFrame, WritePackets or Finalize) as std::runtime_error.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class VideoWriter;

class VideoWriterThread
{
public:
    // frameBytes: the size of one frame; queueDepth: frames waiting at most.
    VideoWriterThread(std::unique_ptr<VideoWriter> writer, std::size_t frameBytes, int queueDepth = 2);
    // Discards the writer if Finalize has not run (its unfinished file goes with it).
    ~VideoWriterThread();
    VideoWriterThread(const VideoWriterThread&) = delete;
    VideoWriterThread& operator=(const VideoWriterThread&) = delete;

    // Copies the frame into the queue; waits while the queue is full.
    void AddArgbFrame(const std::uint8_t* buffer, bool isBeginningText);
    // Queues the frame itself (of the frame size given at construction),
    // without a copy; waits while the queue is full. Returns a buffer of the
    // frame size whose frame has been written, free for the caller (its
    // content is some earlier frame), or null when there is none yet.
    std::unique_ptr<std::uint8_t[]> AddArgbFrame(std::unique_ptr<std::uint8_t[]> frame, bool isBeginningText);
    // Queues the frame queued last once more (VideoWriter::AddRepeatedFrame);
    // waits while the queue is full.
    void AddRepeatedFrame();
    // Raises a failure of the writer; the packets are written by the thread.
    void WritePackets();
    // Waits for the queued frames, then finishes the file as
    // VideoWriter::Finalize does (and throws as it does).
    void Finalize(bool flush);
    // Stops the thread and releases the writer with its unfinished file.
    void Discard();

private:
    struct Item
    {
        // Null for a repeat of the frame before.
        std::unique_ptr<std::uint8_t[]> Frame;
        bool IsBeginningText = false;
    };
    // Waits for room in the queue; returns a spare frame buffer, or null.
    std::unique_ptr<std::uint8_t[]> waitForRoom(std::unique_lock<std::mutex>& lock);
    void run();
    // Stops the thread after the queued frames (drain) or at once.
    void stop(bool drain);
    void raiseFailure();

    std::unique_ptr<VideoWriter> writer_;
    std::size_t frameBytes_;
    std::size_t queueDepth_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> queue_;
    // Frames ready for reuse, so that no frame is allocated per call.
    std::vector<std::unique_ptr<std::uint8_t[]>> spare_;
    bool isBusy_ = false;
    bool isStopping_ = false;
    bool isDraining_ = false;
    std::string error_;
    std::thread thread_;
};
