// Shared fixtures of the server tests: temporary folders, a fresh PostgreSQL database per fixture, and a
// real server on 127.0.0.1 with a client speaking the protocol.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/EmbeddedServer.h"
#include "server/ServerOptions.h"

namespace riffline::server::test {

using nlohmann::json;

enum class Engine { SQLITE, POSTGRES };
std::string EngineName(const testing::TestParamInfo<Engine>& info);

// A folder under the system's temporary folder, removed with its contents at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return path; }

private:
    std::string path;
};

// A database of its own on the test cluster, dropped at the end.
class PostgresTestDatabase {
public:
    // Empty when RIFFLINE_TEST_POSTGRES is unset.
    static std::string ClusterUrl();
    PostgresTestDatabase();
    ~PostgresTestDatabase();
    const std::string& Url() const { return url; }

private:
    std::string name;
    std::string url;
};

// A copy of the demo title in `directory` whose power metal world has `count` paid tracks t0000, t0001,
// ... priced `price` gems each (list price price + 10); the other paid worlds have none.
std::string WriteTitleWithPaidTracks(const std::string& directory, int count, int price);

// A bare TCP connection to the server, for requests no well-behaved client would send. Reads wait at
// most `deadline` (generous: it only turns a hang into a failure).
class RawConnection {
public:
    explicit RawConnection(int port, const std::string& sourceAddress = {});
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool IsOpen() const { return fd >= 0; }
    // Sends everything; false when the peer stopped taking it.
    bool Send(const std::string& bytes);
    // Reads until the peer closes the connection (or the deadline passes); returns what arrived.
    std::string ReadUntilClosed(int deadlineSeconds = 30);
    // True when the peer closes the connection without sending anything.
    bool ClosedWithoutAnswer(int deadlineSeconds = 30);

private:
    int fd = -1;
};

struct Reply {
    int httpStatus = 0;
    json body;
    httplib::Headers headers;
};

struct Player {
    std::string id;
    std::string ticket;
};

// Starts a server with the demo title on the fixture's engine; skips PostgreSQL cases without a cluster.
class ServerTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    void TearDown() override;
    // Override to change options before the server starts.
    virtual void Configure(ServerOptions&) {}

    Reply Call(const std::string& operation, const json& body, const std::string& ticket = {},
               const httplib::Headers& extra = {});
    // Calls and expects success; returns "data".
    json Ok(const std::string& operation, const json& body, const std::string& ticket);
    // Calls and expects the named error; returns the envelope.
    json Fails(const std::string& operation, const json& body, const std::string& ticket,
               const std::string& error);
    Player Login(const std::string& customId);
    // The player's balance of a currency and the item ids of its inventory, read through GetUserInventory.
    std::int64_t Balance(const Player& player, const std::string& currency);
    std::vector<std::string> ItemIds(const Player& player);
    // Posts a form to the local identity provider and returns the parsed answer.
    json Identity(const std::string& path, const httplib::Params& params);
    // Runs a cloud function; returns the whole ExecuteCloudScript result.
    json Cloud(const Player& player, const std::string& function, const json& args);
    std::unique_ptr<httplib::Client> Client();

    std::unique_ptr<TempDir> dir;
    std::unique_ptr<PostgresTestDatabase> postgres;
    ServerOptions options;
    EmbeddedServer server;
    int port = 0;
};

#define RIFFLINE_ENGINES(Suite)                                                                            \
    INSTANTIATE_TEST_SUITE_P(                                                                              \
        Engines, Suite,                                                                                    \
        testing::Values(riffline::server::test::Engine::SQLITE, riffline::server::test::Engine::POSTGRES), \
        riffline::server::test::EngineName)

}  // namespace riffline::server::test
