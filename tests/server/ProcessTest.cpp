// The riffline-server executable itself: command line, key files, clean stop on SIGTERM, and no lost
// result when it is killed (SIGKILL) in the middle of a loop of submissions, on both engines.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "ServerTestSupport.h"

namespace riffline::server::test {
namespace {

// A child process running the executable with its stdout on a pipe.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> args) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv;
            static std::string exe = RIFFLINE_SERVER_EXECUTABLE;
            argv.push_back(exe.data());
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        out = fdopen(fds[0], "r");
    }
    ~ServerProcess() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            Wait();
        }
        if (out) fclose(out);
    }
    // Reads lines until one holds `marker`; returns that line ("" at end of output).
    std::string ReadLineWith(const std::string& marker) {
        char line[4096];
        while (fgets(line, sizeof line, out)) {
            if (std::string(line).find(marker) != std::string::npos) return line;
        }
        return "";
    }
    std::string ReadAll() {
        std::string text;
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, n);
        return text;
    }
    int Port() {
        const std::string line = ReadLineWith("serving title");
        const auto colon = line.rfind(':');
        return colon == std::string::npos ? 0 : std::stoi(line.substr(colon + 1));
    }
    void Signal(int signal) { kill(pid, signal); }
    // Exit status, or -signal when killed.
    int Wait() {
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

private:
    pid_t pid = -1;
    FILE* out = nullptr;
};

// Kills the process from its own thread once `count` results have been acknowledged while the loop goes
// on sending, so the kill lands mid-loop on whichever request is then in flight (not after a guessed
// delay, which a slow or a fast machine would get wrong).
class KillWhenAcknowledged {
public:
    KillWhenAcknowledged(ServerProcess& process, int count)
        : count_(count), thread_([this, &process] {
              for (int seen = acknowledged_.load(); seen < count_; seen = acknowledged_.load())
                  acknowledged_.wait(seen);
              process.Signal(SIGKILL);
          }) {}
    ~KillWhenAcknowledged() { Join(); }
    void Acknowledged() {
        acknowledged_.fetch_add(1);
        acknowledged_.notify_one();
    }
    // Returns once the process has been killed (at once if the loop ended before `count`).
    void Join() {
        if (!thread_.joinable()) return;
        acknowledged_.store(count_);
        acknowledged_.notify_one();
        thread_.join();
    }

private:
    const int count_;
    std::atomic<int> acknowledged_{0};
    std::thread thread_;
};

int RunServer(std::vector<std::string> args, std::string* output = nullptr) {
    ServerProcess process(std::move(args));
    std::string text = process.ReadAll();
    if (output) *output = text;
    return process.Wait();
}

class ProcessTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::POSTGRES) {
            if (PostgresTestDatabase::ClusterUrl().empty()) GTEST_SKIP() << "RIFFLINE_TEST_POSTGRES is not set";
            postgres = std::make_unique<PostgresTestDatabase>();
        }
        dataDir = dir.Path() + "/data";
    }
    std::vector<std::string> Common() {
        std::vector<std::string> args = {"--data-dir", dataDir};
        if (postgres) args.insert(args.end(), {"--db", postgres->Url()});
        return args;
    }
    std::vector<std::string> Serve() {
        std::vector<std::string> args = {"serve", "--port", "0", "--quiet", "--threads", "4", "--seed", RIFFLINE_TITLE_DIR};
        auto common = Common();
        args.insert(args.end(), common.begin(), common.end());
        return args;
    }
    static httplib::Result Post(httplib::Client& client, const std::string& op, const json& body, const std::string& ticket = {}) {
        httplib::Headers headers;
        if (!ticket.empty()) headers.emplace("X-Authorization", ticket);
        return client.Post(("/Client/" + op).c_str(), headers, body.dump(), "application/json");
    }
    static Player SignIn(httplib::Client& client) {
        auto r = Post(client, "LoginWithCustomID", {{"CustomId", "durable"}, {"CreateAccount", true}});
        if (!r || r->status != 200) throw std::runtime_error("sign-in failed");
        json data = json::parse(r->body)["data"];
        return {data["PlayFabId"], data["SessionTicket"]};
    }

    TempDir dir;
    std::unique_ptr<PostgresTestDatabase> postgres;
    std::string dataDir;
};

TEST_P(ProcessTest, KilledMidLoopLosesNoAcknowledgedResult) {
    int lastAcknowledged = 0;
    {
        ServerProcess process(Serve());
        const int port = process.Port();
        ASSERT_GT(port, 0);
        httplib::Client client("127.0.0.1", port);
        client.set_tcp_nodelay(true);
        Player player = SignIn(client);
        KillWhenAcknowledged killer(process, 40);
        for (int i = 1; i <= 4000; ++i) {
            const int score = i * 10;
            auto r = Post(client, "ExecuteCloudScript",
                          {{"FunctionName", "submitTrackResult"},
                           {"FunctionParameter",
                            {{"trackIdentifier", "test_track_1"}, {"score", score}, {"maxStreak", 64}, {"perfect", 64},
                             {"good", 0}, {"fair", 0}, {"missed", 0}}}},
                          player.ticket);
            if (!r || r->status != 200) break;
            json result = json::parse(r->body)["data"]["FunctionResult"];
            ASSERT_EQ(result["isNewHighestScore"], true);
            lastAcknowledged = score;
            killer.Acknowledged();
        }
        ASSERT_LT(lastAcknowledged, 40000) << "the loop ended before the kill";
        killer.Join();
        EXPECT_EQ(process.Wait(), -SIGKILL);
    }
    ASSERT_GE(lastAcknowledged, 200);

    ServerProcess restarted(Serve());
    const int port = restarted.Port();
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    Player player = SignIn(client);
    auto data = Post(client, "GetUserData", {{"Keys", {"stats_test_track_1"}}}, player.ticket);
    ASSERT_TRUE(data);
    json stats = json::parse(json::parse(data->body)["data"]["Data"]["stats_test_track_1"]["Value"].get<std::string>());
    // The result in flight at the kill may or may not have been kept; every acknowledged one was.
    EXPECT_GE(stats["score"].get<int>(), lastAcknowledged);
    EXPECT_LE(stats["score"].get<int>(), lastAcknowledged + 10);
    auto board = Post(client, "GetLeaderboardAroundPlayer", {{"StatisticName", "score_test_track_1"}, {"MaxResultsCount", 1}},
                      player.ticket);
    ASSERT_TRUE(board);
    EXPECT_EQ(json::parse(board->body)["data"]["Leaderboard"][0]["StatValue"], stats["score"]);
    // Experience and the result were written in one transaction: exactly one grant of 202 (64 perfect
    // hits) per kept result.
    auto level = Post(client, "GetUserReadOnlyData", json::object(), player.ticket);
    json record = json::parse(json::parse(level->body)["data"]["Data"]["level"]["Value"].get<std::string>());
    EXPECT_EQ(record["currentExp"].get<int>(), stats["score"].get<int>() / 10 * 202);
}

TEST_P(ProcessTest, KilledMidPurchaseLoopGrantsNothingTwiceAndLosesNothingAcknowledged) {
    const std::string title = WriteTitleWithPaidTracks(dir.Path() + "/title", 3000, 1);
    auto serve = [&] {
        auto args = Serve();
        args[std::find(args.begin(), args.end(), "--seed") - args.begin() + 1] = title;
        return args;
    };
    std::vector<std::string> acknowledged;
    std::string playerId;
    {
        ServerProcess process(serve());
        const int port = process.Port();
        ASSERT_GT(port, 0);
        httplib::Client client("127.0.0.1", port);
        client.set_tcp_nodelay(true);
        Player player = SignIn(client);
        playerId = player.id;
        auto grant = Common();
        grant.insert(grant.begin(), "admin");
        grant.insert(grant.end(), {"grant", player.id, "GM", "5000"});
        ASSERT_EQ(RunServer(grant), 0);
        KillWhenAcknowledged killer(process, 40);
        for (int i = 0; i < 3000; ++i) {
            char item[32];
            std::snprintf(item, sizeof item, "unlock_t%04d", i);
            auto r = Post(client, "PurchaseItem", {{"ItemId", item}, {"Price", 1}, {"VirtualCurrency", "GM"}, {"StoreId", "track_store"}},
                          player.ticket);
            if (!r) break;
            ASSERT_EQ(r->status, 200) << r->body;
            acknowledged.push_back(item);
            killer.Acknowledged();
        }
        ASSERT_LT(acknowledged.size(), 3000u) << "the loop ended before the kill";
        killer.Join();
        EXPECT_EQ(process.Wait(), -SIGKILL);
    }
    ASSERT_GE(acknowledged.size(), 20u);

    ServerProcess restarted(serve());
    const int port = restarted.Port();
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    Player player = SignIn(client);
    ASSERT_EQ(player.id, playerId);
    json inventory = json::parse(Post(client, "GetUserInventory", json::object(), player.ticket)->body)["data"];
    std::vector<std::string> owned;
    for (const json& item : inventory["Inventory"]) owned.push_back(item["ItemId"]);
    // Every acknowledged purchase is there once; the one in flight at the kill may be too.
    ASSERT_GE(owned.size(), acknowledged.size());
    ASSERT_LE(owned.size(), acknowledged.size() + 1);
    std::sort(owned.begin(), owned.end());
    std::sort(acknowledged.begin(), acknowledged.end());
    EXPECT_TRUE(std::includes(owned.begin(), owned.end(), acknowledged.begin(), acknowledged.end()));
    // Paid for exactly what is owned.
    EXPECT_EQ(inventory["VirtualCurrency"]["GM"].get<std::int64_t>(), 5100 - static_cast<std::int64_t>(owned.size()));
}

TEST_P(ProcessTest, SigtermStopsCleanly) {
    ServerProcess process(Serve());
    ASSERT_GT(process.Port(), 0);
    process.Signal(SIGTERM);
    EXPECT_NE(process.ReadLineWith("stopped"), "");
    EXPECT_EQ(process.Wait(), 0);
}

RIFFLINE_ENGINES(ProcessTest);

class CommandLineTest : public testing::Test {
protected:
    TempDir dir;
};

TEST_F(CommandLineTest, HelpSeedAndAdminCommands) {
    std::string out;
    EXPECT_EQ(RunServer({"--help"}, &out), 0);
    EXPECT_NE(out.find("serve"), std::string::npos);
    EXPECT_NE(out.find("seed --title DIR"), std::string::npos);
    EXPECT_NE(RunServer({"frobnicate"}), 0);

    const std::string data = dir.Path() + "/data";
    EXPECT_EQ(RunServer({"seed", "--title", RIFFLINE_TITLE_DIR, "--data-dir", data}, &out), 0);
    EXPECT_NE(out.find("3 tracks"), std::string::npos) << out;
    EXPECT_EQ(RunServer({"admin", "--data-dir", data, "title-data", "get", "track_test_track_1"}, &out), 0);
    EXPECT_NE(out.find("\"gradeSS\":15960"), std::string::npos) << out;
    EXPECT_EQ(RunServer({"admin", "--data-dir", data, "title-data", "set", "MOTD", "Rock on"}), 0);
    EXPECT_EQ(RunServer({"admin", "--data-dir", data, "title-data", "get", "MOTD"}, &out), 0);
    EXPECT_EQ(out, "Rock on\n");
    EXPECT_EQ(RunServer({"admin", "--data-dir", data, "news", "add", "Title", "Body"}), 0);
    EXPECT_EQ(RunServer({"admin", "--data-dir", data, "content", "upload", "packs/news.json", std::string(RIFFLINE_TITLE_DIR) + "/news.json"}, &out), 0);
    EXPECT_NE(out.find("sha256"), std::string::npos);
    EXPECT_NE(RunServer({"admin", "--data-dir", data, "tag", "add", "NOSUCHPLAYER", "cheater"}), 0);
    EXPECT_NE(RunServer({"seed", "--title", dir.Path() + "/missing", "--data-dir", data}), 0);

    // Both secrets exist and only their owner can read them.
    for (const char* name : {"admin-secret.key", "content-signing.key"}) {
        struct stat info {};
        ASSERT_EQ(stat((data + "/" + name).c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
    EXPECT_EQ(RunServer({"track-entry", "--notes", "64"}, &out), 0);
    EXPECT_EQ(json::parse(out)["maxScore"], 16800);
}

}  // namespace
}  // namespace riffline::server::test
