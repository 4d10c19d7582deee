// The whole program driven with real mouse clicks and keys (xdotool): File >
// Open through the file dialog, an edit from the View menu, File > Save as
// under a new name, then File > Open of the new file; the saved document is
// the opened one with the edit.
#include <gtest/gtest.h>

#include "tests/InterfaceEngine/EndToEndSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "BaseEngine/Page.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
class FileRoundTripEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string missing = endtoend::Missing({"xdotool"}); !missing.empty())
            GTEST_SKIP() << missing;
        program_ = endtoend::ProgramPath();
        xdotool_ = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_TRUE(home_.isValid());
        // The program's layout on this screen, as it computes it.
        PrimaryWindow::SetPixelScale();
        PrimaryWindow::SetLayoutMetrics();
    }

    void TearDown() override
    {
        if (!editor_)
            return;
        editor_->terminate();
        if (!editor_->waitForFinished(5000))
        {
            editor_->kill();
            editor_->waitForFinished(5000);
        }
    }

    void Start(const QString& answers)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("TALVERMIND_ZAVU_TEST_ANSWERS"), answers);
        editor_ = std::make_unique<QProcess>();
        editor_->setProcessEnvironment(environment);
        editor_->setProcessChannelMode(QProcess::MergedChannels);
        editor_->start(program_, {});
        ASSERT_TRUE(editor_->waitForStarted(10000));
    }

    bool IsRunning() const { return editor_ && editor_->state() == QProcess::Running; }

    // Runs xdotool; its standard output.
    QString Xdotool(const QStringList& arguments, int timeout = 20000)
    {
        QProcess process;
        process.start(xdotool_, arguments);
        process.waitForFinished(timeout);
        return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    }

    // Waits for a window with exactly this title; its id or empty.
    QString WaitForWindow(const QString& title)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000 && IsRunning())
        {
            const QString found =
                Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                         QStringLiteral("^%1$").arg(title)});
            if (!found.isEmpty())
                return found.split('\n').first();
            QThread::msleep(200);
        }
        return {};
    }

    void ClickAt(int x, int y)
    {
        Xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
        QThread::msleep(150);
        Xdotool({QStringLiteral("click"), QStringLiteral("1")});
        QThread::msleep(400);
    }

    // Opens drop-down id (1 File .. 5 Help) by its title and waits until it
    // is on the screen, then clicks its item.
    void ChooseMenuItem(int id, int dropDownLeft, int item)
    {
        const QPoint title = Title(id - 1);
        ClickAt(title.x(), title.y());
        ASSERT_FALSE(WaitForWindow(QStringLiteral("ExpandedMenuWindow%1").arg(id)).isEmpty())
            << "drop-down " << id << " did not open";
        const QPoint at = Item(dropDownLeft, item);
        ClickAt(at.x(), at.y());
    }

    // The centre of a menu title (0 File .. 4 Help) and of an item of a drop-down.
    QPoint Title(int index) const
    {
        const int th = PrimaryWindow::GetTitlebarHeight();
        const int width = 121 * th / 50;
        const int gap = 15 * th / 50;
        return QPoint(7 * th + index * (width + gap) + width / 2, th / 2);
    }
    QPoint Item(int dropDownLeft, int index) const
    {
        const int th = PrimaryWindow::GetTitlebarHeight();
        const int top = (9 * th + 9) / 10 + (th + 4 * th / 100) * index + 10;
        return QPoint(dropDownLeft * th / 50 + 10 + 758 * th / 100 / 2, top + th / 2);
    }

    // Chooses a file in the open or save dialog with this title, as a user
    // types it: the folder into the file-name box and Return (the dialog goes
    // there), then the name and Return.
    void AnswerFileDialog(const QString& title, const QString& name)
    {
        const QString dialog = WaitForWindow(title);
        ASSERT_FALSE(dialog.isEmpty()) << "no dialog " << title.toStdString();
        Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
        QThread::msleep(300);
        for (const QString& text : {home_.path() + QLatin1Char('/'), name})
        {
            Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
            Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), text});
            // The dialog reads the folder in the background: give it time.
            QThread::msleep(1000);
            if (text != name)
                Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        }
        // Kept beside the tests for a look: the dialog as it is accepted.
        QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-window"), QStringLiteral("root"),
                           QCoreApplication::applicationDirPath() + QStringLiteral("/end-to-end-dialog.png")});
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000 && !Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                     QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)})
                                               .isEmpty())
            QThread::msleep(200);
    }

    QString Path(const char* name) const { return home_.path() + QLatin1Char('/') + QLatin1String(name); }

    std::unique_ptr<QProcess> editor_;

private:
    QString program_;
    QString xdotool_;
    QTemporaryDir home_;
};

TEST_F(FileRoundTripEndToEndTest, OpenEditSaveAsAndReopen)
{
    // The document to open: the built-in sample, written to disk.
    const QString input = Path("input.tbx");
    {
        auto sample = BookFile::SampleBuffer();
        ASSERT_NE(sample, nullptr);
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sample.get());
    }
    BookFile::ReadResult original = BookFile::ReadFile(input.toStdString());
    ASSERT_NE(original.TheBook, nullptr) << original.Message;

    Start(QStringLiteral("Sample Talvermind book=no;In File menu=ok;Very important warning=ok;"
                         "Warning - Document closing=yes;Warning - Unsaved changes=yes;Warning - File closing=yes;"
                         "Successful=ok"));
    ASSERT_FALSE(WaitForWindow(QStringLiteral("Talvermind Zavu")).isEmpty()) << editor_->readAll().toStdString();
    QThread::msleep(1500);

    // File > Open, through the dialog.
    ChooseMenuItem(1, 350, 1);
    AnswerFileDialog(QStringLiteral("Open Talvermind book"), QStringLiteral("input.tbx"));
    ASSERT_TRUE(IsRunning());

    // The edit: View > the borders item switches the page's borders.
    ChooseMenuItem(3, 625, 7);

    // File > Save as, typed without the extension.
    ChooseMenuItem(1, 350, 3);
    AnswerFileDialog(QStringLiteral("Save Talvermind book as"), QStringLiteral("copy"));
    const QString saved = Path("copy.tbx");
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000 && !QFileInfo::exists(saved))
        QThread::msleep(200);
    ASSERT_TRUE(QFileInfo::exists(saved)) << editor_->readAll().toStdString() << " in "
                                          << QDir(Path("")).entryList().join(' ').toStdString();

    // Reopen the new file in the program: it opens without an error.
    ChooseMenuItem(1, 350, 1);
    AnswerFileDialog(QStringLiteral("Open Talvermind book"), QStringLiteral("copy.tbx"));
    QThread::msleep(500);
    EXPECT_TRUE(IsRunning());
    const QString output = QString::fromLocal8Bit(editor_->readAll());
    EXPECT_FALSE(output.contains(QStringLiteral("Error in opening the file"))) << output.toStdString();

    // The saved document is the opened one with the edit.
    BookFile::ReadResult copy = BookFile::ReadFile(saved.toStdString());
    ASSERT_NE(copy.TheBook, nullptr) << copy.Message;
    ASSERT_EQ(copy.TheBook->GetPages().size(), original.TheBook->GetPages().size());
    EXPECT_EQ(copy.TheBook->GetAllPageElementsCount(), original.TheBook->GetAllPageElementsCount());
    EXPECT_EQ(copy.TheBook->GetAllBranchesCount(), original.TheBook->GetAllBranchesCount());
    EXPECT_EQ(copy.TheBook->GetNavigations().size(), original.TheBook->GetNavigations().size());
    EXPECT_EQ(copy.TheBook->GetData().size(), original.TheBook->GetData().size());
    const Page& first = *copy.TheBook->GetPages().front();
    EXPECT_NE(first.GetIsBlackBordersAndConnections(),
              original.TheBook->GetPages().front()->GetIsBlackBordersAndConnections());
    for (std::size_t i = 1; i < copy.TheBook->GetPages().size(); ++i)
        EXPECT_EQ(copy.TheBook->GetPages()[i]->GetName(), original.TheBook->GetPages()[i]->GetName());
}
} // namespace
