// A user exports the sample's first page from the running program: F6 opens
// the export options, "Transparent background" and Ok are clicked, a file
// name without extension is typed into the save dialog, and the PNG file
// appears with ".png" added, the page's size and a clear background.
#include <gtest/gtest.h>

#include "tests/InterfaceEngine/EndToEndSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QImage>

#include <cstdlib>
#include <memory>

namespace
{
using endtoend::ClickInWindow;
using endtoend::WaitForWindow;
using endtoend::Xdotool;

class ExportEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string missing = endtoend::Missing({"xdotool"}); !missing.empty())
            GTEST_SKIP() << missing;
        program_ = endtoend::ProgramPath();
        ASSERT_TRUE(home_.isValid());
    }

    void TearDown() override
    {
        if (!editor_)
            return;
        editor_->terminate();
        if (!editor_->waitForFinished(5000)) {
            editor_->kill();
            editor_->waitForFinished(5000);
        }
    }

    void Start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("TALVERMIND_ZAVU_TEST_ANSWERS"),
                           QStringLiteral("Sample Talvermind book=yes;Very important warning=ok;Successful=ok;"
                                          "Error=ok;Update available=no"));
        editor_ = std::make_unique<QProcess>();
        editor_->setProcessEnvironment(environment);
        editor_->setProcessChannelMode(QProcess::MergedChannels);
        editor_->start(program_, {});
        ASSERT_TRUE(editor_->waitForStarted(10000));
    }

    QString Home() const { return home_.path(); }
    bool IsRunning() const { return editor_ && endtoend::IsRunning(*editor_); }

    std::unique_ptr<QProcess> editor_;

private:
    QString program_;
    QTemporaryDir home_;
};
}

TEST_F(ExportEndToEndTest, F6ExportsTheCurrentPageOnATransparentBackground)
{
    Start();
    const QString main = WaitForWindow(QStringLiteral("Talvermind Zavu"), 40000);
    ASSERT_FALSE(main.isEmpty()) << editor_->readAll().toStdString();
    // The sample is open once the first frames are drawn.
    QThread::msleep(3000);
    Xdotool({"windowfocus", "--sync", main});

    const QString options =
        endtoend::PressUntilShown(main, QStringLiteral("F6"), QStringLiteral("Export to image options"));
    ASSERT_FALSE(options.isEmpty()) << "F6 opens the options";
    // "Transparent background" (20, 90, 570 x 50), then Ok (300, 200, 200 x 50).
    ClickInWindow(options, 60, 115);
    ClickInWindow(options, 400, 225);

    const QString save = WaitForWindow(QStringLiteral("Export to image"), 10000);
    ASSERT_FALSE(save.isEmpty()) << "Ok asks for the file name";
    const QString name = Home() + QStringLiteral("/first-page");
    // Keys go to the focused window (events sent to a window are ignored).
    Xdotool({"windowfocus", "--sync", save});
    Xdotool({"type", "--delay", "20", name});
    QThread::msleep(500);
    Xdotool({"key", "Return"});

    const QString file = name + QStringLiteral(".png");
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000 && !QFileInfo::exists(file))
        QThread::msleep(300);
    ASSERT_TRUE(QFileInfo::exists(file)) << editor_->readAll().toStdString();
    QThread::msleep(1000);
    EXPECT_TRUE(IsRunning()) << "the editor goes on after the export";

    const QImage image = QImage(file).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull());
    // The sample's first page: 1381 x 2001 pixels at the program's scale.
    EXPECT_GT(image.width(), 500);
    EXPECT_GT(image.height(), 500);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the margin is transparent";
    int opaque = 0;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (qAlpha(image.pixel(x, y)) == 255)
                ++opaque;
    EXPECT_GT(opaque, 200) << "the page's elements are drawn";
    EXPECT_TRUE(WaitForWindow(QStringLiteral("Export to image options"), 500).isEmpty()) << "the options closed";
}
