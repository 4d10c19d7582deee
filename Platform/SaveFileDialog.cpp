/*
 * Builds a window-modal Qt save dialog from the request, runs it and returns the first selected
 * path as UTF-8; a function stored with SetAnswerer takes over the whole call before any widget is
 * made.
 */
#include "Platform/SaveFileDialog.h"

#include <QtCore/QString>
#include <QtWidgets/QFileDialog>

namespace
{
SaveFileDialog::Answerer& answerer()
{
    static SaveFileDialog::Answerer function;
    return function;
}

QString text(const std::string& value)
{
    return QString::fromUtf8(value.data(), static_cast<int>(value.size()));
}
}

std::optional<std::string> SaveFileDialog::Ask(const Request& request)
{
    if (answerer())
        return answerer()(request);
    QFileDialog dialog(request.Owner, text(request.Title));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt takes the patterns from the parentheses: "PNG files" and "*.png" give "PNG files
    // (*.png)".
    dialog.setNameFilter(text(request.FilterName) + QStringLiteral(" (") + text(request.Pattern) +
                         QStringLiteral(")"));
    dialog.setDefaultSuffix(text(request.DefaultSuffix));
    dialog.setLabelText(QFileDialog::Accept, text(request.AcceptLabel));
    dialog.setLabelText(QFileDialog::FileType, text(request.FileTypeLabel));
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.front().isEmpty())
        return std::nullopt;
    return files.front().toStdString();
}

void SaveFileDialog::SetAnswerer(Answerer function)
{
    // An empty function brings the real dialog back, as Ask tests it at each call.
    answerer() = std::move(function);
}
