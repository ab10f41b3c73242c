/*
 * Measures a mix of game requests over HTTP and, after each, a floor: matching work called
 * directly in this process on the same database, so the gap between the two lines shows what the
 * HTTP path adds. Run fixes the order: read the tracks, seed players, sign them in, then submit
 * results and read data and leaderboards. The sign-ins fill the per-client sessions and the roster
 * that the later phases draw on. Worker threads share those lists without locks because they
 * either append to their own client's list or only read.
 */
#include "MixPhase.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "LoadClient.h"
#include "server/api/Operation.h"
#include "server/api/ServiceContext.h"
#include "server/auth/PlayerProfiles.h"
#include "server/auth/SignIn.h"
#include "server/cloud/CloudFunctionRegistry.h"
#include "server/cloud/Grading.h"
#include "server/core/Clock.h"
#include "server/data/PlayerStore.h"
#include "server/data/TitleStore.h"
#include "server/data/UserDataStore.h"
#include "server/stats/Leaderboard.h"

namespace riffline::bench {

namespace {

using namespace riffline::server;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Seeded players sign in by this custom id and their index; their ids are "M" and 15 digits, which no
// id the service makes (16 hexadecimal digits) can be.
const std::string customIdPrefix = "bench-mix-";

// A track of the title, with the score of a perfect play the service accepts.
struct Track {
    std::string id;
    std::int64_t notes = 0;
    std::int64_t topScore = 0;
};

struct Player {
    std::string ticket, id;
};

// The profile fields the game's leaderboard asks for.
const json gameConstraints = {{"ShowDisplayName", true},
                              {"ShowLocations", true},
                              {"ShowOrigination", true},
                              {"ShowTags", true},
                              {"ShowTotalValueToDateInUsd", true}};

// Keeps only the entries that can be judged: the key starts with "track_", the rules parse, and
// both note count and maximum score are above 0. The std::map hands the keys over sorted, so the
// tracks come out in key order.
std::vector<Track> ReadTracks(storage::Database& db) {
    std::map<std::string, std::string> data;
    db.Read([&](storage::Session& s) { data = title::GetData(s, std::nullopt); });
    std::vector<Track> tracks;
    for (const auto& [key, value] : data) {
        if (key.rfind("track_", 0) != 0) continue;
        const auto rules = grading::ParseTrackEntry(value);
        if (!rules || rules->noteCount <= 0 || rules->maxScore <= 0) continue;
        const grading::JudgedCounts perfect{rules->noteCount, rules->noteCount, 0, 0};
        // 6 is the length of "track_". The top score is the lower of the entry's own maximum and
        // what a run of all perfect notes reaches, so submitted scores stay within both.
        tracks.push_back({key.substr(6), rules->noteCount,
                          std::min(rules->maxScore, grading::ReachableScore(*rules, perfect))});
    }
    return tracks;
}

// The statements that seed `count` players, written for the engine: a numbers source from 0 to $1,
// the player id of number i, and a bound parameter of a given type.
struct SeedDialect {
    bool sqlite;

    std::string Numbers() const {
        // $1 is the last number, not the count: 2 yields 0, 1 and 2. SQLite needs the WHERE true,
        // since in an INSERT from a SELECT its parser would otherwise take the ON of ON CONFLICT
        // for a join condition.
        return sqlite ? " FROM (WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < $1)"
                        " SELECT i FROM n) WHERE true"
                      : " FROM generate_series(0, $1::bigint) AS i";
    }
    // Number 42 becomes M000000000000042 on both engines.
    std::string Id() const { return sqlite ? "printf('M%015d', i)" : "('M' || lpad(i::text, 15, '0'))"; }
    std::string Text(const std::string& expression) const {
        return sqlite ? "(" + expression + ")" : "(" + expression + ")::text";
    }
    // PostgreSQL cannot always infer a parameter's type inside a SELECT list or a concatenation,
    // so the type is spelled out there; SQLite takes the type of the bound value.
    std::string Param(int n, const char* type) const {
        return sqlite ? "$" + std::to_string(n) : "$" + std::to_string(n) + "::" + type;
    }
    // A seeded player's best score on the track, from 0 to the top score ($n).
    std::string Value(int n) const {
        // The + 1 makes the top score itself reachable and keeps the divisor above 0. With a top
        // score of 1000, player 1 gets 7919 % 1001 = 912. The value depends on i alone, so every
        // statement that uses it agrees on a player's score.
        return sqlite ? "((i * 7919) % ($" + std::to_string(n) + " + 1))"
                      : "((i::bigint * 7919) % ($" + std::to_string(n) + "::bigint + 1))";
    }
};

// Looks up only the last index: for 1000 players that is bench-mix-999. A database seeded with
// more players has that row too and counts as seeded.
bool IsSeeded(storage::Database& db, long count) {
    bool seeded = false;
    db.Read([&](storage::Session& s) {
        seeded = !s.Query("SELECT 1 FROM identities WHERE provider = 'CustomId' AND provider_key = $1",
                          {customIdPrefix + std::to_string(count - 1)})
                      .empty();
    });
    return seeded;
}

// Players with display names, their custom-id sign-in, a best value on the track's statistic and its
// public stats_ record, then the statistic's rank counts as the service keeps them: one statement each.
// Rows already there are kept, so a larger seed adds only what is missing.
void Seed(storage::Database& db, long count, const Track& track) {
    const std::string statistic = leaderboard::TrackStatisticName(track.id);
    db.Write([&](storage::Session& s) {
        const SeedDialect d{s.GetDialect() == storage::Dialect::SQLITE};
        const std::string id = d.Id();
        // The numbers source includes its upper end, so count players need count - 1.
        const std::int64_t lastIndex = count - 1;
        s.Execute(
            "INSERT INTO players (id, created_at, origination, display_name, display_name_key) SELECT " + id +
                ", 0, 'Custom', 'Mix' || " + d.Text("i") + ", 'mix' || " + d.Text("i") + d.Numbers() +
                " ON CONFLICT DO NOTHING",
            {lastIndex});
        // The key is the prefix and the plain index, the same string RandomCustomId builds; the
        // two must change together or the sign-ins find no player.
        s.Execute(
            "INSERT INTO identities (provider, provider_key, player_id, created_at) SELECT 'CustomId', " +
                d.Param(2, "text") + " || " + d.Text("i") + ", " + id + ", 0" + d.Numbers() +
                " ON CONFLICT DO NOTHING",
            {lastIndex, customIdPrefix});
        // Achieved_at is the player's number, so players with equal values still differ in time.
        s.Execute("INSERT INTO statistics (name, player_id, value, achieved_at) SELECT " +
                      d.Param(2, "text") + ", " + id + ", " + d.Value(3) + ", i" + d.Numbers() +
                      " ON CONFLICT DO NOTHING",
                  {lastIndex, statistic, track.topScore});
        // Used twice below, as the longest streak and as the number of perfect notes.
        const std::string notes = d.Text(d.Param(5, "bigint"));
        // Builds the JSON record as text inside the statement. Parameter 4 is the same top score
        // that parameter 3 was above, so the score in the record equals the player's value in
        // statistics; the 912 of player 1 appears in both.
        s.Execute("INSERT INTO user_data (player_id, read_only, key, value, permission, updated_at) SELECT " +
                      id + ", 0, " + d.Param(2, "text") + ", '{\"trackIdentifier\":\"' || " +
                      d.Param(3, "text") + " || '\",\"score\":' || " + d.Text(d.Value(4)) +
                      " || ',\"grade\":0,\"maxStreak\":' || " + notes + " || ',\"perfect\":' || " + notes +
                      " || ',\"good\":0,\"fair\":0,\"missed\":0}', 'Public', 0" + d.Numbers() +
                      " ON CONFLICT DO NOTHING",
                  {lastIndex, "stats_" + track.id, track.id, track.topScore, track.notes});
        // The counts are rebuilt from scratch over all rows of the statistic, so players counted
        // by an earlier seed are not counted twice and players who were not seeded are included.
        s.Execute("DELETE FROM statistic_rank_counts WHERE name = $1", {statistic});
        // Level 0 groups 16 neighbouring values in a bucket and level 1 groups 1024: a value of
        // 5000 falls in bucket 312 of level 0 and bucket 4 of level 1.
        s.Execute(
            "INSERT INTO statistic_rank_counts (name, level, bucket, count)"
            " SELECT name, 0, value >> 4, COUNT(*) FROM statistics WHERE name = $1 GROUP BY name, value >> 4"
            " UNION ALL SELECT name, 1, value >> 10, COUNT(*) FROM statistics WHERE name = $1"
            " GROUP BY name, value >> 10",
            {statistic});
        // Refreshes the query planner's statistics after the bulk insert, so that the measured
        // queries are not planned on figures from before it.
        s.ExecuteScript("ANALYZE");
    });
}

// The ticket and player of a LoginResult envelope; false when it holds none.
bool ReadSignIn(const std::string& answer, Player& player) {
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // object and so returns false here.
    const json envelope = json::parse(answer, nullptr, false);
    if (!envelope.is_object() || !envelope.contains("data") || !envelope["data"].is_object()) return false;
    const json& data = envelope["data"];
    if (!data.contains("SessionTicket") || !data.contains("PlayFabId")) return false;
    // A field that is not a string makes get throw; inside Measure that counts as an unanswered
    // call.
    player = {data["SessionTicket"].get<std::string>(), data["PlayFabId"].get<std::string>()};
    return true;
}

// This process's view of the server's database, with what the floors call.
struct Floor {
    ServiceContext context;
    const CloudFunction* submit = nullptr;
    const ProfileConstraints asked = ParseProfileConstraints(json{{"ProfileConstraints", gameConstraints}});

    Floor(const std::string& database, int connections) {
        // The database has to be opened first, as the session service is built on it.
        context.db = storage::OpenDatabase(database, connections);
        context.sessions =
            std::make_unique<SessionService>(*context.db, context.options.sessionLifetimeSeconds);
        RegisterTitleFunctions(context.cloudFunctions);
        submit = context.cloudFunctions.Find("submitTrackResult");
        // Stops the run at construction. Found later, inside a measurement, the null pointer could
        // not be reported as a setup error.
        if (!submit) throw std::runtime_error("the title functions have no submitTrackResult");
    }
    storage::Database& Db() { return *context.db; }
    // The session check every signed-in request makes first; throws as the service would.
    std::string Authenticate(const Player& player) {
        return context.sessions->Authenticate(player.ticket, NowMs());
    }
    // The rows of a page as the service renders them (only shown tags cost a statement).
    void Render(storage::Session& s, const std::vector<leaderboard::Entry>& entries,
                const std::string& viewer) {
        // Visibility is worked out for each row, because it depends on whether the row is the
        // viewer's own. The rendered profile is dropped; only the time it takes matters.
        for (const auto& entry : entries) {
            const auto visible =
                VisibleConstraints(asked, entry.playerId == viewer, context.options.publicProfileFields);
            RenderProfile(s, entry.player, visible, context.options.titleId);
        }
    }
};

// Holds the state the phases hand on to each other. The phases rely on the order in Run: each one
// expects the lists the earlier ones filled.
class Mix {
public:
    explicit Mix(const MixSettings& given)
        : settings(given), floor(given.database, given.databaseConnections) {
        // A floor thread works with the sessions of the client of its index.
        settings.databaseConnections = std::clamp(settings.databaseConnections, 1, settings.clients);
        for (int c = 0; c < settings.clients; ++c) {
            http.push_back(KeepAliveClient(settings.host, settings.port));
            // Fixed seeds give each client the same sequence of random numbers in every run. A
            // generator is not thread-safe, hence one per client.
            random.emplace_back(7777 + c);
        }
        signedIn.resize(settings.clients);
    }

    void Run() {
        tracks = ReadTracks(floor.Db());
        if (tracks.empty()) throw std::runtime_error("the title data holds no track the service can judge");
        // The first track in key order, so runs on the same title data share one board. It is
        // copied here, before SignIns shuffles the tracks.
        board = tracks.front();
        statistic = leaderboard::TrackStatisticName(board.id);
        SeedPlayers();
        SignIns();
        Results();
        DataReads();
        Leaderboards();
    }

private:
    void SeedPlayers() {
        const auto started = Clock::now();
        const bool already = IsSeeded(floor.Db(), settings.players);
        if (!already) Seed(floor.Db(), settings.players, board);
        std::printf(
            "mix: %ld players with a value on %s (%s in %.1f s); %zu tracks; %d keep-alive clients; "
            "floors on %d database connections from %d threads for writes and %d for reads\n",
            settings.players, statistic.c_str(), already ? "found" : "seeded",
            std::chrono::duration<double>(Clock::now() - started).count(), tracks.size(), settings.clients,
            settings.databaseConnections, settings.clients, settings.databaseConnections);
    }

    // Draws an index from 0 to players - 1, the range Seed fills; the number of players must be
    // above 0.
    std::string RandomCustomId(int c) {
        return customIdPrefix + std::to_string(static_cast<long>(random[c]() % settings.players));
    }

    // Measures sign-ins and keeps every session they make. Afterwards it reduces them to a roster
    // of distinct players for Results, and sees to it that each client has at least one session
    // for the read phases.
    void SignIns() {
        Print("mix: LoginWithCustomID, existing players (HTTP)",
              Measure(settings.clients, settings.seconds, [&](int c, long) {
                  std::string answer;
                  Player player;
                  // CreateAccount is false, so a player missing from the seed fails the sign-in
                  // instead of being added to the database.
                  const json body = {{"CustomId", RandomCustomId(c)}, {"CreateAccount", false}};
                  if (!Post(*http[c], "LoginWithCustomID", "", body.dump(), &answer) ||
                      !ReadSignIn(answer, player))
                      return false;
                  // Only thread c touches list c, so no lock is needed. The floor below appends to
                  // the same lists, which is sound because Measure has joined its threads by then.
                  signedIn[c].push_back(player);
                  return true;
              }));
        Print("  floor: the same sign-in transaction",
              Measure(settings.clients, settings.seconds, [&](int c, long) {
                  const std::string customId = RandomCustomId(c);
                  const json body = {{"CustomId", customId}, {"CreateAccount", false}};
                  RequestContext request{floor.context, body, {}, "127.0.0.1", {}};
                  // The qualifier is needed: a plain SignIn would find the bench's own function
                  // from LoadClient.h, which signs in over HTTP.
                  const json result = server::SignIn(request, "CustomId", customId, false, "Custom");
                  signedIn[c].push_back({result["SessionTicket"], result["PlayFabId"]});
                  return true;
              }));
        std::map<std::string, std::string> distinct;
        for (const auto& list : signedIn) {
            // Keyed by player id, so a player drawn several times ends up in the roster once, with
            // the ticket seen last.
            for (const auto& p : list) distinct[p.id] = p.ticket;
        }
        for (const auto& [id, ticket] : distinct) roster.push_back({ticket, id});
        if (roster.empty()) throw std::runtime_error("no sign-in of a seeded player succeeded");
        // Another run on the same database within a track's length then seldom repeats a pair.
        std::mt19937_64 order(std::random_device{}());
        std::shuffle(roster.begin(), roster.end(), order);
        std::shuffle(tracks.begin(), tracks.end(), order);
        for (int c = 0; c < settings.clients; ++c) {
            // A client whose sign-ins all failed borrows a session from the roster; without one,
            // PlayerOf would take a remainder by 0.
            if (signedIn[c].empty()) signedIn[c].push_back(roster[c % roster.size()]);
        }
    }

    // The next result to submit: each a new (player, track) pair while there are pairs left, so the
    // service's per-track interval between a player's results never refuses one.
    std::pair<const Player*, json> NextResult(int c) {
        // The atomic increment gives each thread its own k. Players advance fastest: with 3
        // players and 2 tracks, k = 0 to 2 are the three players on the first track, 3 to 5 the
        // same players on the second, and 6 repeats the first pair.
        const auto k = static_cast<std::size_t>(nextPair++);
        const Player& player = roster[k % roster.size()];
        const Track& track = tracks[(k / roster.size()) % tracks.size()];
        // From 1 to the track's top score, both included.
        const auto score =
            static_cast<std::int64_t>(1 + random[c]() % static_cast<std::uint64_t>(track.topScore));
        // Points into the roster, which must not change while results are submitted. The judged
        // notes are all perfect, so their sum matches the track's note count.
        return {&player,
                {{"trackIdentifier", track.id},
                 {"score", score},
                 {"maxStreak", track.notes},
                 {"perfect", track.notes},
                 {"good", 0},
                 {"fair", 0},
                 {"missed", 0}}};
    }

    void Results() {
        std::printf(
            "mix: results from %zu signed-in players on %zu tracks, a new (player, track) pair each "
            "(the server's result interval as it is set; a refused result counts as unanswered)\n",
            roster.size(), tracks.size());
        Print(
            "mix: ExecuteCloudScript submitTrackResult (HTTP)",
            Measure(settings.clients, settings.seconds, [&](int c, long) {
                const auto next = NextResult(c);
                const json body = {{"FunctionName", "submitTrackResult"}, {"FunctionParameter", next.second}};
                std::string answer;
                // A 200 alone is not enough here: an answer whose body contains an "Error" key
                // counts as unanswered too.
                return Post(*http[c], "ExecuteCloudScript", next.first->ticket, body.dump(), &answer) &&
                       answer.find("\"Error\"") == std::string::npos;
            }));
        // Runs on as many threads as there are clients, unlike the read floors. It goes on with
        // the pairs where the HTTP measurement stopped, as both draw from nextPair.
        Print("  floor: session check and the function's transaction",
              Measure(settings.clients, settings.seconds, [&](int c, long) {
                  const auto next = NextResult(c);
                  CloudCall call{floor.context, floor.Authenticate(*next.first), next.second};
                  (*floor.submit)(call);
                  return true;
              }));
        const std::size_t pairs = roster.size() * tracks.size();
        // With 500 players and 4 tracks there are 2000 pairs, so result 2001 repeats the first
        // one. The note tells the reader that refusals may then be part of the unanswered count.
        if (static_cast<std::size_t>(nextPair) > pairs)
            std::printf("mix: %ld results for %zu (player, track) pairs: some came too soon after the last\n",
                        static_cast<long>(nextPair), pairs);
    }

    // Goes round the client's own sessions: with 3 of them, iteration 7 uses index 1. The lists no
    // longer grow once SignIns is done, so the reference stays valid.
    const Player& PlayerOf(int c, long i) {
        return signedIn[c][static_cast<std::size_t>(i) % signedIn[c].size()];
    }

    void DataReads() {
        Print("mix: GetUserData, the caller's own (HTTP)",
              Measure(settings.clients, settings.seconds, [&](int c, long i) {
                  return Post(*http[c], "GetUserData", PlayerOf(c, i).ticket, "{}");
              }));
        Print("  floor: session check and the data reads",
              Measure(settings.databaseConnections, settings.seconds, [&](int c, long i) {
                  const std::string id = floor.Authenticate(PlayerOf(c, i));
                  // The three reads share one session, and their results are dropped, as only the
                  // time counts.
                  floor.Db().Read([&](storage::Session& s) {
                      players::Exists(s, id);
                      userdata::DataVersion(s, id);
                      userdata::Load(s, id, userdata::Kind::USER, std::nullopt, false);
                  });
                  return true;
              }));
        Print("mix: GetTitleData, all keys (HTTP)",
              Measure(settings.clients, settings.seconds, [&](int c, long i) {
                  return Post(*http[c], "GetTitleData", PlayerOf(c, i).ticket, "{}");
              }));
        Print("  floor: session check and the title data read",
              Measure(settings.databaseConnections, settings.seconds, [&](int c, long i) {
                  // The returned id is not needed, but the check still costs its time and throws
                  // when it fails.
                  floor.Authenticate(PlayerOf(c, i));
                  floor.Db().Read([&](storage::Session& s) { title::GetData(s, std::nullopt); });
                  return true;
              }));
    }

    void Leaderboards() {
        // Built once, as every call sends the same body. The threads only read it, and Measure
        // returns after they have ended, so capturing it by reference holds.
        const std::string top = json{
            {"StatisticName", statistic},
            {"StartPosition", 0},
            {"MaxResultsCount", 100},
            {"ProfileConstraints",
             gameConstraints}}.dump();
        Print("mix: GetLeaderboard, top 100 (HTTP)",
              Measure(settings.clients, settings.seconds, [&](int c, long i) {
                  return Post(*http[c], "GetLeaderboard", PlayerOf(c, i).ticket, top);
              }));
        Print("  floor: session check and the page",
              Measure(settings.databaseConnections, settings.seconds, [&](int c, long i) {
                  const std::string viewer = floor.Authenticate(PlayerOf(c, i));
                  floor.Db().Read([&](storage::Session& s) {
                      // Start 0 and 100 rows repeat what the HTTP body asks for; change both
                      // together or the two lines stop being comparable.
                      floor.Render(s, leaderboard::Page(s, statistic, 0, 100), viewer);
                  });
                  return true;
              }));
        const std::string around = json{
            {"StatisticName", statistic},
            {"MaxResultsCount", 10},
            {"ProfileConstraints",
             gameConstraints}}.dump();
        Print("mix: GetLeaderboardAroundPlayer, 10 rows (HTTP)",
              Measure(settings.clients, settings.seconds, [&](int c, long i) {
                  return Post(*http[c], "GetLeaderboardAroundPlayer", PlayerOf(c, i).ticket, around);
              }));
        Print("  floor: session check, rank and window",
              Measure(settings.databaseConnections, settings.seconds, [&](int c, long i) {
                  const std::string viewer = floor.Authenticate(PlayerOf(c, i));
                  floor.Db().Read([&](storage::Session& s) {
                      players::Exists(s, viewer);
                      // The window of 10 matches MaxResultsCount in the body above, and it is
                      // centred on the player whose session is used.
                      floor.Render(s, leaderboard::AroundPlayer(s, statistic, viewer, 10), viewer);
                  });
                  return true;
              }));
    }

    MixSettings settings;
    Floor floor;
    std::vector<std::unique_ptr<httplib::Client>> http;
    std::vector<std::mt19937_64> random;        // one per client
    std::vector<std::vector<Player>> signedIn;  // per client: the sessions its sign-ins made
    std::vector<Player> roster;                 // every signed-in player once
    // Runs on through both measurements of Results and is never reset, so its final value is the
    // number of results tried.
    std::atomic<long> nextPair{0};
    // In key order until SignIns shuffles them.
    std::vector<Track> tracks;
    Track board;  // the seeded statistic's track
    std::string statistic;
};

}  // namespace

// Nothing is caught here: a failure to set up, such as no usable track or no successful sign-in,
// reaches the caller as an exception.
void RunMix(const MixSettings& settings) {
    Mix(settings).Run();
}

}  // namespace riffline::bench
