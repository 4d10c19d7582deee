// The program's file dialogs list and label the files of a folder by their
// names alone: none of them opens a file to tell its type, so no file whose
// reading blocks (a device, a pipe, /proc/kmsg) can hold the program.
#include <gtest/gtest.h>

#include "InterfaceEngine/Dialogs/AnimationSettingsWindow.h"
#include "InterfaceEngine/Panel/TheWidget.h"
#include "Platform/FileDialog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtGui/QFileSystemModel>
#include <QtWidgets/QLineEdit>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The files of a folder that are opened (or read) while the object lives.
class OpenedFiles
{
public:
    explicit OpenedFiles(const QString& folder)
    {
        descriptor_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (descriptor_ >= 0)
            ::inotify_add_watch(descriptor_, folder.toUtf8().constData(), IN_OPEN | IN_ACCESS);
    }
    ~OpenedFiles()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;

    bool IsWatching() const { return descriptor_ >= 0; }

    // The names of the files (not folders) opened or read so far.
    QStringList Names() const
    {
        QStringList names;
        alignas(inotify_event) char buffer[16384];
        for (;;)
        {
            const ssize_t length = ::read(descriptor_, buffer, sizeof buffer);
            if (length <= 0)
                break;
            for (ssize_t at = 0; at < length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && (event->mask & IN_ISDIR) == 0 && !names.contains(event->name))
                    names << QString::fromUtf8(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int descriptor_ = -1;
};

// A folder as a user may have one: a document, a picture and a video whose
// types their names tell, files whose names tell nothing, and a pipe whose
// reading would wait for a writer.
void fillFolder(const QString& folder)
{
    const char* const files[][2] = {
        {"drawing.tbx", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TalvermindBook TbxType=\"TBXT_ANIM_AE\" >\n"},
        {"picture.png", "\x89PNG\r\n\x1a\n"},
        {"film.webm", "\x1a\x45\xdf\xa3"},
        {"notes", "#!/bin/sh\necho notes\n"},
        {"README", "<html><body>text</body></html>\n"},
    };
    for (const auto& file : files)
    {
        QFile out(folder + QLatin1Char('/') + QString::fromLatin1(file[0]));
        if (out.open(QIODevice::WriteOnly))
            out.write(file[1]);
    }
    ::mkfifo((folder + QStringLiteral("/pipe")).toUtf8().constData(), 0600);
    QDir(folder).mkdir(QStringLiteral("folder"));
}

// As a user looks into the folder with a file dialog that is shown: types
// the folder's path into the name box and Return (the dialog goes there),
// then the start of a name (the dialog offers the names that fit). Waits
// until the dialog has read the folder; whether it did, and every listed
// entry has its type shown.
void lookIntoFolder(QFileDialog& dialog, const QString& folder)
{
    auto* model = dialog.findChild<QFileSystemModel*>();
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(model, nullptr);
    ASSERT_NE(name, nullptr);
    bool loaded = false;
    const QMetaObject::Connection connection =
        QObject::connect(model, &QFileSystemModel::directoryLoaded, [&loaded, &folder](const QString& path) {
            loaded = loaded || QDir(path) == QDir(folder);
        });
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog, 60000));
    name->setFocus();
    name->clear();
    QTest::keyClicks(name, folder + QLatin1Char('/'));
    QTest::keyClick(name, Qt::Key_Return);
    QTest::keyClicks(name, QStringLiteral("no"));
    QElapsedTimer timer;
    timer.start();
    while (!loaded && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QObject::disconnect(connection);
    EXPECT_TRUE(loaded) << "the dialog did not read the folder";
    EXPECT_EQ(dialog.directory().absolutePath().toStdString(), folder.toStdString());
    // What the dialog shows of each entry it lists (its filter may hide some).
    const QModelIndex top = model->index(folder);
    while (model->canFetchMore(top) && timer.elapsed() < 60000)
        model->fetchMore(top);
    for (int row = 0; row < model->rowCount(top); ++row)
    {
        const QModelIndex entry = model->index(row, 0, top);
        SCOPED_TRACE(entry.data().toString().toStdString());
        EXPECT_FALSE(model->type(entry).isEmpty());
    }
}

struct DialogCase
{
    const char* Name;
    // Shows the dialog, calls look with it and closes it again.
    std::function<void(const std::function<void(QFileDialog&)>& look)> Run;
};

// Runs a dialog the program shows with exec (through FileDialog::Run): look
// is called once it is up, and the dialog is cancelled then.
void runModal(const FileDialog::Request& request, const std::function<void(QFileDialog&)>& look)
{
    bool looked = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        look(*dialog);
        looked = true;
        dialog->reject();
    });
    EXPECT_FALSE(FileDialog::Run(nullptr, request).has_value());
    EXPECT_TRUE(looked) << "no file dialog came up";
}

FileDialog::Request documentRequest(bool isSave)
{
    FileDialog::Request request;
    request.IsSave = isSave;
    request.Title = isSave ? "Save as" : "Open";
    request.FilterDescription = "Talvermind Zavu files";
    request.FilterPattern = "*.tbx";
    request.DefaultExtension = "tbx";
    return request;
}
} // namespace

TEST(FileDialogListingTest, NoFileDialogOpensAFileToListOrLabelIt)
{
    ASSERT_FALSE(FileDialog::HasAnswerer());
    const auto shown = [](QFileDialog* made, const std::function<void(QFileDialog&)>& look) {
        const std::unique_ptr<QFileDialog> dialog(made);
        dialog->show();
        look(*dialog);
        dialog->reject();
    };
    const std::vector<DialogCase> cases = {
        {"save_document", [](const auto& look) { runModal(documentRequest(true), look); }},
        {"open_document", [](const auto& look) { runModal(documentRequest(false), look); }},
        {"video", [&](const auto& look) { shown(AnimationSettingsWindow::CreateSaveDialog(nullptr), look); }},
        {"picture", [&](const auto& look) { shown(TheWidget::CreateImageDialog(nullptr), look); }},
    };
    for (const DialogCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = QFileInfo(folder.path()).canonicalFilePath();
        fillFolder(path);
        OpenedFiles opened(path);
        ASSERT_TRUE(opened.IsWatching());
        c.Run([&path](QFileDialog& dialog) { lookIntoFolder(dialog, path); });
        EXPECT_EQ(opened.Names().join(QStringLiteral(", ")).toStdString(), "") << "files the dialog opened";
    }
}
