#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <string>

#include "BaseEngine/Video/MkvWriter.h"

namespace {

QByteArray contents(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(VideoMkvWriter, WritesSeeksBackAndOverwritesInPlace)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const std::string path = directory.filePath("out.webm").toStdString();
    MkvWriter writer(path);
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

TEST(VideoMkvWriter, AnExistingFileIsTruncated)
{
    QTemporaryDir directory;
    const std::string path = directory.filePath("old.webm").toStdString();
    {
        QFile old(QString::fromStdString(path));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("0123456789");
    }
    MkvWriter writer(path);
    EXPECT_EQ(writer.Write("new", 3), 0);
    EXPECT_TRUE(writer.Finalize());
    EXPECT_EQ(contents(path), QByteArray("new"));
}

TEST(VideoMkvWriter, FailuresAreReportedToTheMuxer)
{
    QTemporaryDir directory;
    // A file that cannot be created: every operation fails, nothing is written.
    MkvWriter missing(directory.filePath("no/folder/out.webm").toStdString());
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_TRUE(missing.HasFailed());
    EXPECT_NE(missing.Write("abc", 3), 0);
    EXPECT_EQ(missing.Position(), -1);
    EXPECT_NE(missing.Position(0), 0);
    EXPECT_FALSE(missing.Finalize());

    // A negative position is refused.
    MkvWriter file(directory.filePath("out.webm").toStdString());
    EXPECT_NE(file.Position(-5), 0);
    EXPECT_FALSE(file.Finalize());

    // A full disk: the bytes are taken into the buffer, the failure shows when it is written out.
    if (QFileInfo::exists("/dev/full")) {
        MkvWriter full("/dev/full");
        ASSERT_TRUE(full.IsOpen());
        const std::string block(64 * 1024, 'x');
        EXPECT_NE(full.Write(block.data(), static_cast<mkvmuxer::uint32>(block.size())), 0);
        EXPECT_FALSE(full.Finalize());
    }
}

} // namespace
