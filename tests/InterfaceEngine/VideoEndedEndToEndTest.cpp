// The whole program ended while it writes a video over a file of the user's:
// by a logout or kill (SIGTERM), its session or terminal gone (SIGHUP), Ctrl+C
// in the terminal it was started from (SIGINT), or its X server gone (Qt
// then ends it with exit(1)). The program ends as it did (by the signal; with
// Qt's exit code, not a crash on the way out), the user's file keeps its
// bytes and nothing of the new one is left beside it. Each run has
// an X server of its own (bare, as the test command's), which one case
// kills.
#include <gtest/gtest.h>

#include "tests/InterfaceEngine/EndToEndSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include "InterfaceEngine/Shell/PrimaryWindow.h"

#include <csignal>
#include <memory>
#include <ostream>
#include <string>

#include <sys/types.h>

namespace
{
const char* const kSaveTitle = "Generate video file";
const char* const kWaitTitle = "Please wait...";

struct Case
{
    const char* Name;
    // The signal sent to the program; 0: its X server is killed.
    int Signal;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.Name;
}

const Case kCases[] = {
    {"SIGTERM", SIGTERM},
    {"SIGHUP", SIGHUP},
    {"SIGINT", SIGINT},
    {"XServerKilled", 0},
};

class VideoEndedEndToEndTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        if (const std::string missing = endtoend::Missing({"xdotool", "Xvfb"}); !missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_TRUE(home_.isValid());
        ASSERT_NO_FATAL_FAILURE(startServer());
        editor_ = std::make_unique<endtoend::Program>(display_);
    }

    void TearDown() override
    {
        editor_.reset();
        if (server_)
        {
            server_->kill();
            server_->waitForFinished(endtoend::kLimit);
        }
    }

    // An X server of the test's own, as the test command's: 1920x1080, no
    // window manager.
    void startServer()
    {
        server_ = std::make_unique<QProcess>();
        // The server writes the number of the display it took.
        server_->start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        ASSERT_TRUE(endtoend::WaitFor([&] {
            server_->waitForReadyRead(100);
            return server_->canReadLine() || server_->state() != QProcess::Running;
        })) << "the X server did not start";
        const QString number = QString::fromLatin1(server_->readLine()).trimmed();
        ASSERT_FALSE(number.isEmpty()) << "the X server did not say its display";
        display_ = ":" + number.toStdString();
    }

    // Starts the program on the sample on the test's X server, until it
    // takes input.
    void start()
    {
        QProcessEnvironment environment = endtoend::Program::Environment(
            home_.path() + QStringLiteral("/config"),
            QStringLiteral("Sample Talvermind book=yes;Very important warning=ok;Attention=ok"));
        environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display_));
        ASSERT_TRUE(editor_->Start(environment));
        ASSERT_TRUE(editor_->WaitUntilReady());
    }

    static int pick(int normal, int small) { return PrimaryWindow::UseSmallFontForForms() ? small : normal; }

    // F2 opens the animation settings: the current page (the sample's first,
    // with its moves), "Generate video file", 720p, Ok.
    void chooseCurrentPageIn720p() const
    {
        editor_->MoveTo(QPoint(900, 600));
        ASSERT_TRUE(editor_->Key(editor_->Main(), QStringLiteral("F2")));
        const std::uint32_t settings = editor_->WaitForKeyboardWindow("Animation settings");
        ASSERT_NE(settings, 0u) << "the animation settings did not open with the keyboard; " << editor_->Describe();
        // The settings dialog: 1200 wide, centred on the 1920-pixel main
        // window, top 100.
        const QPoint dialog((1920 - 1200) / 2, 100);
        editor_->Click(dialog + QPoint(280, 75));  // "Current page"
        editor_->Click(dialog + QPoint(280, 245)); // "Generate video file"
        editor_->Click(dialog + QPoint(pick(520, 435) + 100, pick(227, 232) + 20));
        ASSERT_TRUE(
            editor_->Keys(settings, {QStringLiteral("Home"), QStringLiteral("Down"), QStringLiteral("Return")}));
        editor_->Click(dialog + QPoint(600, 685)); // Ok
    }

    // Types the file's whole path into the save dialog once it has the
    // keyboard, Return, and Yes to the question whether to replace the file
    // (it has the dialog's title). False when the dialog did not close.
    bool replace(const QString& path) const
    {
        const std::uint32_t dialog = editor_->WaitForKeyboardWindow(kSaveTitle);
        if (dialog == 0 || !editor_->Type(dialog, path) || !editor_->Key(dialog, QStringLiteral("Return")))
            return false;
        const std::uint32_t question = editor_->WaitForOtherWindow(kSaveTitle, dialog);
        return question != 0 && editor_->Key(question, QStringLiteral("alt+y")) && editor_->WaitUntilGone(kSaveTitle);
    }

    // The files in the folder, hidden ones too.
    static QStringList filesIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    static std::string listed(const QString& folder) { return filesIn(folder).join(QStringLiteral(" ")).toStdString(); }

    QTemporaryDir home_;
    std::unique_ptr<QProcess> server_;
    std::string display_;
    std::unique_ptr<endtoend::Program> editor_;
};
} // namespace

TEST_P(VideoEndedEndToEndTest, NothingOfTheVideoIsLeftAndTheUsersFileStays)
{
    const Case& c = GetParam();
    ASSERT_TRUE(QDir(home_.path()).mkdir(QStringLiteral("videos")));
    const QString folder = home_.path() + QStringLiteral("/videos");
    const QString path = folder + QStringLiteral("/keep.webm");
    const QByteArray kept = "the video the user had made before";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kept);
    }
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(chooseCurrentPageIn720p());
    ASSERT_TRUE(replace(path)) << "the file name was not taken; " << editor_->Describe();

    // The video is under way: the wait window is up and the new file beside
    // the old one has frames in it.
    QString temporary;
    const bool writing = endtoend::WaitFor([&] {
        for (const QString& name : filesIn(folder))
            if (name.startsWith(QStringLiteral("keep.webm.")))
                temporary = folder + QLatin1Char('/') + name;
        return !editor_->IsRunning() ||
               (!temporary.isEmpty() && QFileInfo(temporary).size() > 0 && editor_->IsShown(kWaitTitle));
    });
    ASSERT_TRUE(writing && editor_->IsRunning())
        << "no video under way; " << editor_->Describe() << "\n" << editor_->Output();
    // Frames go on coming into it.
    const qint64 size = QFileInfo(temporary).size();
    ASSERT_TRUE(endtoend::WaitFor([&] { return QFileInfo(temporary).size() > size || !editor_->IsRunning(); }))
        << "no frames come into " << temporary.toStdString();
    ASSERT_TRUE(QFileInfo::exists(temporary)) << "the video was finished before the test ended the program";

    if (c.Signal != 0)
    {
        ASSERT_EQ(::kill(static_cast<pid_t>(editor_->ProcessId()), c.Signal), 0);
    }
    else
    {
        server_->kill();
        server_->waitForFinished(endtoend::kLimit);
    }
    ASSERT_TRUE(editor_->Ends()) << "the program did not end; " << editor_->Describe();
    const std::string output = editor_->Output();
    if (c.Signal != 0)
    {
        EXPECT_EQ(editor_->Describe(), "the program was ended by signal " + std::to_string(c.Signal)) << output;
    }
    else
    {
        // Qt's end, without a crash on the way out.
        EXPECT_NE(output.find("The X11 connection broke"), std::string::npos) << output;
        EXPECT_EQ(editor_->Describe(), "the program ended with code 1") << output;
    }

    EXPECT_EQ(listed(folder), "keep.webm");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the user's file is gone";
    EXPECT_EQ(file.readAll().toStdString(), kept.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Ends, VideoEndedEndToEndTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });
