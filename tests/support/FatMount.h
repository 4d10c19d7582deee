#pragma once
// A filesystem that keeps no permissions, owners or groups, for as long as
// the object lives: a new FAT image mounted through FUSE (fusefat), every
// file and folder in it shown as the given owner's and group's with mode
// 0700, and every change of mode, owner or group refused with ENOSYS, as on
// a memory card or a stick a user mounts. Mounting needs root and
// /dev/fuse; where something is missing, Missing says what.
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <cerrno>
#include <string>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

class FatMount
{
public:
    FatMount(uid_t owner, gid_t group)
    {
        if (::geteuid() != 0)
        {
            missing_ = "needs root, to mount a FUSE filesystem for another user";
            return;
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0)
        {
            missing_ = "needs /dev/fuse, to mount a FUSE filesystem";
            return;
        }
        const QStringList systemFolders{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                        QStringLiteral("/usr/bin"), QStringLiteral("/bin")};
        const QString fusefat = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
        QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"));
        if (mkfs.isEmpty())
            mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"), systemFolders);
        if (fusefat.isEmpty() || mkfs.isEmpty())
        {
            missing_ = "needs fusefat and mkfs.vfat (packages fusefat and dosfstools, tools/setup.sh installs them)";
            return;
        }
        if (!folder_.isValid())
        {
            missing_ = "cannot make a temporary folder";
            return;
        }
        // The owner of the files must reach the mount through the folder.
        ::chmod(folder_.path().toUtf8().constData(), 0755);
        const QString image = folder_.filePath(QStringLiteral("fat.img"));
        const QString mountPoint = folder_.filePath(QStringLiteral("fat"));
        if (!QDir().mkdir(mountPoint) || !runQuietly(mkfs, {QStringLiteral("-C"), image, QStringLiteral("16384")}))
        {
            missing_ = "mkfs.vfat cannot make the image";
            return;
        }
        const QString options = QStringLiteral("rw+,allow_other,uid=%1,gid=%2").arg(owner).arg(group);
        // fusefat goes on in the background once the filesystem is mounted.
        struct statfs status;
        if (!runQuietly(fusefat, {QStringLiteral("-o"), options, image, mountPoint}) ||
            ::statfs(mountPoint.toUtf8().constData(), &status) != 0 || status.f_type != kFuseMagic)
        {
            missing_ = "fusefat cannot mount the image";
            return;
        }
        path_ = mountPoint.toStdString();
    }
    ~FatMount()
    {
        if (path_.empty())
            return;
        for (int attempt = 0; attempt < 50 && ::umount2(path_.c_str(), 0) != 0 && errno == EBUSY; ++attempt)
            ::usleep(100000);
        struct statfs status;
        if (::statfs(path_.c_str(), &status) == 0 && status.f_type == kFuseMagic)
            ::umount2(path_.c_str(), MNT_DETACH);
    }
    FatMount(const FatMount&) = delete;
    FatMount& operator=(const FatMount&) = delete;

    // Why the filesystem could not be mounted, or empty.
    const std::string& Missing() const { return missing_; }
    // The mounted filesystem's top folder.
    const std::string& Path() const { return path_; }

private:
    static constexpr long kFuseMagic = 0x65735546;

    // Runs a tool, its output (what it tells of the image) left unseen;
    // whether it ended well.
    static bool runQuietly(const QString& tool, const QStringList& arguments)
    {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(tool, arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    QTemporaryDir folder_;
    std::string path_;
    std::string missing_;
};
