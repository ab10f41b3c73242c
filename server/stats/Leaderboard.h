// Statistics and their leaderboards. A statistic keeps each player's best value; ranks go by value
// (highest first), then by who reached the value first, then by player id, so ties are stable.
// A rank is a sum of per-bucket player counts (kept in the same transaction as the values) plus a short
// range count inside the player's bucket. A page starts where the bucket counts place its first position
// and is read over the (name, value DESC, achieved_at, player_id) index from there, with the players'
// profile facts joined in the same statement, so neither its cost nor its statement count grows with the
// position or the page size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/auth/PlayerProfiles.h"
#include "server/storage/Database.h"

namespace riffline::server::leaderboard {

struct Entry {
    std::string playerId;
    std::int64_t value;
    std::int64_t achievedAtMs;
    std::int64_t position;  // 0-based
    ProfileRecord player;   // filled by Page and AroundPlayer (Find leaves it empty)
};

// The statistic that ranks a track's results: "score_" + the track's identifier.
inline std::string TrackStatisticName(const std::string& trackId) {
    return "score_" + trackId;
}

// The highest StartPosition a page may begin at.
constexpr std::int64_t MaxStartPosition = 10'000'000;

// Raises the player's statistic to `value` when it is higher than the kept one (or absent).
// Returns true when it changed. The only writer of statistics: it keeps the rank counts in step.
bool UpdateBest(storage::Session& s, const std::string& name, const std::string& playerId, std::int64_t value,
                std::int64_t nowMs);
// The player's entry with its position, or nullopt when the player has no value.
std::optional<Entry> Find(storage::Session& s, const std::string& name, const std::string& playerId);
// The entry of the player whose display name key (names::CheckedName::key) is `nameKey`, with its position
// and profile facts, in one statement; nullopt when no such player has a value. Bounded: one player at most.
std::optional<Entry> FindByNameKey(storage::Session& s, const std::string& name, const std::string& nameKey);
// `count` entries from 0-based position `start`.
std::vector<Entry> Page(storage::Session& s, const std::string& name, std::int64_t start, int count);
// Up to `count` entries around the player's (the player's own entry in the middle where possible).
// A player without a value appears after the last ranked player, with value 0.
std::vector<Entry> AroundPlayer(storage::Session& s, const std::string& name, const std::string& playerId,
                                int count);
// Players with a value, from the bucket counts.
std::int64_t CountPlayers(storage::Session& s, const std::string& name);

}  // namespace riffline::server::leaderboard
