#include "Platform/FileReplacement.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QString>

#include <unistd.h>

bool FileReplacement::Write(const std::string& fileName, const std::function<bool(QIODevice&)>& write)
{
    if (fileName.empty() || !write)
        return false;
    const QString name = QString::fromStdString(fileName);
    // The temporary file would take the place of a device or a pipe itself.
    const QFileInfo target(name);
    if (target.exists() && !target.isFile())
        return false;
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The last buffered bytes are written by the flush; a failure there is
    // not seen by commit, which would put a truncated file in place. So the
    // flush and the sync are checked here, and commit only renames.
    if (!write(file) || file.error() != QFileDevice::NoError || !file.flush() || ::fsync(file.handle()) != 0)
    {
        file.cancelWriting();
        return false; // the temporary file goes with the QSaveFile
    }
    return file.commit();
}
