// A small real HTTP server on 127.0.0.1 for network tests: records every request and answers with the
// handler the test gives (by default the protocol's empty success envelope); the address of a server
// that is gone; and the helper that runs main-thread completions until a condition holds.
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// A port on 127.0.0.1 that refuses every connection and that no other server can take while this
// lives: the address of a service that is gone. A port merely released (a stopped server's) may be
// chosen at once by a server of another test running in parallel, which would then answer instead.
// The socket is bound but never listens, so connecting to it is refused.
class ClosedPort {
public:
    // A port the system chooses, or `port`: a just stopped server's, held at once. Its closed
    // connections may linger in TIME_WAIT; the two reuse options let the port be bound past them
    // (servers here set one or the other). A port picked by the system is never one bound here.
    explicit ClosedPort(int port = 0) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        if (socket_ < 0) throw std::runtime_error("no socket for a closed port");
        const int yes = 1;
        ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        ::setsockopt(socket_, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ::close(socket_);
            throw std::runtime_error("port " + std::to_string(port) + " could not be held");
        }
        port_ = ntohs(address.sin_port);
    }
    ~ClosedPort() { ::close(socket_); }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int socket_;
    int port_ = 0;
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
