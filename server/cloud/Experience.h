// Player experience and levels, kept in read-only user data "level" as
// {"level", "currentExp", "previousLevelExpMark", "nextLevelExpMark"}.
// Level L begins at 50 * L * (L - 1) experience: 0, 100, 300, 600, 1000, ...
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "server/storage/Database.h"

namespace riffline::server::experience {

std::int64_t LevelStart(std::int64_t level);
std::int64_t LevelFor(std::int64_t exp);
nlohmann::json LevelRecord(std::int64_t exp);
// Experience for a finished play: 10, plus 3 per perfect, 2 per good and 1 per fair hit.
std::int64_t ForResult(std::int64_t perfect, std::int64_t good, std::int64_t fair);
// Adds `amount` to the player's experience inside the caller's transaction; returns the new record.
nlohmann::json Grant(storage::Session& s, const std::string& playerId, std::int64_t amount);

}  // namespace riffline::server::experience
