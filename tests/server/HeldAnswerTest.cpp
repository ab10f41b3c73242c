// An answer that must wait (for the disk sync of what it reports) waits without its worker: with a
// single worker, other requests are served meanwhile, and the held answer leaves once it is released
// (or turns into a 500 when what it waited for failed).
#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "server/http/HttpHandler.h"
#include "server/http/HttpServer.h"

namespace riffline::server::test {
namespace {

// Holds every answer to a path starting with /held until the test releases it; answers anything else at
// once.
class HoldingHandler : public http::HttpHandler {
public:
    std::optional<http::HttpResponse> Admit(const http::HttpRequest&) override { return std::nullopt; }

    http::HttpResponse Handle(http::HttpRequest& request) override {
        http::HttpResponse response;
        response.contentType = "text/plain";
        response.body = request.path;
        if (request.path.rfind("/held", 0) == 0) {
            response.sendWhen = [this, path = request.path](std::function<void(bool)> send) {
                std::lock_guard lock(mutex);
                held.emplace(path, std::move(send));
                changed.notify_all();
            };
        }
        return response;
    }

    http::HttpResponse Refusal(const http::HttpRequest&, int status, const std::string& message) override {
        http::HttpResponse response;
        response.status = status;
        response.contentType = "text/plain";
        response.body = message;
        return response;
    }

    void Log(const http::HttpRequest&, const http::HttpResponse&, double) override {}

    // Waits until the answer to `path` is held and hands back its continuation.
    std::function<void(bool)> Held(const std::string& path) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return held.count(path) > 0; });
        auto send = std::move(held[path]);
        held.erase(path);
        return send;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, std::function<void(bool)>> held;
};

TEST(HeldAnswerTest, AHeldAnswerFreesItsWorkerAndLeavesWhenReleased) {
    HoldingHandler handler;
    http::HttpServerOptions options;
    options.workerThreads = 1;
    http::HttpServer server(options, handler);
    const int port = server.Bind();
    std::thread serving([&] { server.Run(); });

    auto get = [port](const char* path) {
        httplib::Client client("127.0.0.1", port);
        auto reply = client.Get(path);
        return reply ? reply->status : 0;
    };
    auto first = std::async(std::launch::async, get, "/held-first");
    auto second = std::async(std::launch::async, get, "/held-second");
    {
        auto releaseFirst = handler.Held("/held-first");
        auto releaseSecond = handler.Held("/held-second");
        // Both answers are held and the only worker still serves.
        EXPECT_EQ(get("/quick"), 200);
        releaseFirst(true);
        EXPECT_EQ(first.get(), 200);
        releaseSecond(false);
        EXPECT_EQ(second.get(), 500);
    }  // a held answer keeps the server running until its continuation is gone

    server.Stop();
    serving.join();
}

}  // namespace
}  // namespace riffline::server::test
