// Throughput and latency of the title service on loopback, beside its storage floor:
//   submitTrackResult through ExecuteCloudScript  vs  the same transaction run directly on the database
//   GetLeaderboardAroundPlayer on N players       vs  the same rank and window queries run directly
// for SQLite and, when a PostgreSQL address is given (--postgres URL, or RIFFLINE_BENCH_POSTGRES /
// RIFFLINE_TEST_POSTGRES), for PostgreSQL. Every measurement runs for a fixed time; nothing fails.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/EmbeddedServer.h"
#include "server/api/ServiceContext.h"
#include "server/cloud/Experience.h"
#include "server/core/Clock.h"
#include "server/core/Crypto.h"
#include "server/data/UserDataStore.h"
#include "server/stats/Leaderboard.h"

namespace {

using namespace riffline::server;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

struct Settings {
    long players = 1000000;
    double seconds = 2.0;
    int clients = 4;
    std::string postgres;
};

struct Measurement {
    long requests = 0;
    double seconds = 0;
    std::vector<double> latenciesMs;
};

// Runs `call(client index, iteration)` on `clients` threads for `seconds`; each call is timed.
Measurement Measure(int clients, double seconds, const std::function<bool(int, long)>& call) {
    std::vector<std::vector<double>> latencies(clients);
    std::atomic<long> total{0};
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    const auto started = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            for (long i = 0; Clock::now() < end; ++i) {
                const auto t0 = Clock::now();
                if (!call(c, i)) break;
                latencies[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                ++total;
            }
        });
    }
    for (auto& t : threads) t.join();
    Measurement m;
    m.requests = total;
    m.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    for (auto& l : latencies) m.latenciesMs.insert(m.latenciesMs.end(), l.begin(), l.end());
    std::sort(m.latenciesMs.begin(), m.latenciesMs.end());
    return m;
}

void Print(const std::string& engine, const std::string& what, const Measurement& m) {
    auto pct = [&](double p) {
        if (m.latenciesMs.empty()) return 0.0;
        return m.latenciesMs[std::min(m.latenciesMs.size() - 1, static_cast<std::size_t>(p * m.latenciesMs.size()))];
    };
    std::printf("%-10s %-46s %10.0f req/s   p50 %8.3f ms   p99 %8.3f ms   (%ld in %.1f s)\n", engine.c_str(), what.c_str(),
                m.seconds > 0 ? m.requests / m.seconds : 0.0, pct(0.50), pct(0.99), m.requests, m.seconds);
    std::fflush(stdout);
}

// Fills players and the statistic "score_test_track_1" with `count` rows in one statement each, and the
// statistic's rank counts as the server keeps them.
void Fill(storage::Database& db, long count) {
    const std::string rankCounts =
        "INSERT INTO statistic_rank_counts (name, level, bucket, count)"
        " SELECT name, 0, value >> 4, COUNT(*) FROM statistics GROUP BY name, value >> 4"
        " UNION ALL SELECT name, 1, value >> 10, COUNT(*) FROM statistics GROUP BY name, value >> 10";
    const std::string n = std::to_string(count - 1);
    db.Write([&](storage::Session& s) {
        if (s.GetDialect() == storage::Dialect::SQLITE) {
            s.ExecuteScript("INSERT INTO players (id, created_at, origination, display_name) WITH RECURSIVE n(i) AS"
                            " (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + n + ")"
                            " SELECT printf('B%015d', i), 0, 'Custom', printf('Bench%d', i) FROM n");
            s.ExecuteScript("INSERT INTO statistics (name, player_id, value, achieved_at) WITH RECURSIVE n(i) AS"
                            " (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + n + ")"
                            " SELECT 'score_test_track_1', printf('B%015d', i), (i * 7919) % 100003, i FROM n");
            s.ExecuteScript(rankCounts);
            s.ExecuteScript("ANALYZE");
        } else {
            s.ExecuteScript("INSERT INTO players (id, created_at, origination, display_name) SELECT 'B' || lpad(i::text, 15, '0'),"
                            " 0, 'Custom', 'Bench' || i FROM generate_series(0, " + n + ") AS i");
            s.ExecuteScript("INSERT INTO statistics (name, player_id, value, achieved_at) SELECT 'score_test_track_1',"
                            " 'B' || lpad(i::text, 15, '0'), (i::bigint * 7919) % 100003, i FROM generate_series(0, " + n + ") AS i");
            s.ExecuteScript(rankCounts);
            s.ExecuteScript("ANALYZE");
        }
    });
}

std::string BenchPlayerId(long i) {
    char id[32];
    std::snprintf(id, sizeof id, "B%015ld", i);
    return id;
}

void RunEngine(const std::string& engine, const Settings& settings, const std::string& database) {
    const auto dir = std::filesystem::temp_directory_path() / ("riffline-bench-" + RandomHex(6));
    ServerOptions options;
    options.dataDir = dir.string();
    options.database = database;
    options.seedTitleDir = RIFFLINE_TITLE_DIR;
    options.threads = std::max(4, settings.clients * 2);
    options.playerRequestsPerMinute = 0;
    options.addressRequestsPerMinute = 0;
    options.resultIntervalFactor = 0;  // every client submits the same track as fast as it can
    EmbeddedServer server;
    const int port = server.Start(options);
    storage::Database& db = *server.Context().db;
    const auto fillStart = Clock::now();
    Fill(db, settings.players);
    std::printf("%-10s filled %ld players in %.1f s\n", engine.c_str(), settings.players,
                std::chrono::duration<double>(Clock::now() - fillStart).count());

    std::vector<std::unique_ptr<httplib::Client>> clients;
    std::vector<std::string> tickets, ids;
    for (int c = 0; c < settings.clients; ++c) {
        clients.push_back(std::make_unique<httplib::Client>("127.0.0.1", port));
        clients.back()->set_tcp_nodelay(true);
        auto r = clients.back()->Post("/Client/LoginWithCustomID",
                                      json{{"CustomId", "bench-" + std::to_string(c)}, {"CreateAccount", true}}.dump(),
                                      "application/json");
        json data = json::parse(r->body)["data"];
        tickets.push_back(data["SessionTicket"]);
        ids.push_back(data["PlayFabId"]);
    }
    auto submit = [&](int c, long i) {
        json body = {{"FunctionName", "submitTrackResult"},
                     {"FunctionParameter",
                      {{"trackIdentifier", "test_track_1"}, {"score", 1 + (i % 28000)}, {"maxStreak", 52}, {"perfect", 52},
                       {"good", 0}, {"fair", 0}, {"missed", 0}}}};
        auto r = clients[c]->Post("/Client/ExecuteCloudScript", {{"X-Authorization", tickets[c]}}, body.dump(), "application/json");
        return r && r->status == 200;
    };
    Print(engine, "ExecuteCloudScript submitTrackResult (HTTP)", Measure(settings.clients, settings.seconds, submit));
    // Floor: the transaction the function runs (read best, write result, statistic and level), no HTTP.
    Print(engine, "  floor: same transaction on the database", Measure(settings.clients, settings.seconds, [&](int c, long i) {
              db.Write([&](storage::Session& s) {
                  storage::LockPlayerRow(s, ids[c]);
                  userdata::Get(s, ids[c], userdata::Kind::USER, "stats_test_track_1");
                  userdata::Put(s, ids[c], userdata::Kind::USER, "stats_test_track_1", "{\"score\":" + std::to_string(i) + "}", "Public");
                  leaderboard::UpdateBest(s, "score_test_track_1", ids[c], 1 + (i % 50000), NowMs());
                  experience::Grant(s, ids[c], 13);
              });
              return true;
          }));

    std::vector<std::mt19937> random;
    for (int c = 0; c < settings.clients; ++c) random.emplace_back(1234 + c);
    auto around = [&](int c, long) {
        const std::string target = BenchPlayerId(static_cast<long>(random[c]() % settings.players));
        json body = {{"StatisticName", "score_test_track_1"}, {"MaxResultsCount", 10}, {"PlayFabId", target},
                     {"ProfileConstraints", {{"ShowDisplayName", true}, {"ShowTags", true}}}};
        auto r = clients[c]->Post("/Client/GetLeaderboardAroundPlayer", {{"X-Authorization", tickets[c]}}, body.dump(),
                                  "application/json");
        return r && r->status == 200;
    };
    Print(engine, "GetLeaderboardAroundPlayer, 10 rows (HTTP)", Measure(settings.clients, settings.seconds, around));
    Print(engine, "  floor: same rank and window queries", Measure(settings.clients, settings.seconds, [&](int c, long) {
              const std::string target = BenchPlayerId(static_cast<long>(random[c]() % settings.players));
              db.Read([&](storage::Session& s) { leaderboard::AroundPlayer(s, "score_test_track_1", target, 10); });
              return true;
          }));
    Print(engine, "  floor: rank from bucket counts alone", Measure(settings.clients, settings.seconds, [&](int c, long) {
              const std::string target = BenchPlayerId(static_cast<long>(random[c]() % settings.players));
              db.Read([&](storage::Session& s) { leaderboard::Find(s, "score_test_track_1", target); });
              return true;
          }));
    // Reference: the rank counted row by row, as it was before the bucket counts (cost grows with the rank).
    Print(engine, "  reference: bare COUNT of the rows above", Measure(settings.clients, settings.seconds, [&](int c, long) {
              const std::int64_t value = static_cast<std::int64_t>((random[c]() % settings.players) * 7919 % 100003);
              db.Read([&](storage::Session& s) {
                  s.Query("SELECT COUNT(*) FROM statistics WHERE name = $1 AND value > $2", {std::string("score_test_track_1"), value});
              });
              return true;
          }));
    server.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (const char* url = std::getenv("RIFFLINE_BENCH_POSTGRES")) settings.postgres = url;
    else if (const char* test = std::getenv("RIFFLINE_TEST_POSTGRES")) settings.postgres = test;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--players") settings.players = std::max(10L, std::atol(value.c_str()));
        else if (name == "--seconds") settings.seconds = std::clamp(std::atof(value.c_str()), 0.2, 60.0);
        else if (name == "--clients") settings.clients = std::clamp(std::atoi(value.c_str()), 1, 64);
        else if (name == "--postgres") settings.postgres = value;
    }
    std::printf("riffline-server load benchmark: %ld players, %d client threads, %.1f s per measurement, loopback\n",
                settings.players, settings.clients, settings.seconds);
    try {
        RunEngine("SQLite", settings, "");
    } catch (const std::exception& e) {
        std::printf("SQLite     not measured: %s\n", e.what());
    }
    if (settings.postgres.empty()) {
        std::printf("PostgreSQL not measured: give --postgres URL (an empty database it may fill)\n");
        return 0;
    }
    try {
        RunEngine("PostgreSQL", settings, settings.postgres);
    } catch (const std::exception& e) {
        std::printf("PostgreSQL not measured: %s\n", e.what());
    }
    return 0;
}
