// Leaderboard reads on a large statistic, each beside its storage floor (the same statements run directly
// on the database), for SQLite and, given an address (--postgres URL, or RIFFLINE_BENCH_POSTGRES /
// RIFFLINE_TEST_POSTGRES: an empty database it may fill), PostgreSQL:
//   GetLeaderboard, top 100           the game's list, with the profile fields the game asks for
//   GetLeaderboard, 100 from the middle   a deep page (StartPosition = half the players)
//   GetLeaderboardAroundPlayer, 1 row  the game's own row, for a random player
// and, as a reference, a page read the way it used to be: OFFSET, then one profile statement per row;
// then the public leaderboard page (GET /leaderboards/{track}) under 64 concurrent readers, beside the
// cached page built in process and the board's one read per cache interval, and its name search for a
// random player anywhere on the board, beside its one statement.
// Every measurement runs for a fixed time; nothing fails.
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
#include "server/auth/PlayerProfiles.h"
#include "server/core/Crypto.h"
#include "server/stats/Leaderboard.h"
#include "server/stats/LeaderboardPages.h"
#include "server/storage/SqliteDatabase.h"

namespace {

using namespace riffline::server;
using namespace riffline::bench;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

struct Settings {
    long players = 1000000;
    double seconds = 2.0;
    int clients = 8;
    int readers = 64;  // concurrent readers of the public page
    std::string postgres;
};

// Players with display names and the statistic "score_bench" with `count` values, and its rank counts
// as the service keeps them, each in one statement.
void Fill(storage::Database& db, long count) {
    const std::string n = std::to_string(count - 1);
    const std::string rankCounts =
        "INSERT INTO statistic_rank_counts (name, level, bucket, count)"
        " SELECT name, 0, value >> 4, COUNT(*) FROM statistics GROUP BY name, value >> 4"
        " UNION ALL SELECT name, 1, value >> 10, COUNT(*) FROM statistics GROUP BY name, value >> 10";
    db.Write([&](storage::Session& s) {
        if (s.GetDialect() == storage::Dialect::SQLITE) {
            const std::string numbers =
                " WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + n + ")";
            s.ExecuteScript(
                "INSERT INTO players (id, created_at, origination, display_name, display_name_key)" +
                numbers +
                " SELECT printf('L%015d', i), 0, 'Custom', printf('Board%d', i), printf('board%d', i) FROM "
                "n");
            s.ExecuteScript("INSERT INTO statistics (name, player_id, value, achieved_at)" + numbers +
                            " SELECT 'score_bench', printf('L%015d', i), (i * 7919) % 300007, i FROM n");
        } else {
            const std::string numbers = " FROM generate_series(0, " + n + ") AS i";
            s.ExecuteScript(
                "INSERT INTO players (id, created_at, origination, display_name, display_name_key) SELECT "
                "'L' || "
                "lpad(i::text, 15, '0'),"
                " 0, 'Custom', 'Board' || i, 'board' || i" +
                numbers);
            s.ExecuteScript(
                "INSERT INTO statistics (name, player_id, value, achieved_at) SELECT 'score_bench',"
                " 'L' || lpad(i::text, 15, '0'), (i::bigint * 7919) % 300007, i" +
                numbers);
        }
        s.ExecuteScript(rankCounts);
        // The page lists the tracks of the title data and grades by their thresholds.
        s.Execute("INSERT INTO title_data (key, value, updated_at) VALUES ('track_bench', $1, 0)",
                  {std::string(R"({"noteCount":1000,"maxScore":300000,"gradeC":50000,"gradeB":100000,)"
                               R"("gradeA":150000,"gradeS":200000,"gradeSS":250000})")});
        s.ExecuteScript("ANALYZE");
    });
}

std::string PlayerId(long i) {
    char id[32];
    std::snprintf(id, sizeof id, "L%015ld", i);
    return id;
}

// The profile fields the game's leaderboard asks for.
const json gameConstraints = {{"ShowDisplayName", true},
                              {"ShowLocations", true},
                              {"ShowOrigination", true},
                              {"ShowTags", true},
                              {"ShowTotalValueToDateInUsd", true}};

void RunEngine(const std::string& engine, const Settings& settings, const std::string& database) {
    const auto dir = std::filesystem::temp_directory_path() / ("riffline-board-bench-" + RandomHex(6));
    ServerOptions options;
    options.dataDir = dir.string();
    options.database = database;
    options.threads = std::max(8, settings.clients * 2);
    options.playerRequestsPerMinute = 0;
    options.addressRequestsPerMinute = 0;
    options.publicProfileFields = {"Origination", "Locations"};
    EmbeddedServer server;
    const int port = server.Start(options);
    storage::Database& db = *server.Context().db;
    const auto fillStart = Clock::now();
    Fill(db, settings.players);
    std::printf("%-10s filled %ld players in %.1f s\n", engine.c_str(), settings.players,
                std::chrono::duration<double>(Clock::now() - fillStart).count());

    SignedIn players = SignIn("127.0.0.1", port, settings.clients, "board-bench-");
    auto post = [&](int c, const std::string& operation, const json& body) {
        return Post(*players.http[c], operation, players.tickets[c], body.dump());
    };
    const auto label = [&](const std::string& what) { return EngineLabel(engine, what); };
    const std::int64_t middle = settings.players / 2;
    auto page = [&](std::int64_t start) {
        return [&, start](int c, long) {
            return post(c, "GetLeaderboard",
                        {{"StatisticName", "score_bench"},
                         {"StartPosition", start},
                         {"MaxResultsCount", 100},
                         {"ProfileConstraints", gameConstraints}});
        };
    };
    auto pageFloor = [&](std::int64_t start) {
        return [&, start](int, long) {
            db.Read([&](storage::Session& s) { leaderboard::Page(s, "score_bench", start, 100); });
            return true;
        };
    };
    Print(label("GetLeaderboard, top 100 (HTTP)"), Measure(settings.clients, settings.seconds, page(0)));
    Print(label("  floor: the page statement"), Measure(settings.clients, settings.seconds, pageFloor(0)));
    Print(label("GetLeaderboard, 100 from the middle (HTTP)"),
          Measure(settings.clients, settings.seconds, page(middle)));
    Print(label("  floor: bucket walk and the page statement"),
          Measure(settings.clients, settings.seconds, pageFloor(middle)));
    // Reference: the page as it used to be read, OFFSET and a profile statement per row.
    Print(label("  reference: OFFSET and a statement per row"),
          Measure(settings.clients, settings.seconds, [&](int, long) {
              db.Read([&](storage::Session& s) {
                  auto rows = s.Query(
                      "SELECT player_id, value FROM statistics WHERE name = $1"
                      " ORDER BY value DESC, achieved_at, player_id LIMIT 100 OFFSET $2",
                      {std::string("score_bench"), middle});
                  for (const auto& row : rows) BuildProfile(s, row.Text(0), {}, "RIFF");
              });
              return true;
          }));

    std::vector<std::mt19937> random;
    for (int c = 0; c < settings.clients; ++c) random.emplace_back(4321 + c);
    Print(label("GetLeaderboardAroundPlayer, 1 row (HTTP)"),
          Measure(settings.clients, settings.seconds, [&](int c, long) {
              return post(c, "GetLeaderboardAroundPlayer",
                          {{"StatisticName", "score_bench"},
                           {"MaxResultsCount", 1},
                           {"PlayFabId", PlayerId(static_cast<long>(random[c]() % settings.players))},
                           {"ProfileConstraints", gameConstraints}});
          }));
    Print(label("  floor: rank and window statements"),
          Measure(settings.clients, settings.seconds, [&](int c, long) {
              const std::string target = PlayerId(static_cast<long>(random[c]() % settings.players));
              db.Read([&](storage::Session& s) { leaderboard::AroundPlayer(s, "score_bench", target, 1); });
              return true;
          }));

    // The public page: a crowd of browsers on their own connections, cached per interval on the server.
    const int readers = settings.readers;
    std::vector<std::unique_ptr<httplib::Client>> browsers;
    for (int c = 0; c < readers; ++c) browsers.push_back(KeepAliveClient("127.0.0.1", port));
    auto get = [&](int c, const std::string& path) {
        auto r = browsers[c]->Get(path.c_str());
        return r && r->status == 200;
    };
    Print(label("GET /leaderboards/bench, " + std::to_string(readers) + " readers (HTTP)"),
          Measure(readers, settings.seconds, [&](int c, long) { return get(c, "/leaderboards/bench"); }));
    LeaderboardPages pages(server.Context(), 5);
    pages.Handle("/leaderboards/bench", {}, 0);
    Print(label("  floor: the cached page built in process"),
          Measure(readers, settings.seconds,
                  [&](int, long) { return pages.Handle("/leaderboards/bench", {}, 1).status == 200; }));
    Print(label("  per interval: the board's one read"), Measure(1, settings.seconds, [&](int, long) {
              db.Read([&](storage::Session& s) { leaderboard::Page(s, "score_bench", 0, 100); });
              return true;
          }));
    std::vector<std::mt19937> pick;
    for (int c = 0; c < readers; ++c) pick.emplace_back(99 + c);
    Print(label("  search by name, anywhere, " + std::to_string(readers) + " readers (HTTP)"),
          Measure(readers, settings.seconds, [&](int c, long) {
              return get(c, "/leaderboards/bench?format=json&name=Board" +
                                std::to_string(pick[c]() % settings.players));
          }));
    Print(label("  floor: the search statement"),
          Measure(settings.clients, settings.seconds, [&](int c, long) {
              const std::string key = "board" + std::to_string(pick[c]() % settings.players);
              db.Read([&](storage::Session& s) { leaderboard::FindByNameKey(s, "score_bench", key); });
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
        "usage: bench_leaderboard [--players 1000000] [--clients 8] [--readers 64] [--seconds 2] [--postgres "
        "URL]\n"
        "  GetLeaderboard and GetLeaderboardAroundPlayer on a large statistic and the public leaderboard "
        "page,\n"
        "  each beside its statements run directly on the database; SQLite, then PostgreSQL when an address "
        "is\n"
        "  given (or in RIFFLINE_BENCH_POSTGRES / RIFFLINE_TEST_POSTGRES): an empty database it may fill.");
    Settings settings;
    settings.players = args.Number("--players", settings.players, 1L, 100000000L);
    settings.seconds = args.Number("--seconds", settings.seconds, 0.1, 60.0);
    settings.clients = args.Number("--clients", settings.clients, 1, 64);
    settings.readers = args.Number("--readers", settings.readers, 1, 256);
    settings.postgres = args.Text("--postgres", PostgresFromEnvironment());
    args.RejectUnknown();
    std::printf(
        "riffline-server leaderboard benchmark: %ld players, %d keep-alive clients, %.1f s per measurement\n",
        settings.players, settings.clients, settings.seconds);
    ForEachEngine(settings.postgres, [&](const std::string& engine, const std::string& database) {
        RunEngine(engine, settings, database);
    });
    return 0;
}
