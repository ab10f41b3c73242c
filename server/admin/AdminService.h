// Title management shared by the command line (riffline-server admin ...) and the HTTP admin API
// (POST /Admin/{Operation} with X-SecretKey): title data, news, tags, bans, currency and item grants.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/storage/Database.h"

namespace riffline::server::admin {

// Sets a title-data entry, or removes it when `value` is nullopt.
void SetTitleData(storage::Database& db, const std::string& key, const std::optional<std::string>& value);
// Publishes a news item (now, when `publishedAtMs` is 0); returns its id.
std::string AddNews(storage::Database& db, const std::string& title, const std::string& body,
                    std::int64_t publishedAtMs = 0, const std::string& id = {});
// Throws std::runtime_error for an unknown player or an invalid tag.
void AddPlayerTag(storage::Database& db, const std::string& playerId, const std::string& tag);
void RemovePlayerTag(storage::Database& db, const std::string& playerId, const std::string& tag);
// Bans for `hours` (0: permanently); throws std::runtime_error for an unknown player.
void Ban(storage::Database& db, const std::string& playerId, std::int64_t hours, const std::string& reason);
void Unban(storage::Database& db, const std::string& playerId);
// Adds `amount` of a currency to the player's balance (negative: takes it away, never below zero);
// returns the new balance. Throws std::runtime_error (unknown player or currency, too little to take).
std::int64_t GrantCurrency(storage::Database& db, const std::string& playerId, const std::string& code, std::int64_t amount);
// Grants a catalog item (a bundle with its contents) free of charge; returns the item ids granted
// (none when the player already owns a unique item). Throws std::runtime_error.
std::vector<std::string> GrantItem(storage::Database& db, const std::string& playerId, const std::string& itemId);

// The HTTP admin API: runs `operation` with `body`, returns the "data" of the success envelope.
// Throws ApiError.
nlohmann::json RunAdminOperation(storage::Database& db, const std::string& operation, const nlohmann::json& body);

}  // namespace riffline::server::admin
