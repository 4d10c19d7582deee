// The whole program makes a video: started on the test command's X display
// with the sample, the toolbar's button (or F2) opens the animation settings,
// real clicks and keys
// choose the one-element pie chart page, a video file, 720p, no transition
// and a one-second stop, Ok and the save dialog's file name start the
// generation, and ffprobe reads the finished WebM file. A disk that fills up
// part-way through gives an error whose OK leaves no file and an editor that
// goes on.
#include <gtest/gtest.h>

#include "tests/InterfaceEngine/EndToEndSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QRect>
#include <QtCore/QThread>

#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/Presentation.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace
{
// The sample's page with a single element (a pie chart).
constexpr int kPieChartPage = 2;

class VideoEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string missing = endtoend::Missing({"xdotool", "ffprobe"}); !missing.empty())
            GTEST_SKIP() << missing;
        program_ = endtoend::ProgramPath();
        // The dialog's layout follows the program's DPI, the same as here.
        PrimaryWindow::SetPixelScale();
        PrimaryWindow::SetLayoutMetrics();
        ASSERT_TRUE(home_.isValid());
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

    // fileSizeLimit: when not 0, no file of the program may grow past that
    // many bytes, as on a disk that is nearly full (a write past it fails).
    void start(rlim_t fileSizeLimit = 0)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("TALVERMIND_ZAVU_TEST_ANSWERS"),
                           QStringLiteral("Sample Talvermind book=yes;Very important warning=ok;Attention=ok"));
        editor_ = std::make_unique<QProcess>();
        editor_->setProcessEnvironment(environment);
        editor_->setProcessChannelMode(QProcess::MergedChannels);
        if (fileSizeLimit != 0)
            endtoend::LimitFileSize(*editor_, fileSizeLimit);
        editor_->start(program_, {});
        ASSERT_TRUE(editor_->waitForStarted(10000));
    }
    bool isRunning() const { return editor_ && endtoend::IsRunning(*editor_); }

    static void xdotool(const QStringList& arguments)
    {
        QProcess::execute(QStringLiteral("xdotool"), arguments);
        QThread::msleep(400);
    }
    // A click at a point of the dialog's client area.
    void click(int x, int y) const
    {
        xdotool({QStringLiteral("mousemove"), QString::number(dialogLeft_ + x), QString::number(dialogTop_ + y),
                 QStringLiteral("click"), QStringLiteral("1")});
    }
    static void keys(const QStringList& names) { xdotool(QStringList{QStringLiteral("key")} + names); }
    // The shown window of that name (its position and size), or an empty
    // rectangle.
    static QRect shownWindow(const QString& name)
    {
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), QStringLiteral("^") + name + QStringLiteral("$")});
        search.waitForFinished(20000);
        const QString window = QString::fromLatin1(search.readAllStandardOutput()).split('\n').value(0).trimmed();
        if (window.isEmpty())
            return {};
        QProcess geometry;
        geometry.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        geometry.waitForFinished(20000);
        std::map<QString, int> values;
        for (const QString& line : QString::fromLatin1(geometry.readAllStandardOutput()).split('\n'))
            if (const int equals = static_cast<int>(line.indexOf('=')); equals > 0)
                values[line.left(equals)] = line.mid(equals + 1).toInt();
        return QRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
    }
    QRect waitForWindow(const QString& name, int milliseconds) const
    {
        QElapsedTimer timer;
        timer.start();
        QRect found;
        while (found.isEmpty() && timer.elapsed() < milliseconds && isRunning())
        {
            found = shownWindow(name);
            if (found.isEmpty())
                QThread::msleep(500);
        }
        return found;
    }
    // Opens the animation settings (the toolbar's button or F2).
    void openAnimationSettings() const
    {
        if (PrimaryWindow::GetTitlebarHeight() == 37)
        {
            // The toolbar's "Auto animate in 2D" button where the toolbar puts
            // it on the test command's screen (96 DPI).
            xdotool({QStringLiteral("mousemove"), QStringLiteral("690"), QStringLiteral("64"), QStringLiteral("click"),
                     QStringLiteral("1")});
        }
        else
        {
            xdotool({QStringLiteral("mousemove"), QStringLiteral("900"), QStringLiteral("600")});
            keys({QStringLiteral("F2")});
        }
    }
    static int pick(int normal, int small) { return PrimaryWindow::UseSmallFontForForms() ? small : normal; }

    // Starts the editor (see start) and opens the animation settings once
    // the sample is on screen.
    void startWithSettingsOpen(rlim_t fileSizeLimit = 0)
    {
        start(fileSizeLimit);
        ASSERT_FALSE(waitForWindow(QStringLiteral("Talvermind Zavu"), 120000).isEmpty())
            << editor_->readAll().toStdString();
        QThread::msleep(4000);
        openAnimationSettings();
        ASSERT_FALSE(waitForWindow(QStringLiteral("Animation settings"), 20000).isEmpty());
    }

    // In the open settings: the current page (the sample's first, with its
    // moves), "Generate video file", the default times, 720p, Ok.
    void chooseCurrentPageIn720p() const
    {
        click(280, 75);  // "Current page"
        click(280, 245); // "Generate video file"
        click(pick(520, 435) + 100, pick(227, 232) + 20);
        keys({QStringLiteral("Home"), QStringLiteral("Down"), QStringLiteral("Return")});
        click(600, 685); // Ok
    }

    // Waits for the "Error" box of a failed generation and clicks its OK.
    void closeTheError() const
    {
        const QRect box = waitForWindow(QStringLiteral("Error"), 240000);
        ASSERT_FALSE(box.isEmpty()) << "no error was shown; " << endtoend::Describe(*editor_) << "\n"
                                    << editor_->readAll().toStdString();
        // OK: right-aligned in the box's band of buttons along its bottom.
        xdotool({QStringLiteral("mousemove"), QString::number(box.right() - 74), QString::number(box.bottom() - 50),
                 QStringLiteral("click"), QStringLiteral("1")});
        QElapsedTimer timer;
        timer.start();
        while (isRunning() && !shownWindow(QStringLiteral("Error")).isEmpty() && timer.elapsed() < 20000)
            QThread::msleep(250);
    }

    // Types the path into the save dialog once it is shown; false when the
    // dialog never took it.
    bool saveAs(const QString& path) const
    {
        // The save dialog takes the name once its name box has the focus.
        for (int attempt = 0; attempt < 3 && !waitForWindow(QStringLiteral("Generate video file"), 20000).isEmpty();
             ++attempt)
        {
            QThread::msleep(1500);
            xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), path});
            keys({QStringLiteral("Return")});
            QThread::msleep(2000);
            if (shownWindow(QStringLiteral("Generate video file")).isEmpty())
                return true;
            keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
        }
        return shownWindow(QStringLiteral("Generate video file")).isEmpty();
    }

    // Types the path of a file that exists into the save dialog and answers
    // Yes to the question whether to replace it; false when the dialog did
    // not close.
    bool saveReplacing(const QString& path) const
    {
        if (waitForWindow(QStringLiteral("Generate video file"), 20000).isEmpty())
            return false;
        QThread::msleep(1500);
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), path});
        keys({QStringLiteral("Return")});
        // The question has the dialog's title and the keyboard.
        QThread::msleep(2000);
        keys({QStringLiteral("alt+y")});
        QThread::msleep(2000);
        return shownWindow(QStringLiteral("Generate video file")).isEmpty();
    }

    // What ffprobe reads of the file's video stream; empty while the file
    // is unfinished.
    static std::map<std::string, std::string> probe(const QString& path)
    {
        QProcess ffprobe;
        ffprobe.start(QStringLiteral("ffprobe"),
                      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                       QStringLiteral("-show_entries"),
                       QStringLiteral("stream=codec_name,profile,width,height,r_frame_rate,nb_read_frames"),
                       QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"), path});
        std::map<std::string, std::string> fields;
        if (!ffprobe.waitForFinished(30000) || ffprobe.exitCode() != 0 || !ffprobe.readAllStandardError().isEmpty())
            return fields;
        for (const QByteArray& line : ffprobe.readAllStandardOutput().split('\n'))
        {
            const int equals = line.indexOf('=');
            if (equals > 0)
                fields[line.left(equals).toStdString()] = line.mid(equals + 1).trimmed().toStdString();
        }
        return fields;
    }

    std::unique_ptr<QProcess> editor_;
    QTemporaryDir home_;
    QString program_;
    // The settings dialog: 1200 wide, centred on the 1920-pixel main window, top 100.
    int dialogLeft_ = (1920 - 1200) / 2;
    int dialogTop_ = 100;
};

// The frames of the file: the sample's pie chart page played automatically
// with no transition and a one-second stop.
int expectedFrames()
{
    std::unique_ptr<Book> sample;
    BookFile::SetBookInstaller([&sample](std::unique_ptr<Book> book) { sample = std::move(book); });
    MessageBox::SetAnswerer([](QWidget*, const std::string&, const std::string&, unsigned) {
        return static_cast<int>(MessageBox::ID_OK);
    });
    BookFile::OpenSample();
    MessageBox::SetAnswerer({});
    BookFile::SetBookInstaller({});
    if (!sample || sample->GetPages().size() <= kPieChartPage)
        return -1;
    auto presentation = Presentation::BuildPresentation(
        sample.get(), {sample->GetPages()[kPieChartPage].get()}, false, true, 0, 0, 0, 1);
    const std::int64_t total = presentation->TotalMicroSeconds();
    presentation->ClearMemory();
    // The frame at the start, one after each step of 16,666 microseconds
    // until the animation has passed its end, and the frame at the end.
    return static_cast<int>((total + 16665) / 16666) + 1;
}

TEST_F(VideoEndToEndTest, AVideoIsMadeFromTheSettingsWithRealClicks)
{
    const int frames = expectedFrames();
    ASSERT_GT(frames, 1) << "the sample has no pie chart page";
    ASSERT_NO_FATAL_FAILURE(startWithSettingsOpen());

    click(80, 145); // "Pages interval:"
    click(pick(286, 206) + 100, pick(126, 131) + 20); // from: the pie chart page
    keys({QStringLiteral("Home"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    click(pick(750, 655) + 100, pick(126, 131) + 20); // to: the same page
    keys({QStringLiteral("Home"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    click(280, 245); // "Generate video file"
    click(pick(520, 435) + 100, pick(227, 232) + 20); // 720p
    keys({QStringLiteral("Home"), QStringLiteral("Down"), QStringLiteral("Return")});
    click(pick(300, 215) + 30, 546); // no transition
    keys({QStringLiteral("Home"), QStringLiteral("Return")});
    click(pick(820, 695) + 30, 546); // a one-second stop
    keys({QStringLiteral("Home"), QStringLiteral("Down"), QStringLiteral("Return")});
    click(600, 685); // Ok
    const QString path = home_.path() + QStringLiteral("/made.webm");
    ASSERT_TRUE(saveAs(path)) << "the file name was not taken";

    std::map<std::string, std::string> fields;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 240000 && fields.empty())
    {
        QThread::msleep(1000);
        ASSERT_TRUE(isRunning()) << endtoend::Describe(*editor_) << "\n" << editor_->readAll().toStdString();
        if (QFileInfo::exists(path))
            fields = probe(path);
    }
    ASSERT_FALSE(fields.empty()) << "no finished file at " << path.toStdString();
    EXPECT_EQ(fields["codec_name"], "vp9");
    EXPECT_EQ(fields["profile"], "Profile 1");
    EXPECT_EQ(fields["width"], "1280");
    EXPECT_EQ(fields["height"], "720");
    EXPECT_EQ(fields["r_frame_rate"], "60/1");
    EXPECT_EQ(fields["nb_read_frames"], std::to_string(frames));
    // The editor goes on after the success message.
    QThread::msleep(1000);
    EXPECT_TRUE(isRunning());
}

// The disk fills up while the video is written: the error is shown, its OK
// clicked, and the editor goes on without the unfinished file.
TEST_F(VideoEndToEndTest, AWriteThatFailsPartWayIsReportedAndLeavesNoFile)
{
    // Room for the program's settings but not for the video of a page.
    ASSERT_NO_FATAL_FAILURE(startWithSettingsOpen(64 * 1024));

    chooseCurrentPageIn720p();
    const QString path = home_.path() + QStringLiteral("/full.webm");
    ASSERT_TRUE(saveAs(path)) << "the file name was not taken";

    ASSERT_NO_FATAL_FAILURE(closeTheError());
    EXPECT_TRUE(shownWindow(QStringLiteral("Error")).isEmpty()) << "the error is still shown";
    QThread::msleep(3000);
    ASSERT_TRUE(isRunning()) << "the program ended after the error\n" << editor_->readAll().toStdString();
    EXPECT_TRUE(shownWindow(QStringLiteral("Please wait...")).isEmpty()) << "the wait window is still shown";
    EXPECT_FALSE(QFileInfo::exists(path)) << "the unfinished file was left";

    // The editor takes input again.
    openAnimationSettings();
    EXPECT_FALSE(waitForWindow(QStringLiteral("Animation settings"), 20000).isEmpty());
    EXPECT_TRUE(isRunning());
}

// The user chooses to replace a video of theirs, and the disk fills up while
// the new one is written: after the error the old file is there byte for
// byte, with nothing of the new one beside it.
TEST_F(VideoEndToEndTest, AWriteThatFailsPartWayLeavesTheFileTheUserChoseToReplace)
{
    ASSERT_TRUE(QDir(home_.path()).mkdir(QStringLiteral("videos")));
    const QString folder = home_.path() + QStringLiteral("/videos");
    const QString path = folder + QStringLiteral("/keep.webm");
    const QByteArray kept = "the video the user had made before";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kept);
    }
    ASSERT_NO_FATAL_FAILURE(startWithSettingsOpen(64 * 1024));

    chooseCurrentPageIn720p();
    ASSERT_TRUE(saveReplacing(path)) << "the file name was not taken";

    ASSERT_NO_FATAL_FAILURE(closeTheError());
    QThread::msleep(2000);
    ASSERT_TRUE(isRunning()) << "the program ended after the error\n" << editor_->readAll().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the user's file is gone";
    EXPECT_EQ(file.readAll(), kept);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.webm")});
}
}
