// Start-up: the requirement rules and the two per-user settings.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Shell/StartupRequirements.h"
#include "Platform/Settings.h"

#include <string>

namespace
{
using Facts = StartupRequirements::Facts;

// The baseline for the rule table: it passes each check, so a case that changes one fact shows the
// effect of that fact alone. The memory is in kilobytes: 16 * 1024 * 1024 is 16777216, which is 16
// GiB.
Facts goodMachine()
{
    Facts facts;
    facts.HasXDisplayWithOpenGl = true;
    facts.MemoryKilobytes = 16u * 1024u * 1024u;
    facts.ScreenWidth = 1920;
    facts.ScreenHeight = 1080;
    return facts;
}

// Points Settings at a temporary folder for the length of a test, so the tests neither read nor
// change the settings of the person running them.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        Settings::SetFolder(folder_.path().toStdString());
    }
    void TearDown() override { Settings::SetFolder({}); }

    // The file inside the fixture's own folder. It does not follow UseNewFolder, which returns its
    // own path for the folder it switches to.
    QString settingsFile() const
    {
        return folder_.path() + QStringLiteral("/Talvermind Zavu/Talvermind Zavu.conf");
    }

    // A fresh settings folder: Qt caches a settings file by its size and time,
    // so a file rewritten within the same instant at the same size could be
    // read from the cache.
    QString UseNewFolder(int index)
    {
        const QString folder = folder_.path() + QStringLiteral("/case%1").arg(index);
        Settings::SetFolder(folder.toStdString());
        return folder + QStringLiteral("/Talvermind Zavu/Talvermind Zavu.conf");
    }

private:
    QTemporaryDir folder_;
};
}

TEST(StartupRequirementsTest, EachRuleRefusesWithItsMessage)
{
    struct Case
    {
        const char* name;
        // Edits the good machine in place. The lambdas below capture nothing, so they convert to
        // this plain function pointer.
        void (*change)(Facts&);
        const char* text; // null: starts
        const char* caption;
    };
    // The memory limit is 4194304 KB with a tolerance of 262144 KB, so 3932160 still starts and
    // 3932159 is refused. A memory size that could not be read does not refuse the start. The last
    // two cases break several rules at once, so the message they expect shows which check runs
    // first.
    const Case cases[] = {
        {"a good machine", [](Facts&) {}, nullptr, nullptr},
        {"no X display with OpenGL", [](Facts& f) { f.HasXDisplayWithOpenGl = false; },
         StartupRequirements::DisplayText, "Requirement not met"},
        {"exactly 4 GiB", [](Facts& f) { f.MemoryKilobytes = 4194304; }, nullptr, nullptr},
        {"4 GiB less what Linux keeps", [](Facts& f) { f.MemoryKilobytes = 4194304 - 262144; }, nullptr, nullptr},
        {"one kilobyte below the tolerance", [](Facts& f) { f.MemoryKilobytes = 4194304 - 262144 - 1; },
         "Talvermind Zavu requires at least 4GB of RAM.", "Hardware requirement not met"},
        {"2 GiB", [](Facts& f) { f.MemoryKilobytes = 2097152; }, "Talvermind Zavu requires at least 4GB of RAM.",
         "Hardware requirement not met"},
        {"a failed memory query", [](Facts& f) { f.MemoryKilobytes.reset(); }, nullptr, nullptr},
        {"1920 x 1079", [](Facts& f) { f.ScreenHeight = 1079; },
         "Talvermind Zavu requires screen resolution with minimum 1920 pixels width and minimum 1080 pixels "
         "height.",
         "Requirement not met"},
        {"1919 x 1080", [](Facts& f) { f.ScreenWidth = 1919; }, StartupRequirements::ScreenText,
         "Requirement not met"},
        {"2560 x 1440", [](Facts& f) { f.ScreenWidth = 2560, f.ScreenHeight = 1440; }, nullptr, nullptr},
        // The display is checked first, then the memory, then the screen.
        {"everything missing",
         [](Facts& f) { f = Facts{}, f.MemoryKilobytes = 1; }, StartupRequirements::DisplayText,
         "Requirement not met"},
        {"small memory and screen",
         [](Facts& f) { f.MemoryKilobytes = 1, f.ScreenWidth = 800; }, StartupRequirements::MemoryText,
         "Hardware requirement not met"},
    };
    for (const Case& c : cases)
    {
        Facts facts = goodMachine();
        c.change(facts);
        const auto failure = StartupRequirements::Check(facts);
        if (!c.text)
        {
            EXPECT_FALSE(failure.has_value()) << c.name;
            // A machine that starts has no failure, so there is no text or caption to compare.
            continue;
        }
        ASSERT_TRUE(failure.has_value()) << c.name;
        EXPECT_EQ(failure->Text, c.text) << c.name;
        EXPECT_EQ(failure->Caption, c.caption) << c.name;
    }
}

TEST(StartupRequirementsTest, ThisMachineIsRead)
{
    const auto memory = StartupRequirements::ReadMemoryKilobytes();
    ASSERT_TRUE(memory.has_value());
    EXPECT_GT(*memory, 0u);
    const Facts facts = StartupRequirements::ReadFacts();
    // Without a display name the screen cannot be read, so the test stops after checking that the
    // display is reported as missing.
    if (!StartupRequirements::HasDisplayName())
    {
        EXPECT_FALSE(facts.HasXDisplayWithOpenGl);
        return;
    }
    // The test command's Xvfb screen is 1920 x 1080.
    EXPECT_TRUE(facts.HasXDisplayWithOpenGl);
    EXPECT_EQ(facts.ScreenWidth, 1920);
    EXPECT_EQ(facts.ScreenHeight, 1080);
}

TEST_F(SettingsTest, ValuesAreStoredPerUserUnderTheSettingsGroup)
{
    EXPECT_FALSE(Settings::ReadValue(Settings::NoSampleAsk).has_value());
    EXPECT_FALSE(Settings::IsSetToOne(Settings::NoSampleAsk));
    ASSERT_TRUE(Settings::WriteValue(Settings::NoSampleAsk, 1));
    // ReadValue gives an optional. An empty one is unequal to 1u, so this line also fails if
    // nothing was stored.
    EXPECT_EQ(Settings::ReadValue(Settings::NoSampleAsk), 1u);
    EXPECT_TRUE(Settings::IsSetToOne(Settings::NoSampleAsk));
    EXPECT_FALSE(Settings::IsSetToOne(Settings::NoShiftHint));

    // The file is read directly, not through Settings, to check that the value has reached the
    // disk in the expected group and under the expected key.
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << settingsFile().toStdString();
    const QString content = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(content.contains(QStringLiteral("[settings]")));
    EXPECT_TRUE(content.contains(QStringLiteral("no-sample-ask=1")));

    Settings::RemoveValue(Settings::NoSampleAsk);
    EXPECT_FALSE(Settings::ReadValue(Settings::NoSampleAsk).has_value());
}

TEST_F(SettingsTest, OnlyAOneStopsTheQuestion)
{
    struct Case
    {
        const char* stored; // null: missing
        bool isNoAsk;
    };
    // Just the exact value 1 counts. 4294967297 is 2^32 + 1, which would turn into 1 if it were
    // cut to 32 bits, so the case catches a narrowing conversion.
    const Case cases[] = {{nullptr, false}, {"1", true}, {"0", false}, {"2", false},
                          {"yes", false},   {"-1", false}, {"4294967297", false}};
    int index = 0;
    for (const Case& c : cases)
    {
        const QString path = UseNewFolder(index++);
        // QFile::open does not create directories, so the folder has to exist before the file is
        // written.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // With a null case the file stays empty and both keys are missing. Otherwise arg puts the
        // same value in both places marked %1, so one file tests both settings.
        if (c.stored)
            file.write(QStringLiteral("[settings]\nno-sample-ask=%1\nno-shift-hint=%1\n")
                           .arg(QString::fromLatin1(c.stored))
                           .toUtf8());
        file.close();
        // Loads the stored values into PrimaryWindow, and the getters below report what was
        // loaded. Without this call they would still show the previous case.
        PrimaryWindow::ReadStoredSettings();
        EXPECT_EQ(PrimaryWindow::GetNoSampleAsk(), c.isNoAsk) << (c.stored ? c.stored : "missing");
        EXPECT_EQ(PrimaryWindow::GetNoShiftHint(), c.isNoAsk) << (c.stored ? c.stored : "missing");
    }
    PrimaryWindow::SetNoSHiftHint(false);
}

TEST_F(SettingsTest, AFailedWriteIsReported)
{
    // A folder where the settings file cannot be made.
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    // A path that is a regular file cannot hold a settings folder, whatever rights the user has,
    // so the write fails even for an administrator.
    const QString blocked = parent.path() + QStringLiteral("/blocked");
    QFile blocker(blocked);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    Settings::SetFolder(blocked.toStdString());
    EXPECT_FALSE(Settings::WriteValue(Settings::NoSampleAsk, 1));
    // The value that could not be written must not look stored afterwards.
    EXPECT_FALSE(Settings::IsSetToOne(Settings::NoSampleAsk));
}
