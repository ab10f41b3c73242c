// Player rows: existence, tags and bans.
#pragma once

#include <cstdint>
#include <string>

#include "server/storage/Database.h"

namespace riffline::server::players {

bool Exists(storage::Session& s, const std::string& playerId);
// Adds `tag` to the player (no change when present). Returns false when there is no such player.
bool AddTag(storage::Session& s, const std::string& playerId, const std::string& tag);
// Bans the player until `untilMs` (sign-in and existing sessions refused); revokes their sessions.
bool Ban(storage::Session& s, const std::string& playerId, std::int64_t untilMs, const std::string& reason);
// True for a tag the service accepts: 1 to 64 characters of letters, digits, '_', '-', '.'.
bool IsValidTag(const std::string& tag);

}  // namespace riffline::server::players
