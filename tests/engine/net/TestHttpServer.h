// A small real HTTP server on 127.0.0.1 for network tests: records every request and answers with the
// handler the test gives (by default the protocol's empty success envelope). Also the helper that runs
// main-thread completions until a condition holds.
#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/MainThreadQueue.h"

namespace testsupport {

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string body;
    httplib::Headers headers;
    int remotePort = 0;

    bool HasHeader(const std::string& name) const { return headers.find(name) != headers.end(); }
    std::string Header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

class TestHttpServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit TestHttpServer(Handler handler = {}) : handler_(std::move(handler)) { Start(http_); }
    ~TestHttpServer() { Stop(); }
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void SetHandler(Handler handler) {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }
    std::vector<RecordedRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    void Stop() {
        http_.stop();
        if (thread_.joinable()) thread_.join();
    }

    static void SuccessEnvelope(httplib::Response& res, const std::string& dataJson = "{}") {
        res.set_content("{\"code\":200,\"status\":\"OK\",\"data\":" + dataJson + "}", "application/json");
    }

private:
    void Start(httplib::Server& server) {
        server.set_tcp_nodelay(true);
        auto route = [this](const httplib::Request& req, httplib::Response& res) {
            Handler handler;
            {
                std::lock_guard lock(mutex_);
                requests_.push_back({req.method, req.path, req.body, req.headers, req.remote_port});
                handler = handler_;
            }
            if (handler) {
                handler(req, res);
            } else {
                SuccessEnvelope(res);
            }
        };
        server.Post(".*", route);
        server.Get(".*", route);
        port_ = server.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("the test server could not bind");
        thread_ = std::thread([&server] { server.listen_after_bind(); });
        // cpp-httplib 0.11 has no readiness signal.
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    httplib::Server http_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    Handler handler_;
    std::vector<RecordedRequest> requests_;
};

// Runs main-thread completions until `done` holds; false if it still does not after a long while (a
// guard against hanging, not a timing check).
inline bool PumpUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        if (engine::MainThreadQueue::Drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace testsupport
