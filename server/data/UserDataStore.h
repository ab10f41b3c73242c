// Per-player key/value data in two kinds: user data (clients may write it) and read-only user data
// (only the service's own functions write it). Each record is Public or Private; other players see
// Public records only. Every change raises the player's data version.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/storage/Database.h"

namespace riffline::server::userdata {

struct Record {
    std::string value;
    std::string permission;  // "Public" or "Private"
    std::int64_t updatedAtMs;
};

enum class Kind { USER, READ_ONLY };

std::map<std::string, Record> Load(storage::Session& s, const std::string& playerId, Kind kind,
                                   const std::optional<std::vector<std::string>>& keys, bool publicOnly);
std::optional<Record> Get(storage::Session& s, const std::string& playerId, Kind kind,
                          const std::string& key);
void Put(storage::Session& s, const std::string& playerId, Kind kind, const std::string& key,
         const std::string& value, const std::string& permission);
void Remove(storage::Session& s, const std::string& playerId, Kind kind, const std::string& key);
std::int64_t DataVersion(storage::Session& s, const std::string& playerId);

// How much a player keeps of one kind: records, and bytes of their keys and values.
struct Usage {
    std::int64_t keys = 0;
    std::int64_t bytes = 0;
};
Usage UsageOf(storage::Session& s, const std::string& playerId, Kind kind);

}  // namespace riffline::server::userdata
