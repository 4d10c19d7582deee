/*
 * Fetches one URL into memory with libcurl's easy interface and sorts the outcome into a Status.
 * InitializeLibrary has to succeed first, or Download returns FAILED without trying. During the
 * blocking transfer libcurl calls writeBody with the data and checkStop for the stop flag; both
 * reach the same Transfer through their user pointer, and either can end the transfer by its
 * return value.
 */
#include "BaseEngine/UpdateListDownload.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace
{
struct Transfer
{
    std::string Body;
    bool TooLarge = false;
    const std::atomic<bool>* Stop = nullptr;
};

// Appends what arrived; refuses (which ends the transfer) once the body
// would pass the cap, and on any failure: nothing may be thrown back into
// libcurl.
extern "C" std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user) noexcept
{
    auto* transfer = static_cast<Transfer*>(user);
    // Divides instead of multiplying, because size * count could itself wrap past the largest
    // size_t.
    if (size != 0 && count > static_cast<std::size_t>(-1) / size)
        return 0;
    const std::size_t bytes = size * count;
    // An empty delivery also answers 0, which equals the bytes offered and so is no error to
    // libcurl.
    if (bytes == 0)
        return 0;
    // Compares with the room left: the body never exceeds the cap, so the subtraction cannot wrap.
    // With 1048000 bytes held, 576 more fit and 577 are refused.
    if (bytes > UpdateListDownload::MaxBodyBytes - transfer->Body.size()) {
        transfer->TooLarge = true;
        return 0;
    }
    try {
        transfer->Body.append(data, bytes);
    } catch (...) {
        return 0;
    }
    return bytes;
}

// Called by libcurl at least once a second, also while it resolves and
// connects: a nonzero answer ends the transfer.
extern "C" int checkStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept
{
    const auto* transfer = static_cast<const Transfer*>(user);
    return transfer->Stop && transfer->Stop->load() ? 1 : 0;
}

struct EasyHandleDeleter
{
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

bool initialized = false;
}

bool UpdateListDownload::InitializeLibrary()
{
    static std::once_flag once;
    // A failed first attempt is remembered: later calls answer false without trying again.
    std::call_once(once, [] { initialized = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return initialized;
}

UpdateListDownload::Result UpdateListDownload::Download(const std::string& url, const Options& options,
                                                        const std::atomic<bool>* stop)
{
    Result result;
    if (!initialized)
        return result;
    const std::unique_ptr<CURL, EasyHandleDeleter> handle(curl_easy_init());
    if (!handle)
        return result;
    Transfer transfer;
    transfer.Stop = stop;
    try {
        transfer.Body.reserve(4096);
    } catch (...) {
        return result;
    }

    CURL* curl = handle.get();
    // Once one option fails, set stays false and the transfer is not started, so it never runs
    // without its protocol, certificate or time limits.
    bool set = curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK;
    set = set && curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK;
    set = set && curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK;
    set = set && curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    set = set && curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L) == CURLE_OK;
    set = set && curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    set = set && curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    if (!options.CaFile.empty())
        set = set && curl_easy_setopt(curl, CURLOPT_CAINFO, options.CaFile.c_str()) == CURLE_OK;
    set = set && curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    set = set && curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.ConnectTimeoutMs) == CURLE_OK;
    set = set && curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.TotalTimeoutMs) == CURLE_OK;
    // Refuses an announced size over the cap before the body arrives; writeBody catches a body
    // whose size was not announced.
    set = set && curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                                  static_cast<curl_off_t>(MaxBodyBytes)) == CURLE_OK;
    set = set && curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L) == CURLE_OK;
    set = set && curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody) == CURLE_OK;
    set = set && curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
    // libcurl calls checkStop only with its progress meter switched on.
    set = set && curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    set = set && curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkStop) == CURLE_OK;
    set = set && curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK;
    if (!set)
        return result;

    const CURLcode code = curl_easy_perform(curl);
    result.CurlCode = static_cast<int>(code);
    // TooLarge is needed because libcurl reports writeBody's refusal as a plain write error, the
    // same code as for a failed append.
    if (code == CURLE_OK)
        result.TheStatus = Status::OK;
    else if (transfer.TooLarge || code == CURLE_FILESIZE_EXCEEDED)
        result.TheStatus = Status::TOO_LARGE;
    else if (code == CURLE_ABORTED_BY_CALLBACK)
        result.TheStatus = Status::STOPPED;
    else
        result.TheStatus = Status::FAILED;
    result.Body = std::move(transfer.Body);
    return result;
}
