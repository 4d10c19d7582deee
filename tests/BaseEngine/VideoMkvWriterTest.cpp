#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "BaseEngine/Video/MkvWriter.h"

namespace {

QByteArray contents(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file open for writing (made new, or emptied) for as long as the object lives.
class OpenFile {
public:
    explicit OpenFile(const std::string& path) : descriptor_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) {}
    ~OpenFile()
    {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int Descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

TEST(VideoMkvWriter, WritesSeeksBackAndOverwritesInPlace)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const std::string path = directory.filePath("out.webm").toStdString();
    const OpenFile file(path);
    MkvWriter writer(file.Descriptor());
    ASSERT_TRUE(writer.IsOpen());
    EXPECT_TRUE(writer.Seekable());
    EXPECT_EQ(writer.Position(), 0);
    EXPECT_EQ(writer.Write("abcdef", 6), 0);
    EXPECT_EQ(writer.Position(), 6);
    // As the muxer does when it rewrites sizes: back, overwrite, and on to the end.
    EXPECT_EQ(writer.Position(2), 0);
    EXPECT_EQ(writer.Position(), 2);
    EXPECT_EQ(writer.Write("XY", 2), 0);
    EXPECT_EQ(writer.Position(6), 0);
    EXPECT_EQ(writer.Write("g", 1), 0);
    EXPECT_TRUE(writer.Finalize());
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(contents(path), QByteArray("abXYefg"));
}

// The writer writes to the file it was given, whatever is put at its name
// meanwhile (a link to another file): that other file keeps its bytes, and
// the caller's descriptor stays open.
TEST(VideoMkvWriter, WritesOnlyThroughTheFileItIsGiven)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const std::string path = directory.filePath("out.webm").toStdString();
    const std::string moved = directory.filePath("moved.webm").toStdString();
    const std::string other = directory.filePath("other.txt").toStdString();
    {
        QFile file(QString::fromStdString(other));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    const OpenFile file(path);
    ASSERT_EQ(::rename(path.c_str(), moved.c_str()), 0);
    ASSERT_EQ(::symlink(other.c_str(), path.c_str()), 0);
    MkvWriter writer(file.Descriptor());
    EXPECT_EQ(writer.Write("new", 3), 0);
    EXPECT_TRUE(writer.Finalize());
    EXPECT_EQ(contents(moved), QByteArray("new"));
    EXPECT_EQ(contents(other), QByteArray("kept"));
    EXPECT_EQ(::fcntl(file.Descriptor(), F_GETFD), FD_CLOEXEC) << "the caller's descriptor was closed";
}

TEST(VideoMkvWriter, FailuresAreReportedToTheMuxer)
{
    QTemporaryDir directory;
    // A file that could not be opened: every operation fails, nothing is written.
    const OpenFile notOpened(directory.filePath("no/folder/out.webm").toStdString());
    MkvWriter missing(notOpened.Descriptor());
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_TRUE(missing.HasFailed());
    EXPECT_NE(missing.Write("abc", 3), 0);
    EXPECT_EQ(missing.Position(), -1);
    EXPECT_NE(missing.Position(0), 0);
    EXPECT_FALSE(missing.Finalize());

    // A negative position is refused.
    const OpenFile out(directory.filePath("out.webm").toStdString());
    MkvWriter file(out.Descriptor());
    EXPECT_NE(file.Position(-5), 0);
    EXPECT_FALSE(file.Finalize());

    // A full disk: the bytes are taken into the buffer, the failure shows when it is written out.
    if (QFileInfo::exists("/dev/full")) {
        const OpenFile device("/dev/full");
        MkvWriter full(device.Descriptor());
        ASSERT_TRUE(full.IsOpen());
        const std::string block(64 * 1024, 'x');
        EXPECT_NE(full.Write(block.data(), static_cast<mkvmuxer::uint32>(block.size())), 0);
        EXPECT_FALSE(full.Finalize());
    }
}

} // namespace
