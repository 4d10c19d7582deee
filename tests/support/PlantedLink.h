#pragma once
// A link another user put in a shared folder, for as long as the object
// lives: a folder that is sticky and that everyone may write to (root's, as
// /tmp is), holding a symbolic link, made by the given owner, to a file of
// the user's beside that folder. The user names the link, to save or export
// there. Giving the link to another user needs root; where something is
// missing, Missing says what.
#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

class PlantedLink
{
public:
    // The other user, who plants the link (nobody).
    static constexpr uid_t Other = 65534;

    // The link linkName, of linkOwner, to the user's file fileName, which
    // holds bytes.
    PlantedLink(const QString& linkName, const QString& fileName, const QByteArray& bytes, uid_t linkOwner)
    {
        if (::geteuid() != 0)
        {
            missing_ = "needs root, to make a link of another user";
            return;
        }
        if (!top_.isValid())
        {
            missing_ = "cannot make a temporary folder";
            return;
        }
        const QString shared = top_.filePath(QStringLiteral("shared"));
        file_ = top_.filePath(fileName);
        link_ = shared + QLatin1Char('/') + linkName;
        QFile file(file_);
        if (::chmod(top_.path().toUtf8().constData(), 0755) != 0 || !QDir().mkdir(shared) ||
            ::chmod(shared.toUtf8().constData(), 01777) != 0 || !file.open(QIODevice::WriteOnly) ||
            file.write(bytes) != bytes.size() || !file.flush() ||
            ::symlink(file_.toUtf8().constData(), link_.toUtf8().constData()) != 0 ||
            ::lchown(link_.toUtf8().constData(), linkOwner, static_cast<gid_t>(-1)) != 0)
            missing_ = "cannot make the shared folder, the file and the link";
    }

    const std::string& Missing() const { return missing_; }
    // The name the user gives: the link.
    std::string Link() const { return link_.toStdString(); }
    // The user's file the link points to.
    std::string File() const { return file_.toStdString(); }
    QByteArray FileBytes() const
    {
        QFile file(file_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
    }
    // Every name in the two folders, with where a link points and whose it
    // is: what a write left anywhere.
    QStringList Listing() const { return ListFolder(top_.path()); }

    // Every name under folder, with where a link points and whose it is.
    static QStringList ListFolder(const QString& folder)
    {
        QStringList entries;
        const QStringList names = QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& name : names)
        {
            const QString path = folder + QLatin1Char('/') + name;
            struct stat status;
            if (::lstat(path.toUtf8().constData(), &status) != 0)
                continue;
            QString entry = path;
            if (S_ISLNK(status.st_mode))
                entry += QStringLiteral(" -> ") + QFile::symLinkTarget(path) + QStringLiteral(" of ") +
                         QString::number(status.st_uid);
            else if (S_ISDIR(status.st_mode))
                entries << ListFolder(path);
            entries << entry;
        }
        return entries;
    }

private:
    QTemporaryDir top_;
    QString file_;
    QString link_;
    std::string missing_;
};
