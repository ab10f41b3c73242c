// Two service instances on one PostgreSQL database behind HAProxy, started by bench/server/serve-pair:
// one player's purchases arriving through the balancer and at both instances at once spend nothing twice.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <stdexcept>
#include <thread>

#include "ServerTestSupport.h"

namespace riffline::server::test {
namespace {

// A port the system has just handed out (HAProxy needs a fixed one).
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("no free port on the loopback address");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

class ScaleOutTest : public testing::Test {
protected:
    void SetUp() override {
        if (PostgresTestDatabase::ClusterUrl().empty()) GTEST_SKIP() << "RIFFLINE_TEST_POSTGRES is not set";
        if (std::system("command -v haproxy >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "haproxy is not installed";
        postgres = std::make_unique<PostgresTestDatabase>();
        dataDir = dir.Path() + "/data";
        const std::string title = WriteTitleWithPaidTracks(dir.Path() + "/title", 30, 2);
        balancerPort = FreePort();
        std::vector<std::string> args = {"bash",       RIFFLINE_SERVE_PAIR_SCRIPT,
                                         "--db",       postgres->Url(),
                                         "--data-dir", dataDir,
                                         "--port",     std::to_string(balancerPort),
                                         "--server",   RIFFLINE_SERVER_EXECUTABLE,
                                         "--",         "--seed",
                                         title,        "--threads",
                                         "4"};
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp("bash", argv.data());
            _exit(127);
        }
        close(fds[1]);
        out = fdopen(fds[0], "r");
        char line[512];
        ASSERT_TRUE(fgets(line, sizeof line, out)) << "serve-pair ended without starting";
        ASSERT_EQ(std::sscanf(line, "pair: http://127.0.0.1:%*d instances %d %d", &instancePorts[0],
                              &instancePorts[1]),
                  2)
            << line;
        std::ifstream(dataDir + "/admin-secret.key") >> adminKey;
    }
    void TearDown() override {
        if (pid > 0) {
            kill(-pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (out) fclose(out);
    }
    static Reply Post(int port, const std::string& path, const json& body, const httplib::Headers& headers) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(30, 0);
        auto result = client.Post(path.c_str(), headers, body.dump(), "application/json");
        if (!result) return {};
        return {result->status, json::parse(result->body, nullptr, false), result->headers};
    }
    json Inventory(const std::string& ticket) {
        return Post(balancerPort, "/Client/GetUserInventory", json::object(), {{"X-Authorization", ticket}})
            .body["data"];
    }

    TempDir dir;
    std::unique_ptr<PostgresTestDatabase> postgres;
    std::string dataDir, adminKey;
    int balancerPort = 0;
    int instancePorts[2] = {0, 0};
    pid_t pid = -1;
    FILE* out = nullptr;
};

TEST_F(ScaleOutTest, OnePlayersPurchasesThroughBothInstancesNeverSpendTwice) {
    const json login = Post(balancerPort, "/Client/LoginWithCustomID",
                            {{"CustomId", "two-fronts"}, {"CreateAccount", true}}, {})
                           .body["data"];
    const std::string ticket = login["SessionTicket"], id = login["PlayFabId"];
    // Exactly 40 gems: 20 of the 30 tracks at 2 gems.
    const int start = Inventory(ticket)["VirtualCurrency"]["GM"];
    ASSERT_EQ(Post(instancePorts[0], "/Admin/AddUserVirtualCurrency",
                   {{"PlayFabId", id}, {"VirtualCurrency", "GM"}, {"Amount", 40 - start}},
                   {{"X-SecretKey", adminKey}})
                  .httpStatus,
              200);
    // Every track twice, at once: through the balancer and straight at each instance.
    const int ports[] = {balancerPort, instancePorts[0], instancePorts[1]};
    std::atomic<int> bought{0}, refused{0}, unexpected{0};
    std::vector<std::thread> buyers;
    for (int i = 0; i < 60; ++i) {
        buyers.emplace_back([&, i] {
            char item[32];
            std::snprintf(item, sizeof item, "unlock_t%04d", i % 30);
            Reply r =
                Post(ports[i % 3], "/Client/PurchaseItem",
                     {{"ItemId", item}, {"Price", 2}, {"VirtualCurrency", "GM"}, {"StoreId", "track_store"}},
                     {{"X-Authorization", ticket}});
            const std::string error = r.body.is_object() ? r.body.value("error", "") : "";
            if (r.httpStatus == 200)
                ++bought;
            else if (error == "InsufficientFunds" || error == "InvalidRequest")
                ++refused;
            else
                ++unexpected;
        });
    }
    for (auto& buyer : buyers) buyer.join();
    EXPECT_EQ(bought.load(), 20);
    EXPECT_EQ(refused.load(), 40);
    EXPECT_EQ(unexpected.load(), 0);
    const json inventory = Inventory(ticket);
    EXPECT_EQ(inventory["VirtualCurrency"]["GM"], 0);
    std::set<std::string> owned;
    for (const json& item : inventory["Inventory"]) owned.insert(item["ItemId"].get<std::string>());
    EXPECT_EQ(owned.size(), 20u);
    EXPECT_EQ(inventory["Inventory"].size(), 20u);
}

}  // namespace
}  // namespace riffline::server::test
