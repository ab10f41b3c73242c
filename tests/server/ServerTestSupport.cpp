#include "ServerTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pqxx/pqxx>

#include "server/core/Crypto.h"

namespace riffline::server::test {

namespace fs = std::filesystem;

std::string EngineName(const testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::SQLITE ? "SQLite" : "PostgreSQL";
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "riffline-server-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

std::string PostgresTestDatabase::ClusterUrl() {
    const char* url = std::getenv("RIFFLINE_TEST_POSTGRES");
    return url ? url : "";
}

PostgresTestDatabase::PostgresTestDatabase() {
    const std::string cluster = ClusterUrl();
    name = "riffline_test_" + RandomHex(8);
    pqxx::connection admin(cluster);
    pqxx::nontransaction work(admin);
    work.exec("CREATE DATABASE " + name);  // name is ours: fixed prefix and hex digits
    url = cluster.substr(0, cluster.rfind('/') + 1) + name;
}

PostgresTestDatabase::~PostgresTestDatabase() {
    try {
        pqxx::connection admin(ClusterUrl());
        pqxx::nontransaction work(admin);
        work.exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    } catch (...) {
    }
}

void ServerTest::SetUp() {
    if (GetParam() == Engine::POSTGRES && PostgresTestDatabase::ClusterUrl().empty()) {
        GTEST_SKIP() << "RIFFLINE_TEST_POSTGRES is not set (scripts/test starts a PostgreSQL cluster)";
    }
    dir = std::make_unique<TempDir>();
    options.dataDir = dir->Path() + "/data";
    options.seedTitleDir = RIFFLINE_TITLE_DIR;
    options.threads = 4;
    options.playerRequestsPerMinute = 0;
    options.addressRequestsPerMinute = 0;
    if (GetParam() == Engine::POSTGRES) {
        postgres = std::make_unique<PostgresTestDatabase>();
        options.database = postgres->Url();
    }
    Configure(options);
    if (IsSkipped()) return;
    port = server.Start(options);
}

void ServerTest::TearDown() {
    server.Stop();
    postgres.reset();
    dir.reset();
}

RawConnection::RawConnection(int port, const std::string& sourceAddress) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return;
    if (!sourceAddress.empty()) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        ::inet_pton(AF_INET, sourceAddress.c_str(), &source.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
            ::close(fd);
            fd = -1;
            return;
        }
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        ::close(fd);
        fd = -1;
    }
}

RawConnection::~RawConnection() {
    if (fd >= 0) ::close(fd);
}

bool RawConnection::Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (fd >= 0 && sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return fd >= 0;
}

std::string RawConnection::ReadUntilClosed(int deadlineSeconds) {
    std::string received;
    char buffer[16384];
    pollfd waiting{fd, POLLIN, 0};
    while (fd >= 0 && ::poll(&waiting, 1, deadlineSeconds * 1000) > 0) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    return received;
}

bool RawConnection::ClosedWithoutAnswer(int deadlineSeconds) {
    pollfd waiting{fd, POLLIN, 0};
    if (fd < 0 || ::poll(&waiting, 1, deadlineSeconds * 1000) <= 0) return false;
    char byte = 0;
    return ::recv(fd, &byte, 1, 0) <= 0;
}

std::unique_ptr<httplib::Client> ServerTest::Client() {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_tcp_nodelay(true);
    client->set_read_timeout(30, 0);
    return client;
}

Reply ServerTest::Call(const std::string& operation, const json& body, const std::string& ticket,
                       const httplib::Headers& extra) {
    auto client = Client();
    httplib::Headers headers = extra;
    if (!ticket.empty()) headers.emplace("X-Authorization", ticket);
    auto result = client->Post(("/Client/" + operation).c_str(), headers, body.dump(), "application/json");
    if (!result) throw std::runtime_error("no answer from the server");
    Reply reply{result->status, json::parse(result->body, nullptr, false), result->headers};
    return reply;
}

json ServerTest::Ok(const std::string& operation, const json& body, const std::string& ticket) {
    Reply reply = Call(operation, body, ticket);
    EXPECT_EQ(reply.httpStatus, 200) << operation << ": " << reply.body.dump();
    EXPECT_EQ(reply.body.value("code", 0), 200);
    EXPECT_EQ(reply.body.value("status", ""), "OK");
    return reply.body.value("data", json::object());
}

json ServerTest::Fails(const std::string& operation, const json& body, const std::string& ticket,
                       const std::string& error) {
    Reply reply = Call(operation, body, ticket);
    EXPECT_EQ(reply.body.value("error", ""), error) << operation << ": " << reply.body.dump();
    EXPECT_EQ(reply.body.value("code", 0), reply.httpStatus);
    EXPECT_NE(reply.httpStatus, 200);
    return reply.body;
}

Player ServerTest::Login(const std::string& customId) {
    json data = Ok("LoginWithCustomID", {{"CustomId", customId}, {"CreateAccount", true}}, "");
    return {data.value("PlayFabId", ""), data.value("SessionTicket", "")};
}

std::int64_t ServerTest::Balance(const Player& player, const std::string& currency) {
    return Ok("GetUserInventory", json::object(), player.ticket)["VirtualCurrency"].value(currency,
                                                                                          std::int64_t{-1});
}

std::vector<std::string> ServerTest::ItemIds(const Player& player) {
    std::vector<std::string> ids;
    const json inventory = Ok("GetUserInventory", json::object(), player.ticket);
    for (const json& item : inventory["Inventory"]) ids.push_back(item["ItemId"]);
    return ids;
}

json ServerTest::Identity(const std::string& path, const httplib::Params& params) {
    auto result = Client()->Post(("/dev/identity/" + path).c_str(), params);
    if (!result) throw std::runtime_error("no answer from the identity provider");
    return json::parse(result->body, nullptr, false);
}

std::string WriteTitleWithPaidTracks(const std::string& directory, int count, int price) {
    fs::create_directories(directory);
    for (const auto& file : fs::directory_iterator(RIFFLINE_TITLE_DIR)) {
        if (file.is_regular_file())
            fs::copy_file(file.path(), fs::path(directory) / file.path().filename(),
                          fs::copy_options::overwrite_existing);
    }
    json tracks = json::array();
    for (int i = 0; i < count; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "t%04d", i);
        tracks.push_back(id);
    }
    json lists = {{"powerMetalList", tracks}};
    std::ofstream(fs::path(directory) / "paid-tracks.json") << lists.dump();
    json worlds = {{"worlds", json::array({{{"worldId", "power_metal"},
                                            {"trackList", "powerMetalList"},
                                            {"trackPrice", price},
                                            {"trackListPrice", price + 10},
                                            {"bundlePrice", price * 2},
                                            {"bundleListPrice", price * 3}}})}};
    std::ofstream(fs::path(directory) / "worlds.json") << worlds.dump();
    return directory;
}

json ServerTest::Cloud(const Player& player, const std::string& function, const json& args) {
    json body = {{"FunctionName", function}, {"GeneratePlayStreamEvent", true}};
    if (!args.is_null()) body["FunctionParameter"] = args;
    return Ok("ExecuteCloudScript", body, player.ticket);
}

}  // namespace riffline::server::test
