// The update check: the list's reading and which items apply (tables), the
// stored notice, and the download against a local HTTPS server on 127.0.0.1
// with a certificate authority made for the test: a good list, a body over
// the limit, a slow server, a redirect to plain http, no server, and a
// manager that goes while its worker still waits.
#include <gtest/gtest.h>

#include "BaseEngine/ReleaseInfo.h"
#include "BaseEngine/UpdateListDownload.h"
#include "BaseEngine/UpdateManager.h"
#include "Platform/Settings.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <climits>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
// One update item as text. The fields are strings so a test can put in words, signs or capitals
// that a number or a flag could not hold. The default item covers 2018.5000 to 2018.5013, so it
// applies to the release 2018.5013 that read() asks about, exactly at its upper end.
struct Item
{
    std::string releaseYear = "2018";
    std::string releaseNumber = "5020";
    std::string manual = "no";
    std::string minimumYear = "2018";
    std::string minimumNumber = "5000";
    std::string maximumYear = "2018";
    std::string maximumNumber = "5013";
};

// Gives the item's keys line by line, each value after one space. The address, hash, file size and
// licence date are fixed, since no test here varies them.
std::string itemText(const Item& item)
{
    return "Release_year " + item.releaseYear + "\nRelease_incremental_number " + item.releaseNumber +
           "\nDirect_update_file_url https://updates.example/setup.exe\nDirect_update_file_hash 0a1b2c"
           "\nDirect_update_file_size 123456\nRequires_manual_install " +
           item.manual + "\nMinimum_applicable_release_year " + item.minimumYear +
           "\nMinimum_applicable_release_incremental_number " + item.minimumNumber +
           "\nMaximum_applicable_release_year " + item.maximumYear +
           "\nMaximum_applicable_release_incremental_number " + item.maximumNumber +
           "\nLicense_agreement_update_date 2019_Jan_10\n";
}

// Marks "announce the real number of items". It is LONG_MIN and not -1 because a negative count is
// itself one of the tested inputs.
constexpr long kItemCount = LONG_MIN;

// A list whose File_size is its own length plus sizeError; count replaces the
// number of items announced, tail is appended after the items.
std::string listText(const std::vector<Item>& items, long count = kItemCount, long sizeError = 0,
                     const std::string& tail = "")
{
    // Everything after the size is built first, because the size depends on its length. The count
    // is written as given, even when it contradicts the items that follow.
    std::string rest =
        "\nList_items " + std::to_string(count == kItemCount ? static_cast<long>(items.size()) : count) + "\n";
    for (const Item& item : items)
        rest += itemText(item);
    rest += tail;
    // The size counts its own digits, so it is found by repetition. With no items the rest is 14
    // bytes: "0" gives 10 + 1 + 14 = 25, then two digits give 26, and 26 gives 26 again. sizeError
    // is added on each pass, so the final number is off by just that amount.
    std::string size = "0";
    for (int i = 0; i < 4; ++i)
        size = std::to_string(static_cast<long>(std::string("File_size " + size + rest).size()) + sizeError);
    return "File_size " + size + rest;
}

// A default item with another range; the release it offers stays 2018.5020.
Item withRange(const char* minYear, const char* minNumber, const char* maxYear, const char* maxNumber)
{
    Item item;
    item.minimumYear = minYear;
    item.minimumNumber = minNumber;
    item.maximumYear = maxYear;
    item.maximumNumber = maxNumber;
    return item;
}

// INVALID stands apart from NONE: a list that is refused is a different result from a sound list
// with nothing for this release.
enum class Expect
{
    APPLIES,
    NONE,
    INVALID,
};

// Reads the list as release 2018.5013 and turns the result or the exception into one value the
// tables can compare. Only std::runtime_error counts as a refusal; an exception of another type
// leaves this function and fails the test.
Expect read(const std::string& list)
{
    try {
        return UpdateManager::ReadUpdateList(list, 2018, 5013) ? Expect::APPLIES : Expect::NONE;
    } catch (const std::runtime_error& error) {
        // A wrong message is recorded as a failure, but INVALID is still returned, so the table
        // goes on to its next case.
        EXPECT_STREQ(error.what(), "Incorrect update list file");
        return Expect::INVALID;
    }
}
}

// Both ends of the range belong to it: 5013 to 5013 applies, 5012 as the maximum does not. The
// year decides before the number: 2017.9000 to 2019.0 holds 2018.5013, although 5013 is less than
// 9000 and more than 0.
TEST(UpdateListTest, ItemsApplyBetweenTheirMinimumAndMaximumRelease)
{
    struct Case
    {
        Item item;
        bool applies;
    };
    const Case cases[] = {
        {withRange("2018", "5000", "2018", "5013"), true},
        {withRange("2018", "5000", "2018", "5012"), false},
        {withRange("2019", "0", "2020", "0"), false},
        {withRange("2017", "9000", "2019", "0"), true},
        {withRange("2018", "5013", "2018", "5013"), true},
        {withRange("2018", "5014", "2019", "0"), false},
        {withRange("2017", "0", "2017", "99999"), false},
    };
    for (const Case& c : cases) {
        const std::string list = listText({c.item});
        EXPECT_EQ(read(list), c.applies ? Expect::APPLIES : Expect::NONE) << list;
    }
}

// Reading goes item by item and ends at the first one that applies. A fault before or in that item
// refuses the list, while one behind it goes unnoticed, so the order of the items matters in these
// cases.
TEST(UpdateListTest, MalformedListsAreRefusedUpToTheFirstApplyingItem)
{
    Item applying;
    // An item that does not apply makes the reader go on to what follows it, which several cases
    // below rely on.
    Item notApplying = withRange("2019", "0", "2019", "10");
    Item capitalYes = notApplying;
    capitalYes.manual = "Yes";
    Item capitalYesApplying = applying;
    capitalYesApplying.manual = "Yes";
    Item wordForYear = notApplying;
    wordForYear.minimumYear = "year";
    // Applies only if the signs are read as part of the numbers: +2018 is the current year, and -1
    // lies below 5013.
    Item numberWithSign = withRange("+2018", "-1", "2018", "5013");

    struct Case
    {
        const char* name;
        std::string list;
        Expect expected;
    };
    std::string misspelt = listText({applying});
    // The replacement is 12 characters long, as is the text it replaces, so File_size still holds
    // and the refusal must come from the key.
    misspelt.replace(misspelt.find("Release_year"), 12, "Release_Year");
    std::string tabs = listText({applying});
    // One character for one again, so the length stays as announced.
    for (char& c : tabs)
        if (c == '\n')
            c = '\t';
    // Each case is built so that only the named fault can decide. With 1001 announced, the first
    // item would apply, so the count must be refused before the items are read. With two announced
    // and one there, that one does not apply, so the missing second is looked for.
    const Case cases[] = {
        {"well formed, applies", listText({applying}), Expect::APPLIES},
        {"no items", listText({}), Expect::NONE},
        {"1001 items", listText({applying}, 1001), Expect::INVALID},
        {"negative count", listText({}, -1), Expect::INVALID},
        {"one byte more than File_size says", listText({applying}, kItemCount, -1), Expect::INVALID},
        {"one byte less", listText({applying}, kItemCount, 1), Expect::INVALID},
        {"\"Yes\" in the first item", listText({capitalYes, applying}), Expect::INVALID},
        {"\"Yes\" after the applying item is never read", listText({applying, capitalYes}), Expect::APPLIES},
        {"\"Yes\" in the applying item", listText({capitalYesApplying}), Expect::INVALID},
        {"a word for a number", listText({wordForYear, applying}), Expect::INVALID},
        {"signs on numbers", listText({numberWithSign}), Expect::APPLIES},
        {"a key misspelt", misspelt, Expect::INVALID},
        {"tabs for line breaks", tabs, Expect::APPLIES},
        {"fewer items than announced", listText({notApplying}, 2), Expect::INVALID},
        {"empty", "", Expect::INVALID},
        {"size as a word", "File_size many\nList_items 0\n", Expect::INVALID},
        {"words after the last item are ignored", listText({notApplying}, kItemCount, 0, "Release_year x"),
         Expect::NONE},
        {"an applying item beyond the count is not read", listText({notApplying}, 1, 0, itemText(applying)),
         Expect::NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.list), c.expected) << c.name << "\n" << c.list;

    // Words after the items still count in File_size.
    std::string trailing = listText({notApplying});
    // Added after listText() worked out the size, so the list is 14 bytes longer than it says. The
    // table's case with words at the end passes them as tail, which is counted, and is accepted.
    trailing += "trailing words";
    EXPECT_EQ(read(trailing), Expect::INVALID);
}

// ---- The download against a local HTTPS server ----

namespace
{
// Runs openssl; true when it succeeded.
bool openssl(const QStringList& arguments, const QString& folder)
{
    QProcess process;
    // The arguments name their files without a folder, so they are read and written here.
    process.setWorkingDirectory(folder);
    // openssl explains its errors on standard error; merged, they show up in the failure message
    // below.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    // waitForFinished() is also false when the program could not be started, so that case ends
    // here as well as a run of over 30 seconds.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "openssl " << arguments.join(' ').toStdString() << ": " << process.readAll().toStdString();
        return false;
    }
    return true;
}

// The certificates and the server are made once and shared by the tests through static members,
// while each test gets its own settings folder, as GoogleTest makes a new fixture object for each
// test. Without a server port the tests are skipped.
class UpdateDownloadTest : public ::testing::Test
{
protected:
    // Each early return leaves port_ at 0, which SetUp() takes as "no server". What was made up to
    // then is released in TearDownTestSuite().
    static void SetUpTestSuite()
    {
        UpdateListDownload::InitializeLibrary();
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            return;
        folder_ = new QTemporaryDir();
        const QString dir = folder_->path();
        // Shared by both key requests. -nodes leaves the keys without a passphrase, which nobody
        // could type in here.
        const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        QFile extensions(dir + QStringLiteral("/server.ext"));
        if (!extensions.open(QIODevice::WriteOnly))
            return;
        extensions.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                         "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n");
        // Closed before openssl runs, so that the text is on disk when it is read.
        extensions.close();
        // The order matters: the authority's key and certificate and the server's request must
        // exist before the third call signs the one with the other. The first failure ends the
        // chain.
        const bool made =
            openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                        QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                                    "/CN=Zavu test authority", "-addext", "basicConstraints=critical,CA:TRUE",
                                    "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
                    dir) &&
            openssl(QStringList{QStringLiteral("req")} + ec +
                        QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"},
                    dir) &&
            openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                     "-out", "server.pem", "-days", "2", "-extfile", "server.ext"},
                    dir);
        if (!made)
            return;
        QFile list(dir + QStringLiteral("/list.txt"));
        if (!list.open(QIODevice::WriteOnly))
            return;
        // The same text is expected back in TheListArrivesWholeFromATrustedServer; change both
        // together.
        list.write(QByteArray::fromStdString(listText({withRange("2018", "5000", "2018", "5013")})));
        list.close();

        server_ = new QProcess();
        server_->start(QStringLiteral("python3"),
                       {QStringLiteral(ZAVU_SOURCE_DIR "/tests/BaseEngine/update_list_server.py"),
                        dir + "/server.pem", dir + "/server.key", dir + "/list.txt"});
        if (!server_->waitForStarted(10000))
            return;
        // Waits for a whole line, at most about 100 times 100 ms, that is 10 seconds.
        for (int i = 0; i < 100 && !server_->canReadLine(); ++i)
            server_->waitForReadyRead(100);
        // The first line of the server's output is taken as its port. An empty line or one that is
        // no number gives 0, and the tests are skipped.
        port_ = server_->readLine().trimmed().toInt();
    }

    static void TearDownTestSuite()
    {
        if (server_) {
            // Closing its input lets the server end by itself; after 5 seconds it is killed, so
            // that no running process is left when the object is deleted.
            server_->closeWriteChannel();
            if (!server_->waitForFinished(5000)) {
                server_->kill();
                server_->waitForFinished(5000);
            }
            delete server_;
            server_ = nullptr;
        }
        // Removed after the server has gone, since its certificate, key and list lie in this
        // folder. The members are reset so that a repeated run of the suite starts from nothing.
        delete folder_;
        folder_ = nullptr;
        port_ = 0;
    }

    void SetUp() override
    {
        // Skipping here keeps the test's body from running, but TearDown() still runs.
        if (port_ <= 0)
            GTEST_SKIP() << "no local HTTPS server (openssl and python3 are needed)";
        ASSERT_TRUE(settings_.isValid());
        // A fresh folder for each test: a notice stored by one is not seen by the next.
        Settings::SetFolder(settings_.path().toStdString());
    }

    void TearDown() override
    {
        // These settings are static and outlive the fixture. The folder in particular must be let
        // go, because settings_ deletes it right after this.
        UpdateManager::SetDownloadTimeouts(10000, 60000);
        Settings::SetFolder({});
    }

    static std::string Url(const char* path) { return "https://127.0.0.1:" + std::to_string(port_) + path; }
    static std::string CaFile() { return (folder_->path() + QStringLiteral("/ca.pem")).toStdString(); }
    // Options that accept the test's own authority. The 10 seconds in total are well below the 30
    // seconds for which /slow stays silent.
    static UpdateListDownload::Options Trusting()
    {
        UpdateListDownload::Options options;
        options.CaFile = CaFile();
        options.ConnectTimeoutMs = 5000;
        options.TotalTimeoutMs = 10000;
        return options;
    }

    // The settings that point a manager at the local server.
    static void PointAt(const char* path)
    {
        // The address holds the port of this run, so it can only be written once the server is up.
        // The authority's file goes with it, as the server's certificate is signed by no other.
        ASSERT_TRUE(Settings::WriteText(ReleaseInfo::RegistryKey, UpdateManager::UpdateListUrlSetting, Url(path)));
        ASSERT_TRUE(Settings::WriteText(ReleaseInfo::RegistryKey, UpdateManager::CaFileSetting, CaFile()));
    }

    static QTemporaryDir* folder_;
    static QProcess* server_;
    static int port_;
    QTemporaryDir settings_;
};

QTemporaryDir* UpdateDownloadTest::folder_ = nullptr;
QProcess* UpdateDownloadTest::server_ = nullptr;
int UpdateDownloadTest::port_ = 0;
}

// Both paths must give the same bytes, so a redirect is followed to its end and its own answer
// does not get into the body.
TEST_F(UpdateDownloadTest, TheListArrivesWholeFromATrustedServer)
{
    for (const char* path : {"/list", "/redirect"}) {
        const auto result = UpdateListDownload::Download(Url(path), Trusting(), nullptr);
        EXPECT_EQ(result.TheStatus, UpdateListDownload::Status::OK) << path << " curl " << result.CurlCode;
        EXPECT_EQ(result.Body, listText({withRange("2018", "5000", "2018", "5013")})) << path;
    }
}

// The counterpart of the test above: /list with the same options succeeds there, so the case
// without the authority fails for that reason alone.
TEST_F(UpdateDownloadTest, UnsafeOrFailingTransfersGiveNothing)
{
    struct Case
    {
        const char* name;
        std::string url;
        bool trustTestAuthority;
        UpdateListDownload::Status expected;
    };
    const Case cases[] = {
        {"a redirect to plain http is refused", Url("/redirect-http"), true, UpdateListDownload::Status::FAILED},
        {"plain http is refused", "http://127.0.0.1:" + std::to_string(port_) + "/list", true,
         UpdateListDownload::Status::FAILED},
        {"an unknown certificate authority is refused", Url("/list"), false, UpdateListDownload::Status::FAILED},
        {"an error status", Url("/missing"), true, UpdateListDownload::Status::FAILED},
        {"no server", "https://127.0.0.1:1/list", true, UpdateListDownload::Status::FAILED},
        {"another scheme", "file:///etc/hostname", true, UpdateListDownload::Status::FAILED},
        {"a body over the limit is stopped", Url("/large"), true, UpdateListDownload::Status::TOO_LARGE},
    };
    for (const Case& c : cases) {
        UpdateListDownload::Options options = Trusting();
        // Without this file nothing vouches for the server's certificate.
        if (!c.trustTestAuthority)
            options.CaFile.clear();
        const auto result = UpdateListDownload::Download(c.url, options, nullptr);
        EXPECT_EQ(result.TheStatus, c.expected) << c.name << " curl " << result.CurlCode;
        // Holds for the transfer that was cut off too: whatever is left in Body stays within the
        // limit.
        EXPECT_LE(result.Body.size(), UpdateListDownload::MaxBodyBytes) << c.name;
    }
}

TEST_F(UpdateDownloadTest, ASlowServerRunsIntoTheTimeLimitOrTheStopFlag)
{
    UpdateListDownload::Options options = Trusting();
    // One second, so that the time limit ends the transfer long before the server would answer.
    options.TotalTimeoutMs = 1000;
    QElapsedTimer timer;
    timer.start();
    auto result = UpdateListDownload::Download(Url("/slow"), options, nullptr);
    EXPECT_EQ(result.TheStatus, UpdateListDownload::Status::FAILED) << result.CurlCode;
    // The bound is loose for slow machines, yet below the server's 30 seconds, so passing means
    // that the client gave up first.
    EXPECT_LT(timer.elapsed(), 20000) << "the server sends nothing for 30 seconds";

    // Atomic because the other thread sets it while Download() reads it.
    std::atomic<bool> stop{false};
    std::thread raiser([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    timer.restart();
    // The status tells the two endings apart: running into the 10-second limit would give FAILED,
    // the flag raised after 300 ms gives STOPPED.
    result = UpdateListDownload::Download(Url("/slow"), Trusting(), &stop);
    // The thread writes to stop, so it must have ended before stop goes out of scope.
    raiser.join();
    EXPECT_EQ(result.TheStatus, UpdateListDownload::Status::STOPPED) << result.CurlCode;
    EXPECT_LT(timer.elapsed(), 20000);
}

TEST_F(UpdateDownloadTest, AnApplyingListIsRecordedAndOfferedAtTheNextStart)
{
    PointAt("/list");
    {
        UpdateManager manager;
        // The settings folder is new, so there is nothing to offer before the first check.
        EXPECT_EQ(manager.CheckForUpdateFromRegistry(), nullptr);
        manager.CheckForUpdatesToRegistryNewThread();
        // The worker writes the result, so the settings may only be looked at once it is done.
        ASSERT_TRUE(manager.WaitForWorker(std::chrono::seconds(30)));
    }
    EXPECT_EQ(Settings::ReadValue(ReleaseInfo::RegistryKey, UpdateManager::HasUpdate), 1u);
    // A second manager stands for the next start of the program. It runs no check, so its notice
    // can come only from what the first one stored.
    UpdateManager next;
    const auto notice = next.CheckForUpdateFromRegistry();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->Web_download_url, UpdateManager::DefaultDownloadPageUrl);

    // A download page that is not https is never offered.
    ASSERT_TRUE(Settings::WriteText(ReleaseInfo::RegistryKey, UpdateManager::DownloadPageUrlSetting,
                                    "http://updates.example/download"));
    // The stored value is still 1; the address alone withholds the notice. The same manager sees
    // each change, so the settings are read anew at each call.
    EXPECT_EQ(next.CheckForUpdateFromRegistry(), nullptr);
    ASSERT_TRUE(Settings::WriteText(ReleaseInfo::RegistryKey, UpdateManager::DownloadPageUrlSetting,
                                    "https://updates.example/download/2018/5013/"));
    // Makes sure that there is a notice before the next line looks into it.
    ASSERT_NE(next.CheckForUpdateFromRegistry(), nullptr);
    EXPECT_EQ(next.CheckForUpdateFromRegistry()->Web_download_url, "https://updates.example/download/2018/5013/");
}

TEST_F(UpdateDownloadTest, FailedChecksWriteNothing)
{
    for (const char* path : {"/redirect-http", "/large", "/missing"}) {
        PointAt(path);
        UpdateManager manager;
        manager.CheckForUpdatesToRegistryNewThread();
        // Without this wait a missing value could just mean that the check was still running.
        ASSERT_TRUE(manager.WaitForWorker(std::chrono::seconds(30))) << path;
        EXPECT_FALSE(Settings::ReadValue(ReleaseInfo::RegistryKey, UpdateManager::HasUpdate)) << path;
    }
}

TEST_F(UpdateDownloadTest, AManagerThatGoesStopsItsWorkerWithoutWaitingLong)
{
    PointAt("/slow");
    UpdateManager::SetDownloadTimeouts(10000, 60000);
    QElapsedTimer timer;
    {
        UpdateManager manager;
        manager.CheckForUpdatesToRegistryNewThread();
        // Gives the worker time to reach the silent server, so that the manager goes in the middle
        // of a transfer.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Started last in the block, so it measures only the manager's destructor.
        timer.start();
    }
    // StopWait plus 2 seconds of slack for a busy machine.
    EXPECT_LT(timer.elapsed(), UpdateManager::StopWait.count() + 2000);
    EXPECT_FALSE(Settings::ReadValue(ReleaseInfo::RegistryKey, UpdateManager::HasUpdate));
}

// Needs no server and so does not use the fixture; it sets its own settings folder and gives it
// back at the end.
TEST(UpdateNoticeTest, NoNoticeWithoutTheStoredValueOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Settings::SetFolder(folder.path().toStdString());
    UpdateManager manager;
    EXPECT_EQ(manager.CheckForUpdateFromRegistry(), nullptr);
    // 2 shows that exactly 1 is asked for, not just something other than 0. 1 comes last, after
    // two values that give no notice.
    for (std::uint32_t value : {0u, 2u, 1u}) {
        ASSERT_TRUE(Settings::WriteValue(ReleaseInfo::RegistryKey, UpdateManager::HasUpdate, value));
        EXPECT_EQ(manager.CheckForUpdateFromRegistry() != nullptr, value == 1) << value;
    }
    // The notice belongs to this release's group only.
    Settings::RemoveValue(ReleaseInfo::RegistryKey, UpdateManager::HasUpdate);
    // The value 1 from the loop has been removed first; otherwise it would give the notice, and
    // this line would prove nothing about the group.
    ASSERT_TRUE(Settings::WriteValue("settings", UpdateManager::HasUpdate, 1));
    EXPECT_EQ(manager.CheckForUpdateFromRegistry(), nullptr);
    Settings::SetFolder({});
}
