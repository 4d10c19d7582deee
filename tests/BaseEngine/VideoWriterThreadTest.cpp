// The writer fed from another thread writes the same file as the writer
// alone, and its failures reach the feeding thread.
#include <gtest/gtest.h>

#include "support/VideoChecksums.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include "BaseEngine/Video/VideoWriter.h"
#include "BaseEngine/Video/VideoWriterThread.h"
#include "BaseEngine/VideoTestFrames.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 96;
constexpr int kHeight = 64;

// A file that cannot be opened reads as an empty array, so the isEmpty checks below catch a
// missing file as well as an empty one.
QByteArray readAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Kind
{
    // Becomes the suffix of the generated test name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    bool isWmv;
    bool flush;
    // The frames are handed over rather than copied.
    bool handOver = false;
    // Every fourth frame is the one before again, given to the thread as a
    // repeat.
    bool repeats = false;
};

// Of the 16 frames, 3, 7, 11 and 15 are repeats. Frame 0 never is, so there is always an earlier
// frame to repeat.
bool isRepeat(const Kind& kind, unsigned int frame)
{
    return kind.repeats && frame % 4 == 3;
}

class VideoWriterThreadTest : public ::testing::TestWithParam<Kind>
{
};

TEST_P(VideoWriterThreadTest, WritesTheSameFileAsTheWriterAlone)
{
    const Kind& kind = GetParam();
    QTemporaryDir dir;
    const std::string extension = kind.isWmv ? ".wmv" : ".webm";
    const std::string alonePath = dir.filePath(QStringLiteral("alone")).toStdString() + extension;
    const std::string threadPath = dir.filePath(QStringLiteral("thread")).toStdString() + extension;
    // A repeat is stored as a full copy, so frame 3 equals frame 2. The lone writer is given that
    // copy as an ordinary frame, while the thread only gets AddRepeatedFrame; both must lead to
    // the same checksums.
    std::vector<videotest::Frame> frames;
    for (unsigned int i = 0; i < 16; ++i)
        frames.push_back(isRepeat(kind, i) ? frames.back() : videotest::NoiseFrame(kWidth, kHeight, i));

    // The lone writer has to run first, because the loop that feeds the thread blanks the frames
    // it has copied from.
    auto* alone = new VideoWriter(alonePath, kWidth, kHeight, kind.isWmv, false);
    alone->AddArgbFrame(frames[0].data(), true);
    for (const auto& frame : frames)
    {
        alone->AddArgbFrame(frame.data(), false);
        alone->WritePackets();
    }
    alone->Finalize(kind.flush);

    auto writer = std::make_unique<VideoWriter>(threadPath, kWidth, kHeight, kind.isWmv, false);
    // Mirrors the first call on the lone writer, so frame 0 goes in twice and each side gets 17
    // additions. It must come before the move, which leaves this pointer null.
    writer->AddArgbFrame(frames[0].data(), true);
    VideoWriterThread thread(std::move(writer), frames[0].size());
    std::unique_ptr<std::uint8_t[]> spare;
    for (unsigned int i = 0; i < frames.size(); ++i)
    {
        videotest::Frame& frame = frames[i];
        // Tested before handOver, so a kind with both set hands over its ordinary frames and keeps
        // any spare buffer across the repeat.
        if (isRepeat(kind, i))
            thread.AddRepeatedFrame();
        else if (kind.handOver)
        {
            std::unique_ptr<std::uint8_t[]> owned =
                spare ? std::move(spare) : std::make_unique<std::uint8_t[]>(frame.size());
            std::copy(frame.begin(), frame.end(), owned.get());
            // May return null, in which case the next round allocates a new buffer. Zeroing a
            // returned one would change the checksums if its frame were still to be read.
            spare = thread.AddArgbFrame(std::move(owned), false);
            // A buffer given back is free: its frame is written.
            if (spare)
                std::fill(spare.get(), spare.get() + frame.size(), 0);
        }
        else
        {
            thread.AddArgbFrame(frame.data(), false);
            // The caller's buffer is free again at once.
            std::fill(frame.begin(), frame.end(), 0);
        }
        thread.WritePackets();
    }
    thread.Finalize(kind.flush);

    ASSERT_FALSE(readAll(alonePath).isEmpty());
    // Without a flush only the presence of output is checked, not which frames reached the file.
    if (!kind.flush)
    {
        EXPECT_FALSE(readAll(threadPath).isEmpty());
        return;
    }
    const QByteArray expected = FrameChecksums(alonePath);
    // Keeps two empty or cut-off checksum lists from passing as equal: at least 17 lines are
    // needed.
    ASSERT_GT(expected.count('\n'), 16);
    EXPECT_EQ(FrameChecksums(threadPath).toStdString(), expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Kinds, VideoWriterThreadTest,
                         ::testing::Values(Kind{"webm", false, true}, Kind{"wmv", true, true},
                                           Kind{"webm_stopped", false, false},
                                           Kind{"webm_handed_over", false, true, true},
                                           Kind{"wmv_handed_over", true, true, true},
                                           Kind{"webm_repeats", false, true, true, true},
                                           Kind{"wmv_repeats", true, true, false, true}),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

TEST(VideoWriterThreadFailureTest, AFailedWriterIsReportedToTheFeedingThread)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("missing/folder/a.webm")).toStdString();
    const videotest::Frame frame = videotest::NoiseFrame(kWidth, kHeight, 1);
    VideoWriterThread thread(std::make_unique<VideoWriter>(path, kWidth, kHeight, false, false), frame.size());
    bool raised = false;
    // The failure may surface only some calls after the frame that met it, so up to 20 rounds are
    // allowed.
    for (int i = 0; i < 20 && !raised; ++i)
    {
        try
        {
            thread.AddArgbFrame(frame.data(), false);
            thread.WritePackets();
        }
        catch (const std::runtime_error&)
        {
            raised = true;
        }
    }
    EXPECT_TRUE(raised);
    // The error is not used up by the first report: Finalize has to throw as well.
    EXPECT_THROW(thread.Finalize(true), std::runtime_error);
}

TEST(VideoWriterThreadFailureTest, ARepeatBeforeAnyFrameIsAFailure)
{
    QTemporaryDir dir;
    for (const bool isWmv : {false, true})
    {
        const std::string path = dir.filePath(isWmv ? QStringLiteral("a.wmv") : QStringLiteral("a.webm")).toStdString();
        VideoWriter writer(path, kWidth, kHeight, isWmv, false);
        ASSERT_FALSE(writer.IsFailed()) << writer.GetError();
        // Must not throw itself. The failure is kept in the writer, and WritePackets raises it.
        writer.AddRepeatedFrame();
        EXPECT_TRUE(writer.IsFailed()) << (isWmv ? "wmv" : "webm");
        EXPECT_THROW(writer.WritePackets(), std::runtime_error);
    }
}

TEST(VideoWriterThreadFailureTest, DiscardingLeavesNoThreadBehind)
{
    QTemporaryDir dir;
    const videotest::Frame frame = videotest::NoiseFrame(kWidth, kHeight, 2);
    auto thread = std::make_unique<VideoWriterThread>(
        std::make_unique<VideoWriter>(dir.filePath(QStringLiteral("a.webm")).toStdString(), kWidth, kHeight, false,
                                      false),
        frame.size());
    for (int i = 0; i < 5; ++i)
        thread->AddArgbFrame(frame.data(), false);
    // Destroyed with frames added but neither WritePackets nor Finalize called. A hang or a
    // terminate here would keep the test from reaching its end.
    thread.reset();
    SUCCEED();
}
}
