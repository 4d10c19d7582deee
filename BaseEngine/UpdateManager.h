#pragma once
// The background check for a newer release. A worker thread downloads the
// update list (UpdateListDownload), reads it and, when an item applies to the
// running release, stores "has-update" = 1 in the release's settings group;
// the next start reads that notice and offers the download page. Nothing of
// the check is ever shown: every failure ends it silently.
//
// The two addresses are settings of the release's group ("update-list-url",
// "download-page-url", https defaults); "update-ca-file" names a file of
// certificate authorities to trust instead of the system's (tests).
//
// The start-up keeps one manager for the run. Its destructor stops a worker
// that is still running (through libcurl's progress callback), waits a short
// bounded time for it and otherwise leaves it: the worker owns everything it
// uses and writes nothing once it has been told to stop.
#include "BaseEngine/UpdateInformation.h"
#include "BaseEngine/UpdateListDownload.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

class UpdateManager
{
public:
    static constexpr const char* HasUpdate = "has-update";
    static constexpr const char* UpdateListUrlSetting = "update-list-url";
    static constexpr const char* DownloadPageUrlSetting = "download-page-url";
    static constexpr const char* CaFileSetting = "update-ca-file";
    static constexpr const char* DefaultUpdateListUrl =
        "https://updates.talvermind.example/anim/update/update-list.txt";
    static constexpr const char* DefaultDownloadPageUrl =
        "https://updates.talvermind.example/anim/update-download-web/2018/5013/";
    // Lists shorter or longer than this are not read.
    static constexpr std::size_t MinListBytes = 50;
    static constexpr std::size_t MaxListBytes = UpdateListDownload::MaxBodyBytes;
    // How long the destructor waits for a worker it has told to stop.
    static constexpr std::chrono::milliseconds StopWait{3000};

    // Reads the update-list address; initialises libcurl (call on the main thread).
    UpdateManager();
    ~UpdateManager();
    UpdateManager(const UpdateManager&) = delete;
    UpdateManager& operator=(const UpdateManager&) = delete;

    // The stored notice: a record holding the download page address when
    // "has-update" is 1 and that address is https; null otherwise.
    std::unique_ptr<UpdateInformation> CheckForUpdateFromRegistry() const;
    // Starts the worker and returns at once; at most one per manager.
    void CheckForUpdatesToRegistryNewThread();
    // Whether this manager has started its worker.
    bool IsCheckStarted() const { return worker_ != nullptr; }
    // Waits up to the timeout for the worker to end; true when it has ended
    // (or none was started). For tests and the orderly end.
    bool WaitForWorker(std::chrono::milliseconds timeout);

    // Whether the update list offers an update for the release (year, number):
    // true at the first item that applies, false when none does. Throws
    // std::runtime_error("Incorrect update list file") when the list is
    // malformed before that item.
    static bool ReadUpdateList(const std::string& list, std::int32_t year, std::int32_t number);
    // Whether an item applies: minimum <= (year, number) <= maximum, years
    // compared first.
    static bool Applies(const UpdateInformation& item, std::int32_t year, std::int32_t number);

    // Download limits of the workers started from now on (tests).
    static void SetDownloadTimeouts(long connectTimeoutMs, long totalTimeoutMs);

private:
    struct WorkerState;
    static void checkForUpdatesToRegistry(const std::shared_ptr<WorkerState>& state);

    std::string updateListUrl_;
    std::shared_ptr<WorkerState> worker_;
    std::thread thread_;
};
