// Title management shared by the command line (riffline-server admin ...) and the HTTP admin API
// (POST /Admin/{Operation} with X-SecretKey): title data, news, tags, bans.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

// The HTTP admin API: runs `operation` with `body`, returns the "data" of the success envelope.
// Throws ApiError.
nlohmann::json RunAdminOperation(storage::Database& db, const std::string& operation, const nlohmann::json& body);

}  // namespace riffline::server::admin
