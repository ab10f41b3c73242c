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
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/EmbeddedServer.h"
#include "server/api/ServiceContext.h"
#include "server/auth/PlayerProfiles.h"
#include "server/core/Crypto.h"
#include "server/stats/Leaderboard.h"
#include "server/stats/LeaderboardPages.h"

namespace {

using namespace riffline::server;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

struct Settings {
    long players = 1000000;
    double seconds = 2.0;
    int clients = 8;
    int readers = 64;  // concurrent readers of the public page
    std::string postgres;
};

struct Measurement {
    long requests = 0;
    long failed = 0;
    double seconds = 0;
    std::vector<double> latenciesMs;
};

// Runs `call(client index)` on `clients` threads for `seconds`; each call is timed, failures counted.
Measurement Measure(int clients, double seconds, const std::function<bool(int)>& call) {
    std::vector<std::vector<double>> latencies(clients);
    std::atomic<long> total{0}, failed{0};
    const auto started = Clock::now();
    const auto end = started + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            while (Clock::now() < end) {
                const auto t0 = Clock::now();
                if (!call(c)) ++failed;
                latencies[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                ++total;
            }
        });
    }
    for (auto& t : threads) t.join();
    Measurement m;
    m.requests = total;
    m.failed = failed;
    m.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    for (auto& l : latencies) m.latenciesMs.insert(m.latenciesMs.end(), l.begin(), l.end());
    std::sort(m.latenciesMs.begin(), m.latenciesMs.end());
    return m;
}

void Print(const std::string& engine, const std::string& what, const Measurement& m) {
    auto pct = [&](double p) {
        if (m.latenciesMs.empty()) return 0.0;
        return m.latenciesMs[std::min(m.latenciesMs.size() - 1,
                                      static_cast<std::size_t>(p * m.latenciesMs.size()))];
    };
    std::printf("%-10s %-46s %9.0f req/s   p50 %8.3f ms   p99 %8.3f ms   (%ld, %ld failed)\n", engine.c_str(),
                what.c_str(), m.seconds > 0 ? m.requests / m.seconds : 0.0, pct(0.50), pct(0.99), m.requests,
                m.failed);
    std::fflush(stdout);
}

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

    std::vector<std::unique_ptr<httplib::Client>> clients;
    std::vector<std::string> tickets;
    for (int c = 0; c < settings.clients; ++c) {
        clients.push_back(std::make_unique<httplib::Client>("127.0.0.1", port));
        clients.back()->set_tcp_nodelay(true);
        auto r = clients.back()->Post(
            "/Client/LoginWithCustomID",
            json{{"CustomId", "board-bench-" + std::to_string(c)}, {"CreateAccount", true}}.dump(),
            "application/json");
        tickets.push_back(json::parse(r->body)["data"]["SessionTicket"]);
    }
    auto post = [&](int c, const std::string& operation, const json& body) {
        auto r = clients[c]->Post("/Client/" + operation, {{"X-Authorization", tickets[c]}}, body.dump(),
                                  "application/json");
        return r && r->status == 200;
    };
    const std::int64_t middle = settings.players / 2;
    auto page = [&](std::int64_t start) {
        return [&, start](int c) {
            return post(c, "GetLeaderboard",
                        {{"StatisticName", "score_bench"},
                         {"StartPosition", start},
                         {"MaxResultsCount", 100},
                         {"ProfileConstraints", gameConstraints}});
        };
    };
    auto pageFloor = [&](std::int64_t start) {
        return [&, start](int) {
            db.Read([&](storage::Session& s) { leaderboard::Page(s, "score_bench", start, 100); });
            return true;
        };
    };
    Print(engine, "GetLeaderboard, top 100 (HTTP)", Measure(settings.clients, settings.seconds, page(0)));
    Print(engine, "  floor: the page statement", Measure(settings.clients, settings.seconds, pageFloor(0)));
    Print(engine, "GetLeaderboard, 100 from the middle (HTTP)",
          Measure(settings.clients, settings.seconds, page(middle)));
    Print(engine, "  floor: bucket walk and the page statement",
          Measure(settings.clients, settings.seconds, pageFloor(middle)));
    // Reference: the page as it used to be read, OFFSET and a profile statement per row.
    Print(engine, "  reference: OFFSET and a statement per row",
          Measure(settings.clients, settings.seconds, [&](int) {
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
    Print(engine, "GetLeaderboardAroundPlayer, 1 row (HTTP)",
          Measure(settings.clients, settings.seconds, [&](int c) {
              return post(c, "GetLeaderboardAroundPlayer",
                          {{"StatisticName", "score_bench"},
                           {"MaxResultsCount", 1},
                           {"PlayFabId", PlayerId(static_cast<long>(random[c]() % settings.players))},
                           {"ProfileConstraints", gameConstraints}});
          }));
    Print(engine, "  floor: rank and window statements",
          Measure(settings.clients, settings.seconds, [&](int c) {
              const std::string target = PlayerId(static_cast<long>(random[c]() % settings.players));
              db.Read([&](storage::Session& s) { leaderboard::AroundPlayer(s, "score_bench", target, 1); });
              return true;
          }));

    // The public page: a crowd of browsers on their own connections, cached per interval on the server.
    const int readers = settings.readers;
    std::vector<std::unique_ptr<httplib::Client>> browsers;
    for (int c = 0; c < readers; ++c) {
        browsers.push_back(std::make_unique<httplib::Client>("127.0.0.1", port));
        browsers.back()->set_tcp_nodelay(true);
    }
    auto get = [&](int c, const std::string& path) {
        auto r = browsers[c]->Get(path.c_str());
        return r && r->status == 200;
    };
    char label[96];
    std::snprintf(label, sizeof label, "GET /leaderboards/bench, %d readers (HTTP)", readers);
    Print(engine, label,
          Measure(readers, settings.seconds, [&](int c) { return get(c, "/leaderboards/bench"); }));
    LeaderboardPages pages(server.Context(), 5);
    pages.Handle("/leaderboards/bench", {}, 0);
    Print(engine, "  floor: the cached page built in process", Measure(readers, settings.seconds, [&](int) {
              return pages.Handle("/leaderboards/bench", {}, 1).status == 200;
          }));
    Print(engine, "  per interval: the board's one read", Measure(1, settings.seconds, [&](int) {
              db.Read([&](storage::Session& s) { leaderboard::Page(s, "score_bench", 0, 100); });
              return true;
          }));
    std::vector<std::mt19937> pick;
    for (int c = 0; c < readers; ++c) pick.emplace_back(99 + c);
    std::snprintf(label, sizeof label, "  search by name, anywhere, %d readers (HTTP)", readers);
    Print(engine, label, Measure(readers, settings.seconds, [&](int c) {
              return get(c, "/leaderboards/bench?format=json&name=Board" +
                                std::to_string(pick[c]() % settings.players));
          }));
    Print(engine, "  floor: the search statement", Measure(settings.clients, settings.seconds, [&](int c) {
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
    Settings settings;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--players")
            settings.players = std::max(1L, std::atol(value.c_str()));
        else if (name == "--seconds")
            settings.seconds = std::max(0.1, std::atof(value.c_str()));
        else if (name == "--clients")
            settings.clients = std::clamp(std::atoi(value.c_str()), 1, 64);
        else if (name == "--readers")
            settings.readers = std::clamp(std::atoi(value.c_str()), 1, 256);
        else if (name == "--postgres")
            settings.postgres = value;
    }
    if (settings.postgres.empty()) {
        for (const char* variable : {"RIFFLINE_BENCH_POSTGRES", "RIFFLINE_TEST_POSTGRES"}) {
            if (const char* v = std::getenv(variable); v && *v) {
                settings.postgres = v;
                break;
            }
        }
    }
    std::printf(
        "riffline-server leaderboard benchmark: %ld players, %d client threads, %.1f s per measurement\n",
        settings.players, settings.clients, settings.seconds);
    RunEngine("SQLite", settings, "");
    if (settings.postgres.empty()) {
        std::printf("PostgreSQL not measured: give --postgres URL (an empty database it may fill)\n");
    } else {
        RunEngine("PostgreSQL", settings, settings.postgres);
    }
    return 0;
}
