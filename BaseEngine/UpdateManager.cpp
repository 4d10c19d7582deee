/*
 * Checks for updates in the background and leaves the answer in the settings.
 * CheckForUpdatesToRegistryNewThread starts one worker, which downloads the list, parses it with
 * ReadUpdateList and writes the HasUpdate value if an entry fits the running release;
 * CheckForUpdateFromRegistry reads that value back. Manager and worker hold the WorkerState by
 * shared pointer, so either may outlive the other. A failed check writes nothing.
 */
#include "BaseEngine/UpdateManager.h"

#include "BaseEngine/ReleaseInfo.h"
#include "Platform/Settings.h"
#include "Platform/WebPage.h"

#include <atomic>
#include <condition_variable>
#include <locale>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace
{
// Copied into the worker's options when a check starts, so a later SetDownloadTimeouts does not
// reach a running download.
long connectTimeoutMs = 10000;
long totalTimeoutMs = 60000;

[[noreturn]] void incorrectList()
{
    throw std::runtime_error("Incorrect update list file");
}

// Tokens as a stream reads them: a failed read fails every later one.
class ListReader
{
public:
    // The classic locale keeps number reading independent of the program's global locale, whose
    // digit grouping could otherwise change what is accepted.
    explicit ListReader(const std::string& list) : in_(list) { in_.imbue(std::locale::classic()); }

    void Key(const char* key)
    {
        std::string token;
        if (!(in_ >> token) || token != key)
            incorrectList();
    }
    template <typename Number>
    Number Value()
    {
        Number value{};
        // Fails on text that is no number and on one outside the range of Number, such as
        // 3000000000 for a 32-bit value.
        if (!(in_ >> value))
            incorrectList();
        return value;
    }
    std::string Token()
    {
        std::string token;
        if (!(in_ >> token))
            incorrectList();
        return token;
    }

private:
    std::istringstream in_;
};
}

// What the worker shares with the manager: the manager may go first.
struct UpdateManager::WorkerState
{
    // The address and options are filled before the thread starts and only read after that, so
    // they need no lock.
    std::string UpdateListUrl;
    UpdateListDownload::Options Options;
    std::atomic<bool> Stop{false};
    // Held while the notice is written, and by the manager when it tells the
    // worker to stop: no write starts after that.
    std::mutex Mutex;
    std::condition_variable Ended;
    bool HasEnded = false;
};

UpdateManager::UpdateManager()
{
    // The library has to be initialised before a worker exists. A failure is not reported here:
    // the download then ends as FAILED.
    UpdateListDownload::InitializeLibrary();
    updateListUrl_ = Settings::ReadText(ReleaseInfo::RegistryKey, UpdateListUrlSetting, DefaultUpdateListUrl);
}

UpdateManager::~UpdateManager()
{
    if (!worker_)
        return;
    {
        // The lock is released at the end of this block because WaitForWorker takes the same
        // mutex.
        std::lock_guard<std::mutex> lock(worker_->Mutex);
        worker_->Stop = true;
    }
    if (WaitForWorker(StopWait)) {
        if (thread_.joinable())
            thread_.join();
    } else if (thread_.joinable()) {
        // Still inside libcurl: it holds its own share of the state and
        // will write nothing; the process may end before it does.
        thread_.detach();
    }
}

std::unique_ptr<UpdateInformation> UpdateManager::CheckForUpdateFromRegistry() const
{
    const auto value = Settings::ReadValue(ReleaseInfo::RegistryKey, HasUpdate);
    if (!value || *value != 1)
        return nullptr;
    auto information = std::make_unique<UpdateInformation>();
    information->Web_download_url =
        Settings::ReadText(ReleaseInfo::RegistryKey, DownloadPageUrlSetting, DefaultDownloadPageUrl);
    // Only a secure web page is ever opened.
    if (!WebPage::IsSafeAddress(information->Web_download_url))
        return nullptr;
    return information;
}

void UpdateManager::CheckForUpdatesToRegistryNewThread()
{
    // worker_ stays set after the worker has ended, so a manager runs at most one check.
    if (worker_)
        return;
    auto state = std::make_shared<WorkerState>();
    state->UpdateListUrl = updateListUrl_;
    state->Options.CaFile = Settings::ReadText(ReleaseInfo::RegistryKey, CaFileSetting, "");
    state->Options.ConnectTimeoutMs = connectTimeoutMs;
    state->Options.TotalTimeoutMs = totalTimeoutMs;
    try {
        thread_ = std::thread(checkForUpdatesToRegistry, state);
    } catch (...) {
        // No thread: no check this run.
        return;
    }
    // Set only once the thread has started, so after a failed start there is nothing to wait for
    // and a later call can try again.
    worker_ = std::move(state);
}

bool UpdateManager::WaitForWorker(std::chrono::milliseconds timeout)
{
    if (!worker_)
        return true;
    std::unique_lock<std::mutex> lock(worker_->Mutex);
    // The predicate covers a worker that ended before this call and wake-ups without a cause;
    // false means the timeout passed first.
    return worker_->Ended.wait_for(lock, timeout, [this] { return worker_->HasEnded; });
}

void UpdateManager::checkForUpdatesToRegistry(const std::shared_ptr<WorkerState>& state)
{
    try {
        if (WebPage::IsSafeAddress(state->UpdateListUrl)) {
            const UpdateListDownload::Result download =
                UpdateListDownload::Download(state->UpdateListUrl, state->Options, &state->Stop);
            if (download.TheStatus == UpdateListDownload::Status::OK && download.Body.size() >= MinListBytes &&
                download.Body.size() <= MaxListBytes &&
                ReadUpdateList(download.Body, ReleaseInfo::Release_year, ReleaseInfo::Release_incremental_number)) {
                // Stop is tested under the lock the destructor takes to set it, so the write is
                // either finished before the stop or never begun.
                std::lock_guard<std::mutex> lock(state->Mutex);
                if (!state->Stop)
                    Settings::WriteValue(ReleaseInfo::RegistryKey, HasUpdate, 1);
            }
        }
    } catch (...) {
        // Silent, as every failure of the check.
    }
    // Reached after failures too; otherwise the destructor would wait out all of StopWait.
    std::lock_guard<std::mutex> lock(state->Mutex);
    state->HasEnded = true;
    state->Ended.notify_all();
}

bool UpdateManager::Applies(const UpdateInformation& item, std::int32_t year, std::int32_t number)
{
    const std::pair<std::int32_t, std::int32_t> current{year, number};
    const std::pair<std::int32_t, std::int32_t> minimum{item.Minimum_applicable_release_year,
                                                        item.Minimum_applicable_release_incremental_number};
    const std::pair<std::int32_t, std::int32_t> maximum{item.Maximum_applicable_release_year,
                                                        item.Maximum_applicable_release_incremental_number};
    // Pairs compare year first, then number, with both ends included: from 2020/5 to 2021/2,
    // release 2020/9 applies although 9 is above 2.
    return minimum <= current && current <= maximum;
}

bool UpdateManager::ReadUpdateList(const std::string& list, std::int32_t year, std::int32_t number)
{
    ListReader reader(list);
    reader.Key("File_size");
    const long long fileSize = reader.Value<long long>();
    // The list states its own length in bytes, so a cut or lengthened one is refused.
    if (fileSize < 0 || static_cast<unsigned long long>(fileSize) != list.size())
        incorrectList();
    reader.Key("List_items");
    const long long count = reader.Value<long long>();
    if (count < 0 || count > 1000)
        incorrectList();
    for (long long i = 0; i < count; ++i) {
        UpdateInformation item;
        reader.Key("Release_year");
        item.Release_year = reader.Value<std::int32_t>();
        reader.Key("Release_incremental_number");
        item.Release_incremental_number = reader.Value<std::int32_t>();
        reader.Key("Direct_update_file_url");
        // Read only to step over it: the fields have a fixed order, and leaving one unread would
        // make the next Key fail.
        reader.Token();
        reader.Key("Direct_update_file_hash");
        reader.Token();
        reader.Key("Direct_update_file_size");
        reader.Token();
        reader.Key("Requires_manual_install");
        const std::string manual = reader.Token();
        if (manual != "yes" && manual != "no")
            incorrectList();
        reader.Key("Minimum_applicable_release_year");
        item.Minimum_applicable_release_year = reader.Value<std::int32_t>();
        reader.Key("Minimum_applicable_release_incremental_number");
        item.Minimum_applicable_release_incremental_number = reader.Value<std::int32_t>();
        reader.Key("Maximum_applicable_release_year");
        item.Maximum_applicable_release_year = reader.Value<std::int32_t>();
        reader.Key("Maximum_applicable_release_incremental_number");
        item.Maximum_applicable_release_incremental_number = reader.Value<std::int32_t>();
        reader.Key("License_agreement_update_date");
        reader.Token();
        // The first fitting entry decides; those after it are not read or checked.
        if (Applies(item, year, number))
            return true;
    }
    return false;
}

void UpdateManager::SetDownloadTimeouts(long connectTimeout, long totalTimeout)
{
    connectTimeoutMs = connectTimeout;
    totalTimeoutMs = totalTimeout;
}
