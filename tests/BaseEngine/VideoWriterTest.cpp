#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BaseEngine/Video/VideoWriter.h"
#include "BaseEngine/VideoTestFrames.h"
#include "support/FatMount.h"
#include "support/FileSizeLimit.h"
#include "support/PlantedLink.h"
#include "support/StandardErrorCapture.h"
#include "support/SystemCallTrace.h"

extern "C" {
#include <libavutil/log.h>
}

#include <sys/stat.h>
#include <unistd.h>

using videotest::Frame;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

struct Kind {
    const char* Name;
    const char* Extension;
    bool IsWmv;
    const char* Codec;
    const char* PixelFormat;
};

const Kind kWebm{"webm", ".webm", false, "vp9", "yuv444p"};
const Kind kWmv{"wmv", ".wmv", true, "wmv2", "yuv420p"};

std::string run(const std::string& command, int* status = nullptr)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("cannot run " + command);
    }
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, read);
    }
    const int result = pclose(pipe);
    if (status != nullptr) {
        *status = result;
    }
    return output;
}

std::string quoted(const std::string& path)
{
    return "'" + path + "'";
}

// ffprobe's view of the file: the first stream and the format, with the frames counted.
struct Probe {
    bool Ok = false;
    QJsonObject Stream;
    QJsonObject Format;
    int Frames() const { return Stream.value("nb_read_frames").toString().toInt(); }
    double Duration() const { return Format.value("duration").toString().toDouble(); }
};

Probe probe(const std::string& path)
{
    int status = 0;
    const std::string output =
        run("ffprobe -v error -count_frames -show_streams -show_format -of json " + quoted(path) + " 2>/dev/null",
            &status);
    Probe result;
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(output)).object();
    const QJsonArray streams = root.value("streams").toArray();
    if (status != 0 || streams.isEmpty()) {
        return result;
    }
    result.Ok = true;
    result.Stream = streams.first().toObject();
    result.Format = root.value("format").toObject();
    return result;
}

// Presentation times of the video packets, in seconds.
std::vector<double> packetTimes(const std::string& path)
{
    const std::string output =
        run("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 " + quoted(path));
    std::vector<double> times;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) {
            end = output.size();
        }
        const std::string line = output.substr(start, end - start);
        if (!line.empty()) {
            times.push_back(std::stod(line));
        }
        start = end + 1;
    }
    return times;
}

constexpr size_t kRgbFrameSize = static_cast<size_t>(kWidth) * kHeight * 3;

// Every frame decoded as rgb24, top row first, one after the other.
std::vector<unsigned char> decodeFrames(const std::string& path, const std::string& rawPath)
{
    int status = 0;
    run("ffmpeg -v error -y -i " + quoted(path) + " -f rawvideo -pix_fmt rgb24 " + quoted(rawPath) + " 2>&1",
        &status);
    QFile raw(QString::fromStdString(rawPath));
    if (status != 0 || !raw.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = raw.readAll();
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// Mean colour of a block of rows of an rgb24 frame, leaving out a margin at its edges.
std::vector<double> meanColour(const std::vector<unsigned char>& frames, int frame, int firstRow, int lastRow)
{
    const unsigned char* rgb = frames.data() + frame * kRgbFrameSize;
    std::vector<double> sum(3, 0.0);
    int count = 0;
    for (int y = firstRow; y <= lastRow; ++y) {
        for (int x = 4; x < kWidth - 4; ++x) {
            for (int c = 0; c < 3; ++c) {
                sum[c] += rgb[(static_cast<size_t>(y) * kWidth + x) * 3 + c];
            }
            ++count;
        }
    }
    for (double& s : sum) {
        s /= count;
    }
    return sum;
}

class VideoWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory_.isValid());
        int status = 0;
        run("ffprobe -version >/dev/null 2>&1", &status);
        ASSERT_EQ(status, 0) << "ffprobe (package ffmpeg) is needed to check the written files";
    }

    std::string path(const std::string& name) const { return directory_.filePath(QString::fromStdString(name)).toStdString(); }

    // Writes frames of the given kind; Finalize(flush) at the end.
    void writeFrames(const std::string& file, const Kind& kind, const std::vector<Frame>& frames, bool beginningText,
                     bool flush, bool isVr = false)
    {
        auto* writer = new VideoWriter(file, kWidth, kHeight, kind.IsWmv, isVr);
        ASSERT_FALSE(writer->IsFailed()) << writer->GetError();
        for (size_t i = 0; i < frames.size(); ++i) {
            writer->AddArgbFrame(frames[i].data(), beginningText && i == 0);
            writer->WritePackets();
        }
        writer->Finalize(flush);
    }

    // Frames as the generation hands them over for this kind: WMV ones bottom row first.
    static std::vector<Frame> naturalFrames(const Kind& kind, int count)
    {
        std::vector<Frame> frames;
        for (int i = 0; i < count; ++i) {
            Frame frame = videotest::NaturalFrame(kWidth, kHeight, i);
            frames.push_back(kind.IsWmv ? videotest::ReverseRows(frame, kWidth, kHeight) : frame);
        }
        return frames;
    }

    QTemporaryDir directory_;
};

TEST_F(VideoWriterTest, BeginningTextLastsTenSecondsThenFramesFollowAtSixtyPerSecond)
{
    // Beginning text and then frames: the file's times are 0, 10 s and
    // 10 s + 1/60 (WebM 0, 10,000,000,000 and 10,016,666,666 ns, stored in
    // milliseconds; WMV 0, 99,999,600 and 100,166,266 in 100 ns, stored in
    // milliseconds as well), and so on at 60 frames per second.
    constexpr int kFrames = 20; // enough for ffprobe's frame-rate estimate of WMV
    for (const Kind& kind : {kWebm, kWmv}) {
        SCOPED_TRACE(kind.Name);
        const std::string file = path(std::string("text") + kind.Extension);
        writeFrames(file, kind, naturalFrames(kind, kFrames), true, true);

        const Probe info = probe(file);
        ASSERT_TRUE(info.Ok);
        EXPECT_EQ(info.Stream.value("codec_name").toString().toStdString(), kind.Codec);
        EXPECT_EQ(info.Stream.value("pix_fmt").toString().toStdString(), kind.PixelFormat);
        if (!kind.IsWmv) {
            EXPECT_EQ(info.Stream.value("profile").toString().toStdString(), "Profile 1");
        }
        EXPECT_EQ(info.Stream.value("width").toInt(), kWidth);
        EXPECT_EQ(info.Stream.value("height").toInt(), kHeight);
        EXPECT_EQ(info.Stream.value("r_frame_rate").toString().toStdString(), "60/1");
        EXPECT_EQ(info.Frames(), kFrames);
        EXPECT_NEAR(info.Duration(), (600 + kFrames - 1) / 60.0, 0.002);

        const std::vector<double> times = packetTimes(file);
        ASSERT_EQ(times.size(), static_cast<size_t>(kFrames));
        EXPECT_NEAR(times[0], 0.0, 0.001);
        for (int i = 1; i < kFrames; ++i) {
            EXPECT_NEAR(times[i], (600 + i - 1) / 60.0, 0.001) << "frame " << i;
        }
    }
}

TEST_F(VideoWriterTest, SolidColoursDecodeToTheSameColour)
{
    // Catches blue and red exchanged, or alpha taken for a colour.
    struct Colour {
        const char* Name;
        unsigned char R, G, B;
    };
    const Colour colours[] = {
        {"red", 255, 0, 0}, {"green", 0, 255, 0}, {"blue", 0, 0, 255}, {"orange", 240, 150, 20}, {"grey", 90, 90, 90},
    };
    for (const Kind& kind : {kWebm, kWmv}) {
        SCOPED_TRACE(kind.Name);
        std::vector<Frame> frames;
        for (const Colour& colour : colours) {
            frames.push_back(videotest::SolidFrame(kWidth, kHeight, colour.R, colour.G, colour.B));
        }
        const std::string file = path(std::string("solid") + kind.Extension);
        writeFrames(file, kind, frames, false, true);

        const std::vector<unsigned char> rgb = decodeFrames(file, path("solid.rgb"));
        ASSERT_EQ(rgb.size(), std::size(colours) * kRgbFrameSize);
        for (size_t i = 0; i < std::size(colours); ++i) {
            SCOPED_TRACE(colours[i].Name);
            const std::vector<double> mean = meanColour(rgb, static_cast<int>(i), 4, kHeight - 5);
            EXPECT_NEAR(mean[0], colours[i].R, 8);
            EXPECT_NEAR(mean[1], colours[i].G, 8);
            EXPECT_NEAR(mean[2], colours[i].B, 8);
        }
    }
}

TEST_F(VideoWriterTest, PicturesComeOutUprightForEachRowOrder)
{
    // Red above blue, handed over in the row order each kind uses: WebM top
    // row first, WMV bottom row first, VR frames top row first for both
    // (the WMV path turns them the other way up itself).
    Frame topFirst = videotest::SolidFrame(kWidth, kHeight, 0, 0, 255);
    const Frame red = videotest::SolidFrame(kWidth, kHeight / 2, 255, 0, 0);
    std::copy(red.begin(), red.end(), topFirst.begin());
    const Frame bottomFirst = videotest::ReverseRows(topFirst, kWidth, kHeight);

    struct Case {
        const char* Name;
        const Kind& TheKind;
        bool IsVr;
        const Frame& Given;
    };
    const Case cases[] = {
        {"webm", kWebm, false, topFirst},
        {"wmv", kWmv, false, bottomFirst},
        {"webm_vr", kWebm, true, topFirst},
        {"wmv_vr", kWmv, true, topFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = path(std::string("upright_") + c.Name + c.TheKind.Extension);
        writeFrames(file, c.TheKind, {c.Given}, false, true, c.IsVr);

        const std::vector<unsigned char> rgb = decodeFrames(file, path("upright.rgb"));
        ASSERT_EQ(rgb.size(), kRgbFrameSize);
        const std::vector<double> top = meanColour(rgb, 0, 4, kHeight / 2 - 5);
        const std::vector<double> bottom = meanColour(rgb, 0, kHeight / 2 + 4, kHeight - 5);
        EXPECT_GT(top[0], 200);
        EXPECT_LT(top[2], 60);
        EXPECT_LT(bottom[0], 60);
        EXPECT_GT(bottom[2], 200);
    }
}

TEST_F(VideoWriterTest, AFileThatCannotBeWrittenIsReportedAndNeverFinished)
{
    // A missing folder, and a device that is always full (a full disk).
    struct Case {
        const char* Name;
        std::string File;
    };
    for (const Kind& kind : {kWebm, kWmv}) {
        std::vector<Case> cases = {{"missing folder", path("no/such/folder/video") + kind.Extension}};
        if (QFileInfo::exists("/dev/full")) {
            cases.push_back({"full disk", "/dev/full"});
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.Name) + " " + c.Name);
            auto* writer = new VideoWriter(c.File, kWidth, kHeight, kind.IsWmv, false);
            bool reported = false;
            try {
                for (const Frame& frame : naturalFrames(kind, 3)) {
                    writer->AddArgbFrame(frame.data(), false);
                    writer->WritePackets();
                }
            } catch (const std::runtime_error&) {
                reported = true;
            }
            if (reported) {
                EXPECT_TRUE(writer->IsFailed());
                EXPECT_FALSE(writer->GetError().empty());
            }
            // The normal end reports it (again) after releasing the writer.
            EXPECT_THROW(writer->Finalize(true), std::runtime_error);
        }
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("no/such/folder/video") + kind.Extension)));
    }
}

TEST_F(VideoWriterTest, AFailedFileIsSetBeforeTheFirstFrameAndAStopReportsIt)
{
    for (const Kind& kind : {kWebm, kWmv}) {
        SCOPED_TRACE(kind.Name);
        auto* writer = new VideoWriter(path("missing/video") + kind.Extension, kWidth, kHeight, kind.IsWmv, false);
        EXPECT_TRUE(writer->IsFailed());
        // The beginning text is given before any frame step: it must not throw.
        const Frame frame = videotest::NaturalFrame(kWidth, kHeight, 0);
        EXPECT_NO_THROW(writer->AddArgbFrame(frame.data(), true));
        EXPECT_THROW(writer->WritePackets(), std::runtime_error);
        // Stop: there is no video to keep; that is said, the writer released.
        EXPECT_THROW(writer->Finalize(false), std::runtime_error);
    }
}

TEST_F(VideoWriterTest, TheNormalEndDrainsTheEncoderAndStopLeavesAFinishedShorterFile)
{
    // More frames than the VP9 encoder holds back (25), and of noise: what
    // is left in the encoder at the end then takes more than one call to drain.
    constexpr int kFrames = 40;
    std::vector<Frame> noise;
    for (int i = 0; i < kFrames; ++i) {
        noise.push_back(videotest::NoiseFrame(kWidth, kHeight, 17u + i));
    }
    for (const Kind& kind : {kWebm, kWmv}) {
        SCOPED_TRACE(kind.Name);
        const std::string finished = path(std::string("finished") + kind.Extension);
        writeFrames(finished, kind, noise, false, true);
        const Probe complete = probe(finished);
        ASSERT_TRUE(complete.Ok);
        EXPECT_EQ(complete.Frames(), kFrames);
        EXPECT_NEAR(complete.Duration(), kFrames / 60.0, 0.002);

        const std::string stopped = path(std::string("stopped") + kind.Extension);
        writeFrames(stopped, kind, naturalFrames(kind, kFrames), false, false);
        const Probe partial = probe(stopped);
        ASSERT_TRUE(partial.Ok) << "a stopped file is still a finished file";
        EXPECT_EQ(partial.Stream.value("codec_name").toString().toStdString(), kind.Codec);
        if (kind.IsWmv) {
            // The wmv2 encoder keeps nothing back.
            EXPECT_EQ(partial.Frames(), kFrames);
        } else {
            // The frames still inside the encoder are left out.
            EXPECT_GT(partial.Frames(), 0);
            EXPECT_LT(partial.Frames(), kFrames);
        }
        // The file's duration is that of the frames it holds.
        EXPECT_NEAR(partial.Duration(), partial.Frames() / 60.0, 0.002);
    }
}

TEST_F(VideoWriterTest, AStopBeforeAnyFrameLeftTheEncoderStillGivesAPlayableWebmFile)
{
    // Five frames are all still inside the VP9 encoder: without them the
    // file could not even be opened, so they are drained after all.
    const std::string early = path("early.webm");
    writeFrames(early, kWebm, naturalFrames(kWebm, 5), false, false);
    const Probe info = probe(early);
    ASSERT_TRUE(info.Ok);
    EXPECT_EQ(info.Frames(), 5);

    // No frame at all: there is no WebM file to leave behind, and the stop
    // says so.
    const std::string empty = path("empty.webm");
    EXPECT_THROW(writeFrames(empty, kWebm, {}, false, false), std::runtime_error);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(empty)));
}

// A VR 360 WebM track says what its frames are, so that players show them as
// 360: an over-under stereo pair, the right eye's band on top, of
// equirectangular panoramas. An ordinary track says nothing of the kind, and
// the encoded frames of both are the same bytes.
TEST_F(VideoWriterTest, AVrWebmTrackNamesItsStereoLayoutAndProjection)
{
    const std::vector<Frame> frames = naturalFrames(kWebm, 5);
    const std::string plain = path("plain.webm");
    const std::string vr = path("vr.webm");
    writeFrames(plain, kWebm, frames, false, true, false);
    writeFrames(vr, kWebm, frames, false, true, true);

    const Probe plainInfo = probe(plain);
    const Probe vrInfo = probe(vr);
    ASSERT_TRUE(plainInfo.Ok);
    ASSERT_TRUE(vrInfo.Ok);
    EXPECT_TRUE(plainInfo.Stream.value("side_data_list").toArray().isEmpty());
    QJsonObject stereo;
    QJsonObject spherical;
    for (const QJsonValue& sideData : vrInfo.Stream.value("side_data_list").toArray()) {
        const QString type = sideData.toObject().value("side_data_type").toString();
        if (type == "Stereo 3D") {
            stereo = sideData.toObject();
        } else if (type == "Spherical Mapping") {
            spherical = sideData.toObject();
        }
    }
    EXPECT_EQ(stereo.value("type").toString().toStdString(), "top and bottom");
    // Inverted: the right eye comes first (on top).
    EXPECT_EQ(stereo.value("inverted").toInt(-1), 1);
    EXPECT_EQ(spherical.value("projection").toString().toStdString(), "equirectangular");
    EXPECT_EQ(spherical.value("yaw").toInt(-1), 0);
    EXPECT_EQ(spherical.value("pitch").toInt(-1), 0);
    EXPECT_EQ(spherical.value("roll").toInt(-1), 0);
    // One eye's picture is the upper or lower half: players show the frame
    // at the shape of a half (the track's display size), not squeezed to
    // half its width.
    EXPECT_EQ(vrInfo.Stream.value("sample_aspect_ratio").toString().toStdString(), "1:1");
    // The track's DisplayWidth (id 0x54B0) and DisplayHeight (0x54BA), one
    // byte each: 64 by 24, the size of one eye's band. An ordinary track
    // has none.
    QFile vrFile(QString::fromStdString(vr));
    ASSERT_TRUE(vrFile.open(QIODevice::ReadOnly));
    const QByteArray vrBytes = vrFile.readAll();
    EXPECT_TRUE(vrBytes.contains(QByteArray::fromHex("54b08140"))) << "display width";
    EXPECT_TRUE(vrBytes.contains(QByteArray::fromHex("54ba8118"))) << "display height";
    QFile plainFile(QString::fromStdString(plain));
    ASSERT_TRUE(plainFile.open(QIODevice::ReadOnly));
    EXPECT_FALSE(plainFile.readAll().contains(QByteArray::fromHex("54ba81")));

    // Each packet's time, size and checksum (without the stream's side
    // data, which ffmpeg hands over with the first packet).
    const auto packetChecksums = [](const std::string& file) {
        return run("ffmpeg -v error -i " + quoted(file) +
                   " -map 0:v -c copy -f framemd5 - 2>/dev/null | grep -v '^#' | cut -d, -f1-6");
    };
    const std::string plainPackets = packetChecksums(plain);
    EXPECT_EQ(std::count(plainPackets.begin(), plainPackets.end(), '\n'), 5);
    EXPECT_EQ(packetChecksums(vr), plainPackets);
}

TEST_F(VideoWriterTest, AnExistingFileIsReplaced)
{
    for (const Kind& kind : {kWebm, kWmv}) {
        SCOPED_TRACE(kind.Name);
        const std::string file = path(std::string("existing") + kind.Extension);
        {
            QFile old(QString::fromStdString(file));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(2 * 1024 * 1024, 'x'));
        }
        writeFrames(file, kind, naturalFrames(kind, 2), false, true);
        EXPECT_LT(QFileInfo(QString::fromStdString(file)).size(), 1024 * 1024);
        const Probe info = probe(file);
        ASSERT_TRUE(info.Ok);
        EXPECT_EQ(info.Frames(), 2);
    }
}

} // namespace

namespace {

QByteArray contents(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

// How a generation over a file the user had ends.
enum class Ending { Finished, Stopped, Dropped };

struct ReplacementCase {
    const char* Name;
    // The width of the frames: 70,000 is more than the VP9 encoder takes.
    int Width;
    // Room on the disk while the writer works (0: no limit).
    long long Room;
    int Frames;
    Ending End;
    // The new file took the place of the user's.
    bool Replaced;
};

} // namespace

// A file the user had stays as it was until the new one is finished: a
// writer that cannot start, a disk that fills up part-way or before the
// first byte, or a writer dropped without finishing (the program ends) leave
// it byte for byte and no temporary file beside it; a finished or stopped
// file takes its place, with its permissions.
TEST_F(VideoWriterTest, AFileTheUserHadStaysUntilTheNewOneIsFinished)
{
    const ReplacementCase cases[] = {
        {"finished", kWidth, 0, 30, Ending::Finished, true},
        {"stopped", kWidth, 0, 30, Ending::Stopped, true},
        {"webm_encoder_refuses_the_size", 70000, 0, 0, Ending::Finished, false},
        {"disk_full_from_the_start", kWidth, 1, 30, Ending::Finished, false},
        {"disk_full_from_the_start_then_stopped", kWidth, 1, 30, Ending::Stopped, false},
        {"disk_full_part_way", kWidth, 6000, 30, Ending::Finished, false},
        {"disk_full_part_way_then_stopped", kWidth, 6000, 30, Ending::Stopped, false},
        {"dropped_unfinished", kWidth, 0, 30, Ending::Dropped, false},
    };
    const QByteArray kept = "the user's earlier video, kept until a new one is complete";
    for (const Kind& kind : {kWebm, kWmv}) {
        for (const ReplacementCase& c : cases) {
            // The wmv2 encoder takes that size.
            if (kind.IsWmv && c.Width != kWidth) {
                continue;
            }
            SCOPED_TRACE(std::string(kind.Name) + " " + c.Name);
            QTemporaryDir folder;
            ASSERT_TRUE(folder.isValid());
            const std::string file = folder.filePath(QString("kept") + kind.Extension).toStdString();
            {
                QFile old(QString::fromStdString(file));
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write(kept);
            }
            ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
            bool threw = false;
            {
                std::unique_ptr<FileSizeLimit> fullDisk;
                if (c.Room != 0) {
                    fullDisk = std::make_unique<FileSizeLimit>(c.Room);
                }
                auto writer = std::make_unique<VideoWriter>(file, c.Width, kHeight, kind.IsWmv, false);
                try {
                    for (int i = 0; i < c.Frames; ++i) {
                        const Frame frame = videotest::NoiseFrame(kWidth, kHeight, 5u + i);
                        writer->AddArgbFrame(frame.data(), false);
                        writer->WritePackets();
                    }
                } catch (const std::runtime_error&) {
                    threw = true;
                }
                try {
                    if (c.End != Ending::Dropped) {
                        writer.release()->Finalize(c.End == Ending::Finished);
                    }
                } catch (const std::runtime_error&) {
                    threw = true;
                }
            }
            // A failure is reported at the latest by the end, a stop's too.
            if (c.Replaced) {
                EXPECT_FALSE(threw);
            } else if (c.End != Ending::Dropped) {
                EXPECT_TRUE(threw);
            }
            // Nothing but the file at the path.
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                      QStringList{QString("kept") + kind.Extension});
            if (c.Replaced) {
                const Probe info = probe(file);
                ASSERT_TRUE(info.Ok);
                EXPECT_GT(info.Frames(), 0);
                struct stat status {};
                ASSERT_EQ(::stat(file.c_str(), &status), 0);
                EXPECT_EQ(status.st_mode & 07777, 0640u);
            } else {
                EXPECT_EQ(contents(file), kept);
            }
        }
    }
}

// The user stops the video and the disk fills up just then: the frames are
// all written, but finishing the file (the last writes) fails. The stop says
// so, the file the user had keeps its bytes and nothing is left beside it.
TEST_F(VideoWriterTest, AStopWhoseLastWritesFailIsReportedAndTheFileTheUserHadStays)
{
    const QByteArray kept = "the user's earlier video, kept until a new one is complete";
    for (const Kind& kind : {kWebm, kWmv}) {
        SCOPED_TRACE(kind.Name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString name = QString("kept") + kind.Extension;
        const std::string file = folder.filePath(name).toStdString();
        {
            QFile old(QString::fromStdString(file));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(kept);
        }
        auto writer = std::make_unique<VideoWriter>(file, kWidth, kHeight, kind.IsWmv, false);
        ASSERT_FALSE(writer->IsFailed()) << writer->GetError();
        for (int i = 0; i < 30; ++i) {
            const Frame frame = videotest::NoiseFrame(kWidth, kHeight, 9u + i);
            writer->AddArgbFrame(frame.data(), false);
            writer->WritePackets();
        }
        ASSERT_FALSE(writer->IsFailed()) << writer->GetError();
        // The file being written, beside the user's: not one byte more fits.
        const QStringList beside = QDir(folder.path()).entryList({name + ".*"}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(beside.size(), 1);
        const qint64 written = QFileInfo(folder.filePath(beside.front())).size();
        bool threw = false;
        {
            FileSizeLimit fullDisk(written);
            try {
                writer.release()->Finalize(false);
            } catch (const std::runtime_error&) {
                threw = true;
            }
        }
        EXPECT_TRUE(threw) << "the stopped video is not there, and nothing said so";
        EXPECT_EQ(contents(file), kept);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{name});
    }
}

// A new file appears only when it is finished: before, there is nothing at
// the path, and a writer that fails leaves nothing at all.
TEST_F(VideoWriterTest, ANewFileAppearsOnlyWhenItIsFinished)
{
    for (const Kind& kind : {kWebm, kWmv}) {
        SCOPED_TRACE(kind.Name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const std::string file = folder.filePath(QString("new") + kind.Extension).toStdString();
        auto* writer = new VideoWriter(file, kWidth, kHeight, kind.IsWmv, false);
        ASSERT_FALSE(writer->IsFailed()) << writer->GetError();
        for (const Frame& frame : naturalFrames(kind, 3)) {
            writer->AddArgbFrame(frame.data(), false);
            writer->WritePackets();
        }
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file)));
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "the file being written";
        writer->Finalize(true);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QString("new") + kind.Extension});
        EXPECT_EQ(probe(file).Frames(), 3);
    }
}

// The program writes nothing on its standard error, and neither do the
// libraries it writes videos with: once a WMV file was written, a warning of
// FFmpeg's (the wmv2 encoder reports clipped coefficients this way on some
// pictures) goes nowhere.
TEST_F(VideoWriterTest, WritingAVideoSaysNothingOnTheStandardError)
{
    // Sharp-edged noise in large blocks of pure colours.
    std::vector<Frame> frames;
    for (int i = 0; i < 20; ++i) {
        Frame frame = videotest::NoiseFrame(kWidth, kHeight, 100u + i);
        for (unsigned char& byte : frame) {
            byte = byte < 128 ? 0 : 255;
        }
        frames.push_back(frame);
    }
    for (const Kind& kind : {kWebm, kWmv}) {
        for (const bool isVr : {false, true}) {
            SCOPED_TRACE(std::string(kind.Name) + (isVr ? " vr" : ""));
            const std::string file = path(std::string("quiet") + (isVr ? "_vr" : "") + kind.Extension);
            StandardErrorCapture standardError;
            writeFrames(file, kind, frames, true, true, isVr);
            if (kind.IsWmv) {
                // What the wmv2 encoder says of some pictures.
                av_log(nullptr, AV_LOG_WARNING, "warning, clipping 1 dct coefficients to -127..127\n");
            }
            EXPECT_EQ(standardError.Text(), "");
            EXPECT_EQ(probe(file).Frames(), 20);
        }
    }
}

// Someone who may write in the folder (a team's folder) puts a link to
// another file at the name of the file being written, after the writer made
// it and before the first frame: the video is written to the file the
// writer made, never through the link, so the other file keeps its bytes;
// the link does not take the video's place, and the file the user had stays.
TEST_F(VideoWriterTest, ALinkPutAtTheNameOfTheFileBeingWrittenIsNeverFollowed)
{
    for (const Kind& kind : {kWebm, kWmv}) {
        SCOPED_TRACE(kind.Name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString name = QString("team") + kind.Extension;
        const std::string file = folder.filePath(name).toStdString();
        const std::string victim = folder.filePath("notes.txt").toStdString();
        {
            QFile old(QString::fromStdString(file));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the team's video");
            QFile other(QString::fromStdString(victim));
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
            other.write("the user's notes");
        }
        bool linked = false;
        VideoWriter::FileMadeForTesting = [&](const std::string& temporaryName) {
            linked = ::unlink(temporaryName.c_str()) == 0 && ::symlink(victim.c_str(), temporaryName.c_str()) == 0;
        };
        auto* writer = new VideoWriter(file, kWidth, kHeight, kind.IsWmv, false);
        VideoWriter::FileMadeForTesting = nullptr;
        EXPECT_TRUE(linked);
        bool threw = false;
        try {
            for (const Frame& frame : naturalFrames(kind, 3)) {
                writer->AddArgbFrame(frame.data(), false);
                writer->WritePackets();
            }
        } catch (const std::runtime_error&) {
            threw = true;
        }
        try {
            writer->Finalize(true);
        } catch (const std::runtime_error&) {
            threw = true;
        }
        EXPECT_TRUE(threw) << "the video is not where it was asked for, and nothing said so";
        EXPECT_EQ(contents(victim), QByteArray("the user's notes"));
        EXPECT_EQ(contents(file), QByteArray("the team's video"));
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  (QStringList{"notes.txt", name}));
    }
}

// The user names a link another user put in a shared folder everyone may
// write to and that is sticky (/tmp), pointing to one of the user's files:
// the writer fails before the first frame (the generation reports it) and
// writes nothing anywhere, the user's file and the link as they were.
TEST_F(VideoWriterTest, AnotherUsersLinkInASharedStickyFolderIsNotFollowed)
{
    for (const Kind& kind : {kWebm, kWmv}) {
        SCOPED_TRACE(kind.Name);
        const PlantedLink planted(QString("report") + kind.Extension, "secret.txt", "secret", PlantedLink::Other);
        if (!planted.Missing().empty()) {
            GTEST_SKIP() << planted.Missing();
        }
        const QStringList before = planted.Listing();
        auto* writer = new VideoWriter(planted.Link(), kWidth, kHeight, kind.IsWmv, false);
        EXPECT_TRUE(writer->IsFailed());
        const Frame frame = videotest::NaturalFrame(kWidth, kHeight, 0);
        EXPECT_NO_THROW(writer->AddArgbFrame(frame.data(), true));
        EXPECT_THROW(writer->WritePackets(), std::runtime_error);
        EXPECT_THROW(writer->Finalize(true), std::runtime_error);
        EXPECT_EQ(planted.FileBytes(), QByteArray("secret"));
        EXPECT_EQ(planted.Listing(), before) << "the link stays, and nothing else is left anywhere";
    }
}

// The file a video is written to is opened once, when it is made (made new,
// never an existing file); the muxers write through that, never opening its
// name again.
TEST_F(VideoWriterTest, AVideoOpensTheFileItWritesOnce)
{
    for (const Kind& kind : {kWebm, kWmv}) {
        SCOPED_TRACE(kind.Name);
        const std::string name = std::string("traced") + kind.Extension;
        std::vector<std::string> calls;
        {
            SystemCallTrace trace("open,openat,openat2,creat,truncate");
            if (!trace.Missing().empty()) {
                GTEST_SKIP() << trace.Missing();
            }
            writeFrames(path(name), kind, naturalFrames(kind, 3), false, true);
            calls = trace.Stop();
        }
        std::string opens;
        for (const std::string& call : calls) {
            if (call.find("/" + name + ".") != std::string::npos) {
                opens += call + "\n";
            }
        }
        EXPECT_EQ(std::count(opens.begin(), opens.end(), '\n'), 1) << opens;
        EXPECT_NE(opens.find("O_EXCL"), std::string::npos) << opens;
        EXPECT_EQ(probe(path(name)).Frames(), 3);
    }
}

// A memory card or stick (FAT, here mounted through FUSE) keeps no
// permissions: a video is made there, new or over an old one.
TEST_F(VideoWriterTest, AVideoIsMadeWhereTheFilesystemKeepsNoPermissions)
{
    const FatMount fat(::geteuid(), ::getegid());
    if (!fat.Missing().empty()) {
        GTEST_SKIP() << fat.Missing();
    }
    for (const Kind& kind : {kWebm, kWmv}) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string(kind.Name) + (existing ? " over a file" : " new"));
            const std::string file = fat.Path() + "/" + (existing ? "old" : "new") + kind.Extension;
            if (existing) {
                QFile old(QString::fromStdString(file));
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write("an old video");
            }
            EXPECT_NO_THROW(writeFrames(file, kind, naturalFrames(kind, 3), false, true));
            EXPECT_EQ(probe(file).Frames(), 3);
        }
    }
    EXPECT_EQ(QDir(QString::fromStdString(fat.Path())).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 4);
}
