// An HTTP(S) client for one server: requests run on a small pool of worker threads, each keeping its
// own keep-alive connection, and every completion runs on the main thread during a later frame (posted
// to MainThreadQueue), so game code never sees a thread:
//
//   engine::HttpClient client("https://example.org:8443");
//   client.Post("/Client/GetTitleData", {}, "{}", "application/json",
//               [](const engine::HttpResponse& r) { /* main thread */ });
//
// HTTPS verifies the server's certificate and host name against the system's trust roots (or the given
// CA file). Destroying the client (or Shutdown) cancels what is queued and in flight and returns without
// waiting for a slow server; no completion of it runs afterwards.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/net/HttpResponse.h"
#include "engine/net/HttpUrl.h"

namespace engine {

class HttpClient {
public:
    struct Options {
        int workerThreads = 2;
        double connectTimeoutSeconds = 5;
        double readTimeoutSeconds = 30;
        double writeTimeoutSeconds = 30;
        double idleCloseSeconds = 2;  // a keep-alive connection unused this long is closed
        std::string caCertFile;  // PEM file trusted for HTTPS instead of the system's roots; empty: system
    };
    using Completion = std::function<void(const HttpResponse&)>;

    // `baseUrl` is "http(s)://host[:port][/prefix]"; request paths are appended to it. An address that
    // cannot be parsed makes every request complete with HttpError::INVALID_URL.
    explicit HttpClient(const std::string& baseUrl);
    HttpClient(const std::string& baseUrl, Options options);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    bool valid() const { return url_.has_value(); }
    const std::optional<HttpUrl>& url() const { return url_; }

    // Queues a request; `done` runs once on the main thread, unless the client is shut down first.
    void Post(const std::string& path, HttpHeaders headers, std::string body, std::string contentType,
              Completion done);
    void Get(const std::string& path, HttpHeaders headers, Completion done);

    // Closes the keep-alive connections that carry no request now (the next request opens a new one),
    // so that a server being stopped does not wait for them. Any thread.
    void CloseIdleConnections();

    // Drops queued requests, breaks the connections of those in flight and joins the workers. Later
    // requests are dropped. Main thread.
    void Shutdown();

private:
    struct Job;
    struct Shared;
    void Enqueue(Job job);
    void StartWorkers();

    std::optional<HttpUrl> url_;
    Options options_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace engine
