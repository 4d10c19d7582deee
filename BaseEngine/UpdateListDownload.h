#pragma once
// Downloads the update list over HTTPS with libcurl, hardened for a file
// fetched from the network in the background:
// - HTTPS only, also for redirects (at most 5); certificates and host names
//   are checked against the system's CA bundle or the CA file given;
// - no signals (the transfer runs on a worker thread), a connect timeout and
//   a limit on the whole transfer;
// - the body is capped: the transfer stops once it passes MaxBodyBytes;
// - the transfer stops soon after the stop flag is raised;
// - no exception crosses libcurl's C stack.
// InitializeLibrary must have run (on the main thread) before the first
// download; the worker never calls it.
#include <atomic>
#include <cstddef>
#include <string>

class UpdateListDownload
{
public:
    UpdateListDownload() = delete;

    static constexpr std::size_t MaxBodyBytes = 1048576;

    struct Options
    {
        // A file of certificate authorities in PEM instead of the system's bundle.
        std::string CaFile;
        long ConnectTimeoutMs = 10000;
        long TotalTimeoutMs = 60000;
    };

    enum class Status
    {
        OK,          // the whole body was received with a success status
        TOO_LARGE,   // the body passed MaxBodyBytes; the transfer was stopped
        STOPPED,     // the stop flag ended the transfer
        FAILED,      // anything else: no connection, certificate, timeout, refused redirect, HTTP error
    };

    struct Result
    {
        Status TheStatus = Status::FAILED;
        // libcurl's result code, for the curious.
        int CurlCode = 0;
        // The body received (complete only with OK).
        std::string Body;
    };

    // curl_global_init, once per process; call on the main thread before any
    // worker starts. False when the library cannot be initialised.
    static bool InitializeLibrary();

    // One blocking transfer of url. stop may be null.
    static Result Download(const std::string& url, const Options& options, const std::atomic<bool>* stop);
};
