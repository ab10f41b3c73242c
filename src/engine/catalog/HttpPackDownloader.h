// Downloads one file over HTTP(S) through a partial file, so that a download cut short resumes where it
// stopped (a Range request) on the next attempt or the next start. The bytes are hashed as they arrive
// and handed over only once they match the hash they must have: in memory (Fetch), or by renaming the
// finished partial file to its destination (FetchToFile: written once, never read back). A partial file
// never counts as content. Connections are kept alive and reused by later downloads from the same
// server, one per download running at the same time.
//   engine::HttpPackDownloader downloader(cacheFolder / "downloads");
//   auto bytes = downloader.Fetch({signedUrl, "pack-name", expectedHash}, &error);  // worker thread
// Blocking: call it from worker threads (the content catalog's), never from the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
class Client;
}

namespace engine {

class HttpPackDownloader {
public:
    struct Options {
        int attempts = 3;  // tries per download; each one after the first resumes the partial file
        double connectTimeoutSeconds = 5;
        double readTimeoutSeconds = 30;
        std::string caCertFile;         // PEM roots for HTTPS; empty: the system's
        int64_t maxBytes = 2147483647;  // a longer body is refused
        // Check the bytes against the server's X-Content-SHA256 when no expected hash is given. Off
        // where the caller verifies every byte itself (the content catalog checks its own pack hashes).
        bool verifyAnnouncedHash = true;
    };
    struct Request {
        std::string url;           // absolute http(s) address; its query (a signature) is never logged
        std::string partialName;   // letters, digits, '_' and '-': names the partial file across attempts
        std::string expectedHash;  // SHA-256 the bytes must have; empty: the server's X-Content-SHA256
    };
    // Bytes received so far and the whole size (0 while unknown).
    using Progress = std::function<void(int64_t receivedBytes, int64_t totalBytes)>;

    explicit HttpPackDownloader(std::filesystem::path partialFolder)
        : HttpPackDownloader(std::move(partialFolder), Options()) {}
    HttpPackDownloader(std::filesystem::path partialFolder, Options options);
    ~HttpPackDownloader();
    HttpPackDownloader(const HttpPackDownloader&) = delete;
    HttpPackDownloader& operator=(const HttpPackDownloader&) = delete;

    // The whole file, verified, or nothing with the reason in `error`. A connection that breaks keeps
    // the partial file; an answer that is refused, a hash that does not match and a cancel remove it.
    // `cancel` (optional) is checked as the bytes arrive. Several may run at once (distinct names). Every
    // retry is logged with the reason for it ("Download of <address>: attempt 2 of 3 after: <reason>").
    std::optional<std::string> Fetch(const Request& request, std::string* error,
                                     const std::atomic<bool>* cancel = nullptr,
                                     const Progress& progress = {}) const;
    // The same download, kept on disk: once verified, the partial file is renamed to `destination` (in
    // the same file system, so the rename is atomic). False, with the reason in `error`, otherwise.
    bool FetchToFile(const Request& request, const std::filesystem::path& destination, std::string* error,
                     const std::atomic<bool>* cancel = nullptr, const Progress& progress = {}) const;

    // Closes the connections kept for later downloads (a server may give each open connection a thread
    // of its own for as long as it stays open: do not keep them idle past a batch of downloads).
    void CloseIdleConnections() const;

    // The address without its query and fragment: what logs and errors show.
    static std::string Redacted(const std::string& url);
    static bool IsPlainPartialName(const std::string& name);
    const std::filesystem::path& folder() const { return folder_; }

private:
    // One download: the body in `body` when given, and the verified partial file renamed to
    // `destination` when that is not empty.
    bool Run(const Request& request, std::string* body, const std::filesystem::path& destination,
             std::string* error, const std::atomic<bool>* cancel, const Progress& progress) const;
    // A kept-alive client for the origin (made when none is idle), and its return after a download that
    // left the connection usable.
    std::unique_ptr<httplib::Client> TakeClient(const std::string& origin, bool secure) const;
    void ReturnClient(const std::string& origin, std::unique_ptr<httplib::Client> client) const;

    std::filesystem::path folder_;
    Options options_;
    struct Idle {
        std::string origin;
        std::unique_ptr<httplib::Client> client;
    };
    mutable std::mutex idleMutex_;
    mutable std::vector<Idle> idle_;
};

}  // namespace engine
