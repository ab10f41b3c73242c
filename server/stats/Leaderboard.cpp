#include "server/stats/Leaderboard.h"

#include <algorithm>
#include <map>

namespace riffline::server::leaderboard {

namespace {

// Bucket widths of the rank counts: 2^4 values per fine bucket, 2^10 per coarse one (see migration 3).
constexpr int fineShift = 4;
constexpr int coarseShift = 10;

// Adds `delta` to the counts of the buckets holding `value`, fine then coarse. Callers apply their
// changes in ascending (level, bucket) order, so two transactions never wait on each other in a cycle.
void ShiftCount(storage::Session& s, const std::string& name, int level, std::int64_t bucket,
                std::int64_t delta) {
    s.Execute(
        "INSERT INTO statistic_rank_counts (name, level, bucket, count) VALUES ($1, $2, $3, $4)"
        " ON CONFLICT (name, level, bucket) DO UPDATE SET count = statistic_rank_counts.count + "
        "excluded.count",
        {name, std::int64_t{level}, bucket, delta});
}

void MoveCounts(storage::Session& s, const std::string& name, std::optional<std::int64_t> from,
                std::int64_t to) {
    std::map<std::pair<int, std::int64_t>, std::int64_t> deltas;
    if (from) {
        --deltas[{0, *from >> fineShift}];
        --deltas[{1, *from >> coarseShift}];
    }
    ++deltas[{0, to >> fineShift}];
    ++deltas[{1, to >> coarseShift}];
    for (const auto& [key, delta] : deltas) {
        if (delta != 0) ShiftCount(s, name, key.first, key.second, delta);
    }
}

}  // namespace

bool UpdateBest(storage::Session& s, const std::string& name, const std::string& playerId, std::int64_t value,
                std::int64_t nowMs) {
    // The kept value is read under a row lock (PostgreSQL; SQLite write transactions are exclusive), so
    // the counts move from the value that is really replaced.
    auto kept = s.Query(s.GetDialect() == storage::Dialect::POSTGRES
                            ? "SELECT value FROM statistics WHERE name = $1 AND player_id = $2 FOR UPDATE"
                            : "SELECT value FROM statistics WHERE name = $1 AND player_id = $2",
                        {name, playerId});
    std::optional<std::int64_t> previous;
    if (!kept.empty()) {
        previous = kept[0].Int(0);
        if (value <= *previous) return false;
        s.Execute("UPDATE statistics SET value = $3, achieved_at = $4 WHERE name = $1 AND player_id = $2",
                  {name, playerId, value, nowMs});
    } else {
        // A concurrent first value of the same player collides on the key and the transaction runs again.
        s.Execute("INSERT INTO statistics (name, player_id, value, achieved_at) VALUES ($1, $2, $3, $4)",
                  {name, playerId, value, nowMs});
    }
    MoveCounts(s, name, previous, value);
    return true;
}

std::int64_t CountPlayers(storage::Session& s, const std::string& name) {
    auto rows = s.Query(
        "SELECT COALESCE(SUM(count), 0) FROM statistic_rank_counts WHERE name = $1 AND level = 1", {name});
    return rows.empty() ? 0 : rows[0].Int(0);
}

namespace {

// The rank of the one entry that the CTE `own` (columns p, v, a: player, value, reached at) selects, in one
// statement, so the player's row and every count come from one snapshot even while others write: players
// in higher coarse buckets + in higher fine buckets of the same coarse bucket + higher values in the same
// fine bucket + equal values ordered first. $1 is the statistic's name.
// With `withProfile` the player's profile facts come in the same statement.
std::optional<Entry> RankOf(storage::Session& s, const std::string& ownCte,
                            const std::vector<storage::SqlValue>& params, bool withProfile = false) {
    auto rows = s.Query(
        "WITH own AS (" + ownCte +
            ")"
            " SELECT own.p, own.v, own.a,"
            " (SELECT COALESCE(SUM(c.count), 0) FROM statistic_rank_counts c"
            "   WHERE c.name = $1 AND c.level = 1 AND c.bucket > (own.v >> 10)),"
            " (SELECT COALESCE(SUM(c.count), 0) FROM statistic_rank_counts c"
            "   WHERE c.name = $1 AND c.level = 0 AND c.bucket > (own.v >> 4) AND c.bucket < (((own.v >> 10) "
            "+ "
            "1) << 6)),"
            " (SELECT COUNT(*) FROM statistics r WHERE r.name = $1 AND r.value > own.v AND r.value < "
            "(((own.v >> "
            "4) + 1) << 4)),"
            " (SELECT COUNT(*) FROM statistics r WHERE r.name = $1 AND r.value = own.v AND (r.achieved_at, "
            "r.player_id) < (own.a, own.p))" +
            (withProfile ? std::string(", ") + ProfileColumns + " FROM own JOIN players p ON p.id = own.p"
                         : std::string(" FROM own")),
        params);
    if (rows.empty()) return std::nullopt;
    const storage::Row& r = rows[0];
    Entry entry{r.Text(0), r.Int(1), r.Int(2), r.Int(3) + r.Int(4) + r.Int(5) + r.Int(6), {}};
    if (withProfile) entry.player = ReadProfileRecord(r, 7);
    return entry;
}

}  // namespace

std::optional<Entry> Find(storage::Session& s, const std::string& name, const std::string& playerId) {
    return RankOf(s,
                  "SELECT player_id AS p, value AS v, achieved_at AS a FROM statistics"
                  " WHERE name = $1 AND player_id = $2",
                  {name, playerId});
}

std::optional<Entry> FindByNameKey(storage::Session& s, const std::string& name, const std::string& nameKey) {
    // Display name keys are unique: the players' index finds at most one row.
    return RankOf(s,
                  "SELECT st.player_id AS p, st.value AS v, st.achieved_at AS a FROM players pl"
                  " JOIN statistics st ON st.player_id = pl.id AND st.name = $1"
                  " WHERE pl.display_name_key = $2",
                  {name, nameKey}, true);
}

namespace {

// Every statement reading entries selects these columns and joins the players.
const std::string entryColumns = std::string("s.player_id, s.value, s.achieved_at, ") + ProfileColumns;
const std::string entrySource = " FROM statistics s JOIN players p ON p.id = s.player_id WHERE s.name = $1";

std::vector<Entry> ReadEntries(const std::vector<storage::Row>& rows) {
    std::vector<Entry> out;
    out.reserve(rows.size());
    for (const auto& row : rows)
        out.push_back({row.Text(0), row.Int(1), row.Int(2), 0, ReadProfileRecord(row, 3)});
    return out;
}

std::vector<Entry> Select(storage::Session& s, const std::string& clauses,
                          const std::vector<storage::SqlValue>& params) {
    return ReadEntries(s.Query("SELECT " + entryColumns + entrySource + clauses, params));
}

// The last `count` ranked entries, in rank order, read from the end of the index.
std::vector<Entry> Tail(storage::Session& s, const std::string& name, std::int64_t total, int count) {
    auto out = Select(s, " ORDER BY s.value, s.achieved_at DESC, s.player_id DESC LIMIT $2",
                      {name, std::int64_t{count}});
    std::reverse(out.begin(), out.end());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i].position = total - static_cast<std::int64_t>(out.size() - i);
    return out;
}

// Where position `start` lies: the fine bucket holding it and how many players rank above that bucket.
struct PagePlace {
    std::int64_t fineBucket;
    std::int64_t above;
};

// Walks the bucket counts from the top: the coarse bucket whose running count passes `start`, then the
// fine bucket inside it. nullopt when fewer than start + 1 players hold a value.
std::optional<PagePlace> Locate(storage::Session& s, const std::string& name, std::int64_t start) {
    auto coarse = s.Query(
        "SELECT bucket, upto - count FROM (SELECT bucket, count, SUM(count) OVER (ORDER BY bucket DESC) AS "
        "upto"
        " FROM statistic_rank_counts WHERE name = $1 AND level = 1) c WHERE upto > $2 ORDER BY bucket DESC "
        "LIMIT 1",
        {name, start});
    if (coarse.empty()) return std::nullopt;
    const std::int64_t coarseBucket = coarse[0].Int(0);
    const std::int64_t aboveCoarse = coarse[0].Int(1);
    const std::int64_t finePerCoarse = std::int64_t{1} << (coarseShift - fineShift);
    auto fine = s.Query(
        "SELECT bucket, upto - count FROM (SELECT bucket, count, SUM(count) OVER (ORDER BY bucket DESC) AS "
        "upto"
        " FROM statistic_rank_counts WHERE name = $1 AND level = 0 AND bucket >= $2 AND bucket < $3) f"
        " WHERE upto > $4 ORDER BY bucket DESC LIMIT 1",
        {name, coarseBucket * finePerCoarse, (coarseBucket + 1) * finePerCoarse, start - aboveCoarse});
    if (fine.empty()) return std::nullopt;
    return PagePlace{fine[0].Int(0), aboveCoarse + fine[0].Int(1)};
}

}  // namespace

std::vector<Entry> Page(storage::Session& s, const std::string& name, std::int64_t start, int count) {
    std::vector<Entry> out;
    if (count <= 0 || start < 0) return out;
    if (start == 0) {
        out = Select(s, " ORDER BY s.value DESC, s.achieved_at, s.player_id LIMIT $2",
                     {name, std::int64_t{count}});
    } else {
        const auto place = Locate(s, name, start);
        if (!place) return out;
        // Only the players of the first bucket ahead of the start are skipped.
        const std::int64_t bucketEnd = (place->fineBucket + 1) * (std::int64_t{1} << fineShift);
        out = Select(s,
                     " AND s.value < $2 ORDER BY s.value DESC, s.achieved_at, s.player_id LIMIT $3 OFFSET $4",
                     {name, bucketEnd, std::int64_t{count}, start - place->above});
    }
    for (std::size_t i = 0; i < out.size(); ++i) out[i].position = start + static_cast<std::int64_t>(i);
    return out;
}

namespace {

// Up to `limit` entries ranked just before `pivot`, nearest first.
std::vector<Entry> Before(storage::Session& s, const std::string& name, const Entry& pivot, int limit) {
    if (limit <= 0) return {};
    auto out = Select(s,
                      " AND s.value = $2 AND (s.achieved_at, s.player_id) < ($3, $4)"
                      " ORDER BY s.achieved_at DESC, s.player_id DESC LIMIT $5",
                      {name, pivot.value, pivot.achievedAtMs, pivot.playerId, std::int64_t{limit}});
    if (static_cast<int>(out.size()) < limit) {
        auto higher =
            Select(s, " AND s.value > $2 ORDER BY s.value, s.achieved_at DESC, s.player_id DESC LIMIT $3",
                   {name, pivot.value, std::int64_t{limit - static_cast<int>(out.size())}});
        out.insert(out.end(), higher.begin(), higher.end());
    }
    return out;
}

// Up to `limit` entries ranked just after `pivot`, nearest first.
std::vector<Entry> After(storage::Session& s, const std::string& name, const Entry& pivot, int limit) {
    if (limit <= 0) return {};
    auto out = Select(s,
                      " AND s.value = $2 AND (s.achieved_at, s.player_id) > ($3, $4)"
                      " ORDER BY s.achieved_at, s.player_id LIMIT $5",
                      {name, pivot.value, pivot.achievedAtMs, pivot.playerId, std::int64_t{limit}});
    if (static_cast<int>(out.size()) < limit) {
        auto lower = Select(s, " AND s.value < $2 ORDER BY s.value DESC, s.achieved_at, s.player_id LIMIT $3",
                            {name, pivot.value, std::int64_t{limit - static_cast<int>(out.size())}});
        out.insert(out.end(), lower.begin(), lower.end());
    }
    return out;
}

std::optional<ProfileRecord> PlayerRecord(storage::Session& s, const std::string& playerId) {
    auto rows =
        s.Query(std::string("SELECT ") + ProfileColumns + " FROM players p WHERE p.id = $1", {playerId});
    if (rows.empty()) return std::nullopt;
    return ReadProfileRecord(rows[0], 0);
}

}  // namespace

std::vector<Entry> AroundPlayer(storage::Session& s, const std::string& name, const std::string& playerId,
                                int count) {
    std::vector<Entry> out;
    if (count <= 0) return out;
    auto own = Find(s, name, playerId);
    if (!own) {
        // Unranked: the player stands after everyone, preceded by the last ranked players.
        const std::int64_t total = CountPlayers(s, name);
        const int before = static_cast<int>(std::min<std::int64_t>(count - 1, total));
        out = Tail(s, name, total, before);
        Entry unranked{playerId, 0, 0, total, {}};
        if (auto record = PlayerRecord(s, playerId)) unranked.player = *record;
        out.push_back(std::move(unranked));
        return out;
    }
    if (auto record = PlayerRecord(s, playerId)) own->player = *record;
    const int wantBefore = (count - 1) / 2;
    auto before = Before(s, name, *own, count - 1);
    auto after = After(s, name, *own, count - 1);
    // Centre the player, then fill from whichever side has more entries.
    int takeBefore = std::min<int>(wantBefore, static_cast<int>(before.size()));
    int takeAfter = std::min<int>(count - 1 - takeBefore, static_cast<int>(after.size()));
    takeBefore = std::min<int>(count - 1 - takeAfter, static_cast<int>(before.size()));
    for (int i = takeBefore - 1; i >= 0; --i) {
        before[i].position = own->position - (i + 1);
        out.push_back(before[i]);
    }
    out.push_back(*own);
    for (int i = 0; i < takeAfter; ++i) {
        after[i].position = own->position + i + 1;
        out.push_back(after[i]);
    }
    return out;
}

}  // namespace riffline::server::leaderboard
