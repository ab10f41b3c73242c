// Throughput and latency of the title service on loopback, beside its storage floor:
//   submitTrackResult through ExecuteCloudScript  vs  the same transaction run directly on the database
//   GetLeaderboardAroundPlayer on N players       vs  the same rank and window queries run directly
// for SQLite and, when a PostgreSQL address is given (--postgres URL, or RIFFLINE_BENCH_POSTGRES /
// RIFFLINE_TEST_POSTGRES), for PostgreSQL. Every measurement runs for a fixed time; nothing fails.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "Arguments.h"
#include "LoadClient.h"
#include "server/EmbeddedServer.h"
#include "server/api/ServiceContext.h"
#include "server/cloud/Experience.h"
#include "server/core/Clock.h"
#include "server/core/Crypto.h"
#include "server/data/UserDataStore.h"
#include "server/stats/Leaderboard.h"
#include "server/storage/SqliteDatabase.h"

namespace {

using namespace riffline::server;
using namespace riffline::bench;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

struct Settings {
    long players = 1000000;
    double seconds = 2.0;
    int clients = 4;
    std::string postgres;
};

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
            s.ExecuteScript(
                "INSERT INTO players (id, created_at, origination, display_name) WITH RECURSIVE n(i) AS"
                " (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                n +
                ")"
                " SELECT printf('B%015d', i), 0, 'Custom', printf('Bench%d', i) FROM n");
            s.ExecuteScript(
                "INSERT INTO statistics (name, player_id, value, achieved_at) WITH RECURSIVE n(i) AS"
                " (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                n +
                ")"
                " SELECT 'score_test_track_1', printf('B%015d', i), (i * 7919) % 100003, i FROM n");
            s.ExecuteScript(rankCounts);
            s.ExecuteScript("ANALYZE");
        } else {
            s.ExecuteScript(
                "INSERT INTO players (id, created_at, origination, display_name) SELECT 'B' || lpad(i::text, "
                "15, '0'),"
                " 0, 'Custom', 'Bench' || i FROM generate_series(0, " +
                n + ") AS i");
            s.ExecuteScript(
                "INSERT INTO statistics (name, player_id, value, achieved_at) SELECT 'score_test_track_1',"
                " 'B' || lpad(i::text, 15, '0'), (i::bigint * 7919) % 100003, i FROM generate_series(0, " +
                n + ") AS i");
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

    SignedIn players = SignIn("127.0.0.1", port, settings.clients, "bench-");
    const auto label = [&](const std::string& what) { return EngineLabel(engine, what); };
    auto submit = [&](int c, long i) {
        json body = {{"FunctionName", "submitTrackResult"},
                     {"FunctionParameter",
                      {{"trackIdentifier", "test_track_1"},
                       {"score", 1 + (i % 28000)},
                       {"maxStreak", 52},
                       {"perfect", 52},
                       {"good", 0},
                       {"fair", 0},
                       {"missed", 0}}}};
        return Post(*players.http[c], "ExecuteCloudScript", players.tickets[c], body.dump());
    };
    Print(label("ExecuteCloudScript submitTrackResult (HTTP)"),
          Measure(settings.clients, settings.seconds, submit));
    // Floor: the transaction the function runs (read best, write result, statistic and level), no HTTP.
    Print(label("  floor: same transaction on the database"),
          Measure(settings.clients, settings.seconds, [&](int c, long i) {
              const std::string& id = players.ids[c];
              db.Write([&](storage::Session& s) {
                  storage::LockPlayerRow(s, id);
                  userdata::Get(s, id, userdata::Kind::USER, "stats_test_track_1");
                  userdata::Put(s, id, userdata::Kind::USER, "stats_test_track_1",
                                "{\"score\":" + std::to_string(i) + "}", "Public");
                  leaderboard::UpdateBest(s, "score_test_track_1", id, 1 + (i % 50000), NowMs());
                  experience::Grant(s, id, 13);
              });
              return true;
          }));

    std::vector<std::mt19937> random;
    for (int c = 0; c < settings.clients; ++c) random.emplace_back(1234 + c);
    const auto randomPlayer = [&](int c) {
        return BenchPlayerId(static_cast<long>(random[c]() % settings.players));
    };
    auto around = [&](int c, long) {
        json body = {{"StatisticName", "score_test_track_1"},
                     {"MaxResultsCount", 10},
                     {"PlayFabId", randomPlayer(c)},
                     {"ProfileConstraints", {{"ShowDisplayName", true}, {"ShowTags", true}}}};
        return Post(*players.http[c], "GetLeaderboardAroundPlayer", players.tickets[c], body.dump());
    };
    Print(label("GetLeaderboardAroundPlayer, 10 rows (HTTP)"),
          Measure(settings.clients, settings.seconds, around));
    Print(label("  floor: same rank and window queries"),
          Measure(settings.clients, settings.seconds, [&](int c, long) {
              const std::string target = randomPlayer(c);
              db.Read([&](storage::Session& s) {
                  leaderboard::AroundPlayer(s, "score_test_track_1", target, 10);
              });
              return true;
          }));
    Print(label("  floor: rank from bucket counts alone"),
          Measure(settings.clients, settings.seconds, [&](int c, long) {
              const std::string target = randomPlayer(c);
              db.Read([&](storage::Session& s) { leaderboard::Find(s, "score_test_track_1", target); });
              return true;
          }));
    // Reference: the rank counted row by row, as it was before the bucket counts (cost grows with the rank).
    Print(label("  reference: bare COUNT of the rows above"),
          Measure(settings.clients, settings.seconds, [&](int c, long) {
              const auto value = static_cast<std::int64_t>((random[c]() % settings.players) * 7919 % 100003);
              db.Read([&](storage::Session& s) {
                  s.Query("SELECT COUNT(*) FROM statistics WHERE name = $1 AND value > $2",
                          {std::string("score_test_track_1"), value});
              });
              return true;
          }));
    server.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace

int main(int argc, char** argv) {
    // As the server's own main does: the floors and in-process servers run as the service would.
    riffline::server::storage::SqliteDatabase::PrepareProcess();
    Arguments args(
        argc, argv,
        "usage: bench_server [--players 1000000] [--seconds 2] [--clients 4] [--postgres URL]\n"
        "  submitTrackResult and GetLeaderboardAroundPlayer over HTTP, each beside the same work run\n"
        "  directly on the database; SQLite, then PostgreSQL when an address is given (or in\n"
        "  RIFFLINE_BENCH_POSTGRES / RIFFLINE_TEST_POSTGRES): an empty database it may fill.");
    Settings settings;
    settings.players = args.Number("--players", settings.players, 10L, 100000000L);
    settings.seconds = args.Number("--seconds", settings.seconds, 0.2, 60.0);
    settings.clients = args.Number("--clients", settings.clients, 1, 64);
    settings.postgres = args.Text("--postgres", PostgresFromEnvironment());
    args.RejectUnknown();
    std::printf(
        "riffline-server load benchmark: %ld players, %d keep-alive clients, %.1f s per measurement, "
        "loopback\n",
        settings.players, settings.clients, settings.seconds);
    ForEachEngine(settings.postgres, [&](const std::string& engine, const std::string& database) {
        RunEngine(engine, settings, database);
    });
    return 0;
}
