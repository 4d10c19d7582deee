#pragma once
// The decoded frames of a video file as ffmpeg's framemd5 lists them: one
// line per frame with its time and checksum (the container's own bytes, such
// as its identifiers, are left out). Empty when ffmpeg cannot read the file.
#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <string>

inline QByteArray FrameChecksums(const std::string& path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                            QString::fromStdString(path), QStringLiteral("-f"),
                                            QStringLiteral("framemd5"), QStringLiteral("-")});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    QByteArray lines;
    for (const QByteArray& line : ffmpeg.readAllStandardOutput().split('\n'))
        if (!line.startsWith('#') && !line.isEmpty())
            lines += line + '\n';
    return lines;
}
