#include "server/data/UserDataStore.h"

#include "server/core/Clock.h"

namespace riffline::server::userdata {

namespace {
std::int64_t KindValue(Kind kind) {
    return kind == Kind::READ_ONLY ? 1 : 0;
}

void BumpVersion(storage::Session& s, const std::string& playerId) {
    s.Execute("UPDATE players SET data_version = data_version + 1 WHERE id = $1", {playerId});
}
}  // namespace

std::map<std::string, Record> Load(storage::Session& s, const std::string& playerId, Kind kind,
                                   const std::optional<std::vector<std::string>>& keys, bool publicOnly) {
    std::map<std::string, Record> out;
    auto take = [&](const storage::Row& row) {
        if (publicOnly && row.Text(2) != "Public") return;
        out[row.Text(0)] = Record{row.Text(1), row.Text(2), row.Int(3)};
    };
    if (!keys) {
        for (const auto& row : s.Query("SELECT key, value, permission, updated_at FROM user_data"
                                       " WHERE player_id = $1 AND read_only = $2",
                                       {playerId, KindValue(kind)})) {
            take(row);
        }
        return out;
    }
    for (const std::string& key : *keys) {
        for (const auto& row : s.Query("SELECT key, value, permission, updated_at FROM user_data"
                                       " WHERE player_id = $1 AND read_only = $2 AND key = $3",
                                       {playerId, KindValue(kind), key})) {
            take(row);
        }
    }
    return out;
}

std::optional<Record> Get(storage::Session& s, const std::string& playerId, Kind kind,
                          const std::string& key) {
    auto found = Load(s, playerId, kind, std::vector<std::string>{key}, false);
    if (found.empty()) return std::nullopt;
    return found.begin()->second;
}

void Put(storage::Session& s, const std::string& playerId, Kind kind, const std::string& key,
         const std::string& value, const std::string& permission) {
    s.Execute(
        "INSERT INTO user_data (player_id, read_only, key, value, permission, updated_at) VALUES ($1, $2, "
        "$3, $4, $5, $6)"
        " ON CONFLICT (player_id, read_only, key) DO UPDATE SET value = excluded.value,"
        " permission = excluded.permission, updated_at = excluded.updated_at",
        {playerId, KindValue(kind), key, value, permission, NowMs()});
    BumpVersion(s, playerId);
}

void Remove(storage::Session& s, const std::string& playerId, Kind kind, const std::string& key) {
    if (s.Execute("DELETE FROM user_data WHERE player_id = $1 AND read_only = $2 AND key = $3",
                  {playerId, KindValue(kind), key}) > 0) {
        BumpVersion(s, playerId);
    }
}

std::int64_t DataVersion(storage::Session& s, const std::string& playerId) {
    auto rows = s.Query("SELECT data_version FROM players WHERE id = $1", {playerId});
    return rows.empty() ? 0 : rows[0].Int(0);
}

Usage UsageOf(storage::Session& s, const std::string& playerId, Kind kind) {
    // Bytes, not characters: SQLite counts a text's bytes as a blob, PostgreSQL with octet_length.
    const char* sql =
        s.GetDialect() == storage::Dialect::POSTGRES
            ? "SELECT COUNT(*), COALESCE(SUM(octet_length(key) + octet_length(value)), 0) FROM user_data"
              " WHERE player_id = $1 AND read_only = $2"
            : "SELECT COUNT(*), COALESCE(SUM(length(CAST(key AS BLOB)) + length(CAST(value AS BLOB))), 0)"
              " FROM user_data WHERE player_id = $1 AND read_only = $2";
    auto rows = s.Query(sql, {playerId, std::int64_t{kind == Kind::READ_ONLY ? 1 : 0}});
    if (rows.empty()) return {};
    return {rows[0].Int(0), rows[0].Int(1)};
}

}  // namespace riffline::server::userdata
