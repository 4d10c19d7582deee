// Files written whole or not at all: what is not a regular file is never
// replaced, and a write that gives up leaves the target and no stray file.
#include <gtest/gtest.h>

#include "Platform/FileReplacement.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QIODevice>
#include <QtCore/QTemporaryDir>

#include <stdexcept>
#include <string>

#include <sys/stat.h>

namespace
{
bool writeHello(QIODevice& file)
{
    return file.write("hello") == 5;
}
}

TEST(FileReplacementTest, WhatIsNotARegularFileIsLeftAlone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string pipe = folder.filePath("pipe.png").toStdString();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string subfolder = folder.filePath("folder.png").toStdString();
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(subfolder)));

    struct Case
    {
        const char* name;
        std::string path;
        bool (*isKind)(mode_t);
    };
    const Case cases[] = {
        {"a named pipe", pipe, [](mode_t mode) { return S_ISFIFO(mode); }},
        {"a folder", subfolder, [](mode_t mode) { return S_ISDIR(mode); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(FileReplacement::Write(c.path, writeHello));
        struct stat status;
        ASSERT_EQ(::stat(c.path.c_str(), &status), 0);
        EXPECT_TRUE(c.isKind(status.st_mode));
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot).size(), 2);
}

TEST(FileReplacementTest, AWriteThatGivesUpLeavesTheTargetAsItWas)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString target = folder.filePath("kept.txt");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    EXPECT_FALSE(FileReplacement::Write(target.toStdString(), [](QIODevice& file) {
        file.write("half");
        return false;
    }));
    EXPECT_THROW(FileReplacement::Write(target.toStdString(),
                                        [](QIODevice& file) -> bool {
                                            file.write("half");
                                            throw std::runtime_error("no memory");
                                        }),
                 std::runtime_error);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("kept"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"kept.txt"});

    EXPECT_TRUE(FileReplacement::Write(target.toStdString(), writeHello));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("hello"));
}
