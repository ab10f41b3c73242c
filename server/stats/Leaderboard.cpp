#include "server/stats/Leaderboard.h"

#include <algorithm>

namespace riffline::server::leaderboard {

bool UpdateBest(storage::Session& s, const std::string& name, const std::string& playerId, std::int64_t value,
                std::int64_t nowMs) {
    return s.Execute(
               "INSERT INTO statistics (name, player_id, value, achieved_at) VALUES ($1, $2, $3, $4)"
               " ON CONFLICT (name, player_id) DO UPDATE SET value = excluded.value, achieved_at = excluded.achieved_at"
               " WHERE excluded.value > statistics.value",
               {name, playerId, value, nowMs}) > 0;
}

std::int64_t CountPlayers(storage::Session& s, const std::string& name) {
    auto rows = s.Query("SELECT COUNT(*) FROM statistics WHERE name = $1", {name});
    return rows.empty() ? 0 : rows[0].Int(0);
}

std::optional<Entry> Find(storage::Session& s, const std::string& name, const std::string& playerId) {
    auto own = s.Query("SELECT value, achieved_at FROM statistics WHERE name = $1 AND player_id = $2", {name, playerId});
    if (own.empty()) return std::nullopt;
    Entry entry{playerId, own[0].Int(0), own[0].Int(1), 0};
    // Two range counts over the rank index: everyone with a higher value, and everyone with the same
    // value who is ordered first.
    auto higher = s.Query("SELECT COUNT(*) FROM statistics WHERE name = $1 AND value > $2", {name, entry.value});
    auto tiedBefore = s.Query(
        "SELECT COUNT(*) FROM statistics WHERE name = $1 AND value = $2 AND (achieved_at, player_id) < ($3, $4)",
        {name, entry.value, entry.achievedAtMs, playerId});
    entry.position = higher[0].Int(0) + tiedBefore[0].Int(0);
    return entry;
}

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
        out = Page(s, name, total - before, before);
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
