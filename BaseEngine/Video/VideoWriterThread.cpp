/*
 * Hands frames from a feeding thread to a VideoWriter that runs on its own thread. The public
 * calls put items into queue_ under mutex_, and run() takes them out one by one and calls the
 * writer with the lock released; changed_ wakes both sides. Frame buffers circulate from the queue
 * through the writer into spare_ and back to the feeder. A writer exception is kept as text in
 * error_, ends the thread and is thrown again by raiseFailure(). Finalize and Discard touch
 * writer_ only after stop() has joined the thread.
 */
#include "BaseEngine/Video/VideoWriterThread.h"

#include "BaseEngine/Video/VideoWriter.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

// A depth below 1 becomes 1, since with 0 waitForRoom would never find room.
VideoWriterThread::VideoWriterThread(std::unique_ptr<VideoWriter> writer, std::size_t frameBytes, int queueDepth)
    : writer_(std::move(writer)), frameBytes_(frameBytes), queueDepth_(static_cast<std::size_t>(std::max(1, queueDepth)))
{
    thread_ = std::thread([this] { run(); });
}

VideoWriterThread::~VideoWriterThread()
{
    Discard();
}

void VideoWriterThread::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;)
    {
        // An empty queue after this wait means a stop. While draining, the loop goes on until the
        // queue is empty.
        changed_.wait(lock, [this] { return !queue_.empty() || isStopping_; });
        if (queue_.empty() || (isStopping_ && !isDraining_))
            return;
        Item item = std::move(queue_.front());
        queue_.pop_front();
        isBusy_ = true;
        // Encoding runs unlocked so that the feeder can queue meanwhile: with a depth of 2, two
        // frames wait while a third is encoded.
        lock.unlock();
        std::string error;
        try
        {
            if (item.Frame)
                writer_->AddArgbFrame(item.Frame.get(), item.IsBeginningText);
            else
                writer_->AddRepeatedFrame();
            writer_->WritePackets();
        }
        catch (const std::exception& failure)
        {
            error = failure.what();
        }
        catch (...)
        {
            error = "the video writer failed";
        }
        lock.lock();
        isBusy_ = false;
        if (item.Frame)
            spare_.push_back(std::move(item.Frame));
        if (!error.empty())
        {
            // The thread is about to end, so waiting items are dropped; a feeder blocked in
            // waitForRoom wakes because error_ is set.
            error_ = error;
            queue_.clear();
            isStopping_ = true;
            isDraining_ = false;
        }
        changed_.notify_all();
        if (!error_.empty())
            return;
    }
}

void VideoWriterThread::raiseFailure()
{
    if (!error_.empty())
        throw std::runtime_error(error_);
}

std::unique_ptr<std::uint8_t[]> VideoWriterThread::waitForRoom(std::unique_lock<std::mutex>& lock)
{
    // Checked before the closed state, because a failure sets isStopping_ too and its own text
    // should reach the caller.
    raiseFailure();
    if (!writer_ || isStopping_)
        throw std::runtime_error("the video writer is closed");
    changed_.wait(lock, [this] { return queue_.size() < queueDepth_ || !error_.empty(); });
    raiseFailure();
    std::unique_ptr<std::uint8_t[]> frame;
    if (!spare_.empty())
    {
        frame = std::move(spare_.back());
        spare_.pop_back();
    }
    return frame;
}

void VideoWriterThread::AddArgbFrame(const std::uint8_t* buffer, bool isBeginningText)
{
    if (!buffer)
        throw std::runtime_error("no frame given");
    std::unique_ptr<std::uint8_t[]> frame;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        frame = waitForRoom(lock);
    }
    // The copy is made outside the lock, while the thread encodes.
    if (!frame)
        frame.reset(new std::uint8_t[frameBytes_]);
    std::copy(buffer, buffer + frameBytes_, frame.get());
    // The room found above is still there, as run() only removes items; this relies on a single
    // feeding thread.
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(Item{std::move(frame), isBeginningText});
    changed_.notify_all();
}

std::unique_ptr<std::uint8_t[]> VideoWriterThread::AddArgbFrame(std::unique_ptr<std::uint8_t[]> frame,
                                                                 bool isBeginningText)
{
    if (!frame)
        throw std::runtime_error("no frame given");
    std::unique_lock<std::mutex> lock(mutex_);
    std::unique_ptr<std::uint8_t[]> spare = waitForRoom(lock);
    queue_.push_back(Item{std::move(frame), isBeginningText});
    changed_.notify_all();
    return spare;
}

void VideoWriterThread::AddRepeatedFrame()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // A repeat needs no buffer, so the spare goes back instead of being freed.
    if (std::unique_ptr<std::uint8_t[]> spare = waitForRoom(lock))
        spare_.push_back(std::move(spare));
    queue_.push_back(Item{nullptr, false});
    changed_.notify_all();
}

void VideoWriterThread::WritePackets()
{
    std::lock_guard<std::mutex> lock(mutex_);
    raiseFailure();
}

void VideoWriterThread::stop(bool drain)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        isStopping_ = true;
        isDraining_ = drain;
        if (!drain)
            queue_.clear();
        changed_.notify_all();
    }
    // Joined outside the lock, which run() needs to finish. A second stop finds nothing to join.
    if (thread_.joinable())
        thread_.join();
}

void VideoWriterThread::Finalize(bool flush)
{
    // A stop leaves out what waits in the queue, as it leaves out what waits
    // inside the encoder.
    stop(flush);
    // With the thread joined, writer_ and error_ need no lock. Emptying writer_ makes a repeated
    // Finalize return at once.
    std::unique_ptr<VideoWriter> writer = std::move(writer_);
    if (!writer)
        return;
    if (!error_.empty())
    {
        writer.reset();
        throw std::runtime_error(error_);
    }
    // Finalize deletes the writer, also when it throws.
    writer.release()->Finalize(flush);
}

void VideoWriterThread::Discard()
{
    stop(false);
    writer_.reset();
}
