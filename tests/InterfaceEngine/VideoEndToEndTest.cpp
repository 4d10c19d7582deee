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

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRect>
#include <QtCore/QTemporaryDir>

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
// How long the making of a video may take, from the start to the finished
// file or the error.
constexpr int kGenerationLimit = 240000;

const char* const kSaveTitle = "Generate video file";

class VideoEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string missing = endtoend::Missing({"xdotool", "ffprobe"}); !missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_TRUE(home_.isValid());
    }

    // Starts the program on the sample, until it takes input; fileSizeLimit:
    // when not 0, no file of the program may grow past that many bytes, as
    // on a disk that is nearly full (a write past it fails).
    void start(rlim_t fileSizeLimit = 0)
    {
        ASSERT_TRUE(editor_.Start(
            endtoend::Program::Environment(home_.path() + QStringLiteral("/config"),
                                           QStringLiteral("Sample Talvermind book=yes;Very important warning=ok;"
                                                          "Attention=ok")),
            fileSizeLimit));
        ASSERT_TRUE(editor_.WaitUntilReady());
    }

    // A click at a point of the dialog's client area.
    void click(int x, int y) const { editor_.Click(QPoint(dialogLeft_ + x, dialogTop_ + y)); }
    // Keys for the animation settings (or the list it opened).
    void keys(const QStringList& names) const { ASSERT_TRUE(editor_.Keys(settings_, names)); }
    // Opens the animation settings (the toolbar's button or F2) and waits
    // until they have the keyboard.
    void openAnimationSettings()
    {
        if (PrimaryWindow::GetTitlebarHeight() == 37)
        {
            // The toolbar's "Auto animate in 2D" button where the toolbar puts
            // it on the test command's screen (96 DPI).
            editor_.Click(QPoint(690, 64));
        }
        else
        {
            editor_.MoveTo(QPoint(900, 600));
            ASSERT_TRUE(editor_.Key(editor_.Main(), QStringLiteral("F2")));
        }
        settings_ = editor_.WaitForKeyboardWindow("Animation settings");
        ASSERT_NE(settings_, 0u) << "the animation settings did not open with the keyboard; " << editor_.Describe();
    }
    static int pick(int normal, int small) { return PrimaryWindow::UseSmallFontForForms() ? small : normal; }

    // Starts the editor (see start) and opens the animation settings.
    void startWithSettingsOpen(rlim_t fileSizeLimit = 0)
    {
        ASSERT_NO_FATAL_FAILURE(start(fileSizeLimit));
        ASSERT_NO_FATAL_FAILURE(openAnimationSettings());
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
        const std::uint32_t box = editor_.WaitForWindow("Error", kGenerationLimit);
        ASSERT_NE(box, 0u) << "no error was shown; " << editor_.Describe() << "\n" << editor_.Output();
        // OK: right-aligned in the box's band of buttons along its bottom.
        const QRect area = editor_.Area(box);
        editor_.Click(QPoint(area.right() - 74, area.bottom() - 50));
        ASSERT_TRUE(editor_.WaitUntilGone("Error")) << "the error is still shown";
    }

    // Types the path into the save dialog once it has the keyboard, and
    // Return; with replacing, Yes to the question whether to replace the
    // file. False when the dialog did not close.
    bool saveAs(const QString& path, bool replacing = false) const
    {
        const std::uint32_t dialog = editor_.WaitForKeyboardWindow(kSaveTitle);
        if (dialog == 0 || !editor_.Type(dialog, path) || !editor_.Key(dialog, QStringLiteral("Return")))
            return false;
        if (replacing)
        {
            // The question has the dialog's title.
            const std::uint32_t question = editor_.WaitForOtherWindow(kSaveTitle, dialog);
            if (question == 0 || !editor_.Key(question, QStringLiteral("alt+y")))
                return false;
        }
        return editor_.WaitUntilGone(kSaveTitle);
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
        if (!ffprobe.waitForFinished(endtoend::kLimit) || ffprobe.exitCode() != 0 ||
            !ffprobe.readAllStandardError().isEmpty())
            return fields;
        for (const QByteArray& line : ffprobe.readAllStandardOutput().split('\n'))
        {
            const int equals = line.indexOf('=');
            if (equals > 0)
                fields[line.left(equals).toStdString()] = line.mid(equals + 1).trimmed().toStdString();
        }
        return fields;
    }

    endtoend::Program editor_;
    QTemporaryDir home_;
    // The animation settings, once open.
    std::uint32_t settings_ = 0;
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

    // The file is put in place once it is finished.
    std::map<std::string, std::string> fields;
    endtoend::WaitFor(
        [&] {
            if (QFileInfo::exists(path))
                fields = probe(path);
            return !fields.empty() || !editor_.IsRunning();
        },
        kGenerationLimit);
    ASSERT_TRUE(editor_.IsRunning()) << editor_.Describe() << "\n" << editor_.Output();
    ASSERT_FALSE(fields.empty()) << "no finished file at " << path.toStdString();
    EXPECT_EQ(fields["codec_name"], "vp9");
    EXPECT_EQ(fields["profile"], "Profile 1");
    EXPECT_EQ(fields["width"], "1280");
    EXPECT_EQ(fields["height"], "720");
    EXPECT_EQ(fields["r_frame_rate"], "60/1");
    EXPECT_EQ(fields["nb_read_frames"], std::to_string(frames));
    // The editor goes on after the success message.
    EXPECT_TRUE(editor_.Sync()) << editor_.Describe();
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
    ASSERT_TRUE(editor_.Sync()) << "the program ended after the error\n" << editor_.Output();
    EXPECT_TRUE(editor_.WaitUntilGone("Please wait...")) << "the wait window is still shown";
    EXPECT_FALSE(QFileInfo::exists(path)) << "the unfinished file was left";

    // The editor takes input again.
    ASSERT_NO_FATAL_FAILURE(openAnimationSettings());
    EXPECT_TRUE(editor_.IsRunning());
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
    ASSERT_TRUE(saveAs(path, true)) << "the file name was not taken";

    ASSERT_NO_FATAL_FAILURE(closeTheError());
    ASSERT_TRUE(editor_.Sync()) << "the program ended after the error\n" << editor_.Output();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the user's file is gone";
    EXPECT_EQ(file.readAll(), kept);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.webm")});
}
}
