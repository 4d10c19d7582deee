#include "Platform/FileDialog.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

namespace
{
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

std::optional<std::string> FileDialog::Run(QWidget* owner, const Request& request)
{
    if (answerer())
        return checked(answerer()(owner, request), request);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::nullopt;

    QFileDialog dialog(owner, QString::fromStdString(request.Title));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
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
