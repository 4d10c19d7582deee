// A start-up that fails its requirement check ends the process with a
// non-zero exit code, after telling why.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>

#include "InterfaceEngine/Shell/StartupRequirements.h"

// Starts the built program as a child process without a display and judges it from outside: it
// must end by itself, return a failure code and print the display message. The test is skipped
// when the program is not in the test's own directory.
TEST(StartupExitTest, WithoutADisplayTheProgramEndsWithAFailureCode)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/talvermind-zavu");
    if (!QFileInfo::exists(program))
        GTEST_SKIP() << "the program is not built next to the tests";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // An inherited platform choice such as offscreen would let Qt start without a display.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess editor;
    editor.setProcessEnvironment(environment);
    // Merged channels let readAll find the message on either output stream.
    editor.setProcessChannelMode(QProcess::MergedChannels);
    editor.start(program, {});
    ASSERT_TRUE(editor.waitForFinished(60000));
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(editor.exitCode(), 0);
    EXPECT_TRUE(editor.readAll().contains(StartupRequirements::DisplayText));
}
