#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "TestHttpServer.h"
#include "engine/net/HttpClient.h"
#include "support/TempFolder.h"

namespace {

using engine::HttpClient;
using engine::HttpError;
using engine::HttpResponse;
using testsupport::PumpUntil;
using testsupport::TestHttpServer;

// Holds server handlers until the test lets them go.
class Gate {
public:
    void Wait() {
        std::unique_lock lock(mutex);
        ++waiting;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    void WaitForWaiters(int n) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return waiting >= n; });
    }
    void Open() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int waiting = 0;
    bool open = false;
};

struct Completion {
    std::optional<HttpResponse> response;
    std::thread::id thread;
    int calls = 0;
    HttpClient::Completion Callback() {
        return [this](const HttpResponse& r) {
            response = r;
            thread = std::this_thread::get_id();
            ++calls;
        };
    }
};

TEST(HttpClientTest, PostsAndCompletesOnTheMainThreadWhenTheQueueIsDrained) {
    TestHttpServer server([](const httplib::Request& req, httplib::Response& res) {
        res.status = 201;
        res.set_header("X-Echo", req.get_header_value("X-Test"));
        res.set_content("got " + req.body, "text/plain");
    });
    HttpClient client(server.url() + "/base/");
    Completion done;
    client.Post("/Client/Echo", {{"X-Test", "yes"}}, "{\"a\":1}", "application/json", done.Callback());

    ASSERT_TRUE(PumpUntil([] { return engine::MainThreadQueue::HasPending(); }) || done.calls == 1);
    EXPECT_EQ(done.calls, 0) << "a completion runs only when the main thread drains the queue";
    ASSERT_TRUE(PumpUntil([&] { return done.calls == 1; }));
    EXPECT_EQ(done.thread, std::this_thread::get_id());
    ASSERT_TRUE(done.response->answered());
    EXPECT_EQ(done.response->status, 201);
    EXPECT_EQ(done.response->body, "got {\"a\":1}");
    EXPECT_EQ(done.response->Header("x-echo"), "yes");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/base/Client/Echo");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
}

TEST(HttpClientTest, AWorkerKeepsItsConnectionAlive) {
    TestHttpServer server;
    HttpClient::Options options;
    options.workerThreads = 1;
    HttpClient client(server.url(), options);
    for (int i = 0; i < 3; ++i) {
        Completion done;
        client.Get("/ping", {}, done.Callback());
        ASSERT_TRUE(PumpUntil([&] { return done.calls == 1; }));
        ASSERT_TRUE(done.response->answered());
    }
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].remotePort, requests[0].remotePort);
    EXPECT_EQ(requests[2].remotePort, requests[0].remotePort);
}

TEST(HttpClientTest, AnErrorStatusIsAnAnswer) {
    TestHttpServer server([](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("nothing here", "text/plain");
    });
    HttpClient client(server.url());
    Completion done;
    client.Get("/missing", {}, done.Callback());
    ASSERT_TRUE(PumpUntil([&] { return done.calls == 1; }));
    EXPECT_TRUE(done.response->answered());
    EXPECT_EQ(done.response->status, 404);
}

TEST(HttpClientTest, ARefusedConnectionCompletesWithAConnectionError) {
    auto server = std::make_unique<TestHttpServer>();
    const std::string url = server->url();
    server.reset();  // nothing listens on that port any more
    HttpClient client(url);
    Completion done;
    client.Post("/Client/X", {}, "{}", "application/json", done.Callback());
    ASSERT_TRUE(PumpUntil([&] { return done.calls == 1; }));
    EXPECT_EQ(done.response->error, HttpError::CONNECTION);
    EXPECT_EQ(done.response->status, 0);
    EXPECT_FALSE(done.response->errorText.empty());
    EXPECT_EQ(done.thread, std::this_thread::get_id());
}

TEST(HttpClientTest, AnAddressThatIsNotHttpCompletesAsInvalid) {
    for (const char* address :
         {"ftp://127.0.0.1", "127.0.0.1:8080", "http://", "http://host:99999", "https://a b"}) {
        HttpClient client(address);
        EXPECT_FALSE(client.valid()) << address;
        Completion done;
        client.Get("/", {}, done.Callback());
        ASSERT_TRUE(PumpUntil([&] { return done.calls == 1; })) << address;
        EXPECT_EQ(done.response->error, HttpError::INVALID_URL) << address;
    }
}

TEST(HttpClientTest, ASilentServerTimesOut) {
    Gate gate;
    TestHttpServer server([&gate](const httplib::Request&, httplib::Response& res) {
        gate.Wait();
        TestHttpServer::SuccessEnvelope(res);
    });
    HttpClient::Options options;
    options.readTimeoutSeconds = 0.2;
    HttpClient client(server.url(), options);
    Completion done;
    client.Get("/slow", {}, done.Callback());
    ASSERT_TRUE(PumpUntil([&] { return done.calls == 1; }));
    EXPECT_EQ(done.response->error, HttpError::CONNECTION);
    gate.Open();
}

TEST(HttpClientTest, DestroyingTheClientCancelsWithoutWaitingAndNeverCallsBack) {
    Gate gate;
    TestHttpServer server([&gate](const httplib::Request&, httplib::Response& res) {
        gate.Wait();
        TestHttpServer::SuccessEnvelope(res);
    });
    HttpClient::Options options;
    options.workerThreads = 1;
    options.readTimeoutSeconds = 600;  // only the cancellation can end the request
    auto client = std::make_unique<HttpClient>(server.url(), options);
    int calls = 0;
    for (int i = 0; i < 3; ++i) client->Get("/hang", {}, [&calls](const HttpResponse&) { ++calls; });
    gate.WaitForWaiters(1);  // the first request is in flight, the others queued
    client.reset();          // returns although the server has not answered
    gate.Open();
    server.Stop();
    engine::MainThreadQueue::Drain();
    EXPECT_EQ(calls, 0);
}

TEST(HttpClientTest, ACompletionAlreadyQueuedDoesNotRunAfterShutdown) {
    TestHttpServer server;
    auto client = std::make_unique<HttpClient>(server.url());
    int calls = 0;
    client->Get("/ping", {}, [&calls](const HttpResponse&) { ++calls; });
    ASSERT_TRUE(PumpUntil([] { return engine::MainThreadQueue::HasPending(); }) || calls == 1);
    ASSERT_EQ(calls, 0);
    client.reset();
    engine::MainThreadQueue::Drain();
    EXPECT_EQ(calls, 0);
}

// HTTPS keeps certificate checks on: a certificate nobody vouches for is refused, the same certificate
// named as trusted is accepted.
TEST(HttpClientTest, HttpsVerifiesTheServerCertificate) {
    testsupport::TempFolder dir;
    const std::string cert = (dir.path() / "cert.pem").string(), key = (dir.path() / "key.pem").string();
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
        key + "' -out '" + cert + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "the openssl command is not available";
    httplib::SSLServer tls(cert.c_str(), key.c_str());
    ASSERT_TRUE(tls.is_valid());
    tls.Get("/hello",
            [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread serving([&tls] { tls.listen_after_bind(); });
    while (!tls.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string url = "https://127.0.0.1:" + std::to_string(port);

    struct Case {
        std::string caFile;
        bool accepted;
    };
    for (const Case& c : {Case{"", false}, Case{cert, true}}) {
        HttpClient::Options options;
        options.caCertFile = c.caFile;
        HttpClient client(url, options);
        Completion done;
        client.Get("/hello", {}, done.Callback());
        ASSERT_TRUE(PumpUntil([&] { return done.calls == 1; }));
        EXPECT_EQ(done.response->answered(), c.accepted) << "CA file: " << c.caFile;
        if (c.accepted) {
            EXPECT_EQ(done.response->body, "hi");
        }
    }
    tls.stop();
    serving.join();
}

}  // namespace
