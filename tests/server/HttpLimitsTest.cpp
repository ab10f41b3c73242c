// The HTTP layer under hostile or heavy use: connections that never finish a request do not hold up
// others; bodies are bounded while they are read; limits apply to every route and to the right address.
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "ServerTestSupport.h"
#include "server/api/ServiceContext.h"
#include "server/http/ClientAddress.h"
#include "server/http/WorkerPool.h"

namespace riffline::server::test {
namespace {

std::string Nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

class HttpLimitsTest : public ServerTest {
protected:
    // A status line and nothing else matters in the raw answers below.
    static int StatusOf(const std::string& answer) {
        if (answer.rfind("HTTP/1.1 ", 0) != 0) return 0;
        return std::stoi(answer.substr(9, 3));
    }
};

TEST_P(HttpLimitsTest, IdleAndHalfSentConnectionsDoNotHoldUpOtherClients) {
    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (int i = 0; i < 20; ++i) stalled.push_back(std::make_unique<RawConnection>(port));
    for (int i = 0; i < 8; ++i) {
        auto slow = std::make_unique<RawConnection>(port);
        ASSERT_TRUE(slow->Send("POST /Client/GetTitleData HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "));
        stalled.push_back(std::move(slow));
    }
    // More keep-alive clients than there are workers, each keeping its connection.
    std::vector<std::unique_ptr<httplib::Client>> clients;
    for (int i = 0; i < options.threads + 4; ++i) {
        clients.push_back(Client());
        clients.back()->set_keep_alive(true);
        auto reply = clients.back()->Post(
            "/Client/LoginWithCustomID",
            json{{"CustomId", "keep-" + std::to_string(i)}, {"CreateAccount", true}}.dump(),
            "application/json");
        ASSERT_TRUE(reply) << "client " << i << " got no answer";
        EXPECT_EQ(reply->status, 200);
    }
    Player player = Login("after-the-crowd");
    EXPECT_TRUE(Ok("GetTitleData", json::object(), player.ticket).contains("Data"));
}

struct RefusalCase {
    const char* name;
    std::string request;  // a whole raw request
    int status;
};

TEST_P(HttpLimitsTest, HostileBodiesAreRefusedWithTheirCodesAndTheServiceKeepsAnswering) {
    Player player = Login("hostile-bodies");
    const std::string head =
        "POST /Client/GetTitleData HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
        "application/json\r\nX-Authorization: " +
        player.ticket + "\r\n";
    std::string chunked = head + "Transfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 16; ++i) chunked += "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
    chunked += "0\r\n\r\n";
    const std::string gzip =
        std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + std::string(100, '\0');
    const RefusalCase cases[] = {
        {"chunked body over the limit", chunked, 413},
        {"declared length over the limit", head + "Content-Length: 100000000\r\n\r\n{}", 413},
        {"compressed body",
         head + "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(gzip.size()) + "\r\n\r\n" +
             gzip,
         415},
        {"oversized header",
         head + "X-Padding: " + std::string(20000, 'p') + "\r\nContent-Length: 2\r\n\r\n{}", 431},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(port);
        connection.Send(c.request);
        const std::string answer = connection.ReadUntilClosed();
        EXPECT_EQ(StatusOf(answer), c.status) << answer.substr(0, 200);
        EXPECT_NE(answer.find("\"code\":" + std::to_string(c.status)), std::string::npos)
            << answer.substr(0, 400);
    }
    EXPECT_TRUE(Ok("GetTitleData", json::object(), player.ticket).contains("Data"));
}

TEST_P(HttpLimitsTest, JsonNestedDeeperThan64IsRefusedWhileParsing) {
    Player player = Login("deep-json");
    auto client = Client();
    auto post = [&](const std::string& operation, const std::string& body) {
        auto reply = client->Post(("/Client/" + operation).c_str(), {{"X-Authorization", player.ticket}},
                                  body, "application/json");
        EXPECT_TRUE(reply);
        return reply ? json::parse(reply->body, nullptr, false) : json();
    };
    // 64 levels in all are accepted, 65 are not.
    EXPECT_EQ(post("GetTitleNews", "{\"x\":" + Nested(63) + "}")["code"], 200);
    EXPECT_EQ(post("GetTitleNews", "{\"x\":" + Nested(64) + "}")["error"], "InvalidJSONContent");
    // A cloud function parameter 50,000 deep (about 100 KB, under the body limit).
    const json refused =
        post("ExecuteCloudScript",
             "{\"FunctionName\":\"helloWorld\",\"FunctionParameter\":" + Nested(50000) + "}");
    EXPECT_EQ(refused["error"], "InvalidJSONContent");
    EXPECT_EQ(Cloud(player, "helloWorld", {{"inputValue", "still here"}})["FunctionResult"]["messageValue"],
              "Hello still here!");
}

INSTANTIATE_TEST_SUITE_P(Engines, HttpLimitsTest, testing::Values(Engine::SQLITE), EngineName);

class DeadlineTest : public ServerTest {
protected:
    void Configure(ServerOptions& o) override {
        o.headerTimeoutSeconds = 1;
        o.bodyTimeoutSeconds = 1;
        o.idleTimeoutSeconds = 1;
    }
};

TEST_P(DeadlineTest, ConnectionsThatStallAreClosedAtTheirDeadlines) {
    RawConnection idle(port);
    RawConnection halfHeader(port);
    halfHeader.Send("POST /Client/GetTitleData HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    RawConnection halfBody(port);
    halfBody.Send(
        "POST /Client/LoginWithCustomID HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "Content-Length: 100\r\n\r\n{\"CustomId\":");
    EXPECT_TRUE(idle.ClosedWithoutAnswer());
    EXPECT_TRUE(halfHeader.ClosedWithoutAnswer());
    EXPECT_TRUE(halfBody.ClosedWithoutAnswer());
    // A kept-alive connection is closed once it has waited its idle time after an answer.
    RawConnection kept(port);
    kept.Send(
        "POST /Client/GetTitleData HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
        "application/json\r\nContent-Length: 2\r\n\r\n{}");
    const std::string answer = kept.ReadUntilClosed();
    EXPECT_EQ(answer.rfind("HTTP/1.1 401", 0), 0u) << answer.substr(0, 100);
}

INSTANTIATE_TEST_SUITE_P(Engines, DeadlineTest, testing::Values(Engine::SQLITE), EngineName);

class SaturationTest : public ServerTest {
protected:
    void Configure(ServerOptions& o) override {
        o.threads = 1;
        o.queueLimit = 1;
    }
};

TEST_P(SaturationTest, AFullWorkerQueueAnswers503WithRetryAfter) {
    // Another connection's write transaction holds the database, so the one worker waits on a sign-in.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((options.dataDir + "/riffline.db").c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<Reply> replies;
    std::vector<std::thread> callers;
    for (int i = 0; i < 3; ++i) {
        callers.emplace_back([&, i] {
            Reply reply = Call("LoginWithCustomID",
                               {{"CustomId", "queued-" + std::to_string(i)}, {"CreateAccount", true}});
            std::lock_guard lock(mutex);
            replies.push_back(std::move(reply));
            answered.notify_all();
        });
    }
    {
        std::unique_lock lock(mutex);
        answered.wait(lock, [&] { return !replies.empty(); });
    }
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    for (auto& caller : callers) caller.join();
    int busy = 0, served = 0;
    for (const Reply& reply : replies) {
        if (reply.httpStatus == 503) {
            ++busy;
            EXPECT_EQ(reply.body["error"], "ServiceUnavailable");
            ASSERT_TRUE(reply.headers.count("Retry-After"));
            EXPECT_EQ(reply.headers.find("Retry-After")->second, "1");
        } else if (reply.httpStatus == 200) {
            ++served;
        }
    }
    EXPECT_GE(busy, 1);
    EXPECT_EQ(busy + served, 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, SaturationTest, testing::Values(Engine::SQLITE), EngineName);

class ConnectionCapTest : public ServerTest {
protected:
    void Configure(ServerOptions& o) override { o.maxConnectionsPerAddress = 4; }
};

TEST_P(ConnectionCapTest, AnAddressHoldsAtMostItsShareOfConnections) {
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i) held.push_back(std::make_unique<RawConnection>(port, "127.0.0.2"));
    RawConnection extra(port, "127.0.0.2");
    EXPECT_TRUE(extra.ClosedWithoutAnswer());
    // Another address is not affected.
    Player player = Login("other-address");
    EXPECT_TRUE(Ok("GetTitleData", json::object(), player.ticket).contains("Data"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ConnectionCapTest, testing::Values(Engine::SQLITE), EngineName);

// The test's own connections come from 127.0.0.1, the trusted proxy here, so X-Forwarded-For says
// which client each request stands for.
class ProxiedAddressTest : public ServerTest {
protected:
    void Configure(ServerOptions& o) override {
        o.addressRequestsPerMinute = 2;
        o.trustedProxies = trusted;
    }
    int StatusFor(const std::string& forwardedFor, const std::string& path = "/Client/GetTitleData") {
        auto client = Client();
        httplib::Headers headers;
        if (!forwardedFor.empty()) headers.emplace("X-Forwarded-For", forwardedFor);
        auto reply = path.rfind("/Content/", 0) == 0
                         ? client->Get(path.c_str(), headers)
                         : client->Post(path.c_str(), headers, "{}", "application/json");
        EXPECT_TRUE(reply);
        return reply ? reply->status : 0;
    }
    std::string trusted = "127.0.0.1";
};

TEST_P(ProxiedAddressTest, EveryRouteCountsAgainstTheForwardedAddress) {
    // An unknown path and a download count like any operation.
    EXPECT_EQ(StatusFor("198.51.100.1", "/no/such/path"), 404);
    EXPECT_EQ(StatusFor("198.51.100.1", "/Content/a.pack"), 403);
    EXPECT_EQ(StatusFor("198.51.100.1"), 429);
    // The proxy's own entry is the last one; what the client wrote before it is not believed.
    EXPECT_EQ(StatusFor("198.51.100.1, 198.51.100.2"), 401);
    EXPECT_EQ(StatusFor("198.51.100.1, 198.51.100.2"), 401);
    EXPECT_EQ(StatusFor("198.51.100.3, 198.51.100.2"), 429);
}

TEST_P(ProxiedAddressTest, AnIpv6ClientIsCountedByItsSlash64) {
    EXPECT_EQ(StatusFor("2001:db8:1:2::1"), 401);
    EXPECT_EQ(StatusFor("2001:db8:1:2:aaaa:bbbb:cccc:dddd"), 401);
    EXPECT_EQ(StatusFor("2001:db8:1:2::99"), 429);
    EXPECT_EQ(StatusFor("2001:db8:1:3::1"), 401);
    EXPECT_EQ(http::ClientAddress::LimitKey("::ffff:192.0.2.7"), "192.0.2.7");
}

TEST_P(ProxiedAddressTest, TheAdminApiAnswersOnlyClientsOnThisMachineWithoutTls) {
    auto admin = [&](const std::string& forwardedFor) {
        httplib::Headers headers{{"X-SecretKey", server.Context().adminSecret}};
        if (!forwardedFor.empty()) headers.emplace("X-Forwarded-For", forwardedFor);
        auto reply = Client()->Post("/Admin/AddNews", headers, json{{"Title", "t"}, {"Body", "b"}}.dump(),
                                    "application/json");
        return reply ? reply->status : 0;
    };
    EXPECT_EQ(admin("203.0.113.9"), 403);
    EXPECT_EQ(admin(""), 200);
}

INSTANTIATE_TEST_SUITE_P(Engines, ProxiedAddressTest, testing::Values(Engine::SQLITE), EngineName);

class UntrustedForwardingTest : public ProxiedAddressTest {
protected:
    void Configure(ServerOptions& o) override {
        trusted = "192.0.2.1";  // not the test's address
        ProxiedAddressTest::Configure(o);
    }
};

TEST_P(UntrustedForwardingTest, ForwardedForFromAnyoneElseIsIgnored) {
    EXPECT_EQ(StatusFor("198.51.100.1"), 401);
    EXPECT_EQ(StatusFor("198.51.100.2"), 401);
    EXPECT_EQ(StatusFor("198.51.100.3"), 429);
}

INSTANTIATE_TEST_SUITE_P(Engines, UntrustedForwardingTest, testing::Values(Engine::SQLITE), EngineName);

TEST(WorkerPoolTest, AFullQueueRefusesInsteadOfWaiting) {
    std::mutex gate;
    std::unique_lock closed(gate);
    std::atomic<int> ran{0};
    {
        http::WorkerPool pool(1, 2);
        auto task = [&] {
            std::lock_guard pass(gate);
            ++ran;
        };
        std::promise<void> started;
        ASSERT_TRUE(pool.TrySubmit([&] {
            started.set_value();
            std::lock_guard pass(gate);
            ++ran;
        }));
        started.get_future().wait();  // the one worker is now busy
        EXPECT_TRUE(pool.TrySubmit(task));
        EXPECT_TRUE(pool.TrySubmit(task));
        EXPECT_FALSE(pool.TrySubmit(task));
        closed.unlock();
    }
    EXPECT_EQ(ran, 3);
}

}  // namespace
}  // namespace riffline::server::test
