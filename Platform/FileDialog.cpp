#include "Platform/FileDialog.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>
#include <QtCore/QMimeType>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFileIconProvider>

#include <memory>

namespace
{
// Icons and types of files by their names alone. Qt's own provider opens a
// file whose name does not tell its type to look at its first bytes, on the
// main thread too; a file whose reading blocks (/proc/kmsg) would hold the
// program for good.
class NameOnlyIconProvider : public QFileIconProvider
{
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }

    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return icon(Drive);
        if (info.isDir())
            return icon(Folder);
        const QIcon byName = QIcon::fromTheme(typeByName(info).iconName());
        return byName.isNull() ? icon(File) : byName;
    }

    QString type(const QFileInfo& info) const override
    {
        if (!info.isFile() || info.isRoot())
            return QFileIconProvider::type(info);
        const QMimeType type = typeByName(info);
        return type.comment().isEmpty() ? type.name() : type.comment();
    }

private:
    QMimeType typeByName(const QFileInfo& info) const
    {
        return mimeDatabase_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }

    QMimeDatabase mimeDatabase_;
};

// Keeps a dialog's icon provider: a child of the dialog made after its file
// model, so that it goes after the model (children go in the order they
// came), whose background thread asks the provider until then.
class IconProviderKeeper : public QObject
{
public:
    explicit IconProviderKeeper(QObject* dialog) : QObject(dialog) {}
    std::unique_ptr<NameOnlyIconProvider> Provider = std::make_unique<NameOnlyIconProvider>();
};

FileDialog::Answerer& answerer()
{
    static FileDialog::Answerer instance;
    return instance;
}

std::optional<std::string> checked(std::optional<std::string> path, const FileDialog::Request& request)
{
    if (!path || path->empty())
        return std::nullopt;
    std::string result = request.DefaultExtension.empty()
        ? *path
        : FileDialog::WithDefaultExtension(*path, request.DefaultExtension);
    if (QString::fromStdString(result).size() > FileDialog::MaximumPathLength)
        return std::nullopt;
    return result;
}
} // namespace

void FileDialog::SetAnswerer(Answerer newAnswerer)
{
    answerer() = std::move(newAnswerer);
}

bool FileDialog::HasAnswerer()
{
    return static_cast<bool>(answerer());
}

std::string FileDialog::WithDefaultExtension(const std::string& path, const std::string& extension)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name.find('.') != std::string::npos)
        return path;
    return path + "." + extension;
}

void FileDialog::Prepare(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    auto* keeper = new IconProviderKeeper(&dialog);
    dialog.setIconProvider(keeper->Provider.get());
}

std::optional<std::string> FileDialog::Run(QWidget* owner, const Request& request)
{
    if (answerer())
        return checked(answerer()(owner, request), request);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::nullopt;

    QFileDialog dialog(owner, QString::fromStdString(request.Title));
    Prepare(dialog);
    dialog.setAcceptMode(request.IsSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.IsSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // The save dialog asks before replacing a file; the question must also
    // cover the name that gets the default extension added.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (!request.FilterPattern.empty())
        dialog.setNameFilter(QString::fromStdString(request.FilterDescription + " (" + request.FilterPattern + ")"));
    if (!request.DefaultExtension.empty())
        dialog.setDefaultSuffix(QString::fromStdString(request.DefaultExtension));
    if (!request.FileTypeLabel.empty())
        dialog.setLabelText(QFileDialog::FileType, QString::fromStdString(request.FileTypeLabel));
    if (!request.AcceptLabel.empty())
        dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(request.AcceptLabel));
    dialog.setObjectName(QStringLiteral("FileDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    return checked(files.first().toStdString(), request);
}
