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
void ShiftCount(storage::Session& s, const std::string& name, int level, std::int64_t bucket, std::int64_t delta) {
    s.Execute("INSERT INTO statistic_rank_counts (name, level, bucket, count) VALUES ($1, $2, $3, $4)"
              " ON CONFLICT (name, level, bucket) DO UPDATE SET count = statistic_rank_counts.count + excluded.count",
              {name, std::int64_t{level}, bucket, delta});
}

void MoveCounts(storage::Session& s, const std::string& name, std::optional<std::int64_t> from, std::int64_t to) {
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
    auto rows = s.Query("SELECT COALESCE(SUM(count), 0) FROM statistic_rank_counts WHERE name = $1 AND level = 1", {name});
    return rows.empty() ? 0 : rows[0].Int(0);
}

std::optional<Entry> Find(storage::Session& s, const std::string& name, const std::string& playerId) {
    // One statement, so the player's row and every count come from one snapshot even while others write:
    // players in higher coarse buckets + in higher fine buckets of the same coarse bucket + higher values
    // in the same fine bucket + equal values ordered first.
    auto rows = s.Query(
        "WITH own AS (SELECT value AS v, achieved_at AS a FROM statistics WHERE name = $1 AND player_id = $2)"
        " SELECT own.v, own.a,"
        " (SELECT COALESCE(SUM(c.count), 0) FROM statistic_rank_counts c"
        "   WHERE c.name = $1 AND c.level = 1 AND c.bucket > (own.v >> 10)),"
        " (SELECT COALESCE(SUM(c.count), 0) FROM statistic_rank_counts c"
        "   WHERE c.name = $1 AND c.level = 0 AND c.bucket > (own.v >> 4) AND c.bucket < (((own.v >> 10) + 1) << 6)),"
        " (SELECT COUNT(*) FROM statistics r WHERE r.name = $1 AND r.value > own.v AND r.value < (((own.v >> 4) + 1) << 4)),"
        " (SELECT COUNT(*) FROM statistics r WHERE r.name = $1 AND r.value = own.v AND (r.achieved_at, r.player_id) < (own.a, $2))"
        " FROM own",
        {name, playerId});
    if (rows.empty()) return std::nullopt;
    const storage::Row& r = rows[0];
    return Entry{playerId, r.Int(0), r.Int(1), r.Int(2) + r.Int(3) + r.Int(4) + r.Int(5)};
}

namespace {

// The last `count` ranked entries, in rank order, read from the end of the index.
std::vector<Entry> Tail(storage::Session& s, const std::string& name, std::int64_t total, int count) {
    std::vector<Entry> out;
    for (const auto& row : s.Query("SELECT player_id, value, achieved_at FROM statistics WHERE name = $1"
                                   " ORDER BY value, achieved_at DESC, player_id DESC LIMIT $2",
                                   {name, std::int64_t{count}})) {
        out.push_back({row.Text(0), row.Int(1), row.Int(2), 0});
    }
    std::reverse(out.begin(), out.end());
    for (std::size_t i = 0; i < out.size(); ++i) out[i].position = total - static_cast<std::int64_t>(out.size() - i);
    return out;
}

}  // namespace

std::vector<Entry> Page(storage::Session& s, const std::string& name, std::int64_t start, int count) {
    std::vector<Entry> out;
    std::int64_t position = start;
    for (const auto& row : s.Query("SELECT player_id, value, achieved_at FROM statistics WHERE name = $1"
                                   " ORDER BY value DESC, achieved_at, player_id LIMIT $2 OFFSET $3",
                                   {name, std::int64_t{count}, start})) {
        out.push_back({row.Text(0), row.Int(1), row.Int(2), position++});
    }
    return out;
}

namespace {

// Up to `limit` entries ranked just before `pivot`, nearest first.
std::vector<Entry> Before(storage::Session& s, const std::string& name, const Entry& pivot, int limit) {
    std::vector<Entry> out;
    if (limit <= 0) return out;
    for (const auto& row : s.Query("SELECT player_id, value, achieved_at FROM statistics WHERE name = $1 AND value = $2"
                                   " AND (achieved_at, player_id) < ($3, $4)"
                                   " ORDER BY achieved_at DESC, player_id DESC LIMIT $5",
                                   {name, pivot.value, pivot.achievedAtMs, pivot.playerId, std::int64_t{limit}})) {
        out.push_back({row.Text(0), row.Int(1), row.Int(2), 0});
    }
    if (static_cast<int>(out.size()) < limit) {
        for (const auto& row : s.Query("SELECT player_id, value, achieved_at FROM statistics WHERE name = $1 AND value > $2"
                                       " ORDER BY value, achieved_at DESC, player_id DESC LIMIT $3",
                                       {name, pivot.value, std::int64_t{limit - static_cast<int>(out.size())}})) {
            out.push_back({row.Text(0), row.Int(1), row.Int(2), 0});
        }
    }
    return out;
}

// Up to `limit` entries ranked just after `pivot`, nearest first.
std::vector<Entry> After(storage::Session& s, const std::string& name, const Entry& pivot, int limit) {
    std::vector<Entry> out;
    if (limit <= 0) return out;
    for (const auto& row : s.Query("SELECT player_id, value, achieved_at FROM statistics WHERE name = $1 AND value = $2"
                                   " AND (achieved_at, player_id) > ($3, $4)"
                                   " ORDER BY achieved_at, player_id LIMIT $5",
                                   {name, pivot.value, pivot.achievedAtMs, pivot.playerId, std::int64_t{limit}})) {
        out.push_back({row.Text(0), row.Int(1), row.Int(2), 0});
    }
    if (static_cast<int>(out.size()) < limit) {
        for (const auto& row : s.Query("SELECT player_id, value, achieved_at FROM statistics WHERE name = $1 AND value < $2"
                                       " ORDER BY value DESC, achieved_at, player_id LIMIT $3",
                                       {name, pivot.value, std::int64_t{limit - static_cast<int>(out.size())}})) {
            out.push_back({row.Text(0), row.Int(1), row.Int(2), 0});
        }
    }
    return out;
}

}  // namespace

std::vector<Entry> AroundPlayer(storage::Session& s, const std::string& name, const std::string& playerId, int count) {
    std::vector<Entry> out;
    if (count <= 0) return out;
    auto own = Find(s, name, playerId);
    if (!own) {
        // Unranked: the player stands after everyone, preceded by the last ranked players.
        const std::int64_t total = CountPlayers(s, name);
        const int before = static_cast<int>(std::min<std::int64_t>(count - 1, total));
        out = Tail(s, name, total, before);
        out.push_back({playerId, 0, 0, total});
        return out;
    }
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
