#include "server/data/PlayerStore.h"

#include "server/core/Clock.h"

namespace riffline::server::players {

bool Exists(storage::Session& s, const std::string& playerId) {
    return !s.Query("SELECT id FROM players WHERE id = $1", {playerId}).empty();
}

bool AddTag(storage::Session& s, const std::string& playerId, const std::string& tag) {
    if (!Exists(s, playerId)) return false;
    s.Execute("INSERT INTO player_tags (player_id, tag, created_at) VALUES ($1, $2, $3)"
              " ON CONFLICT (player_id, tag) DO NOTHING",
              {playerId, tag, NowMs()});
    return true;
}

bool Ban(storage::Session& s, const std::string& playerId, std::int64_t untilMs, const std::string& reason) {
    if (s.Execute("UPDATE players SET banned_until = $2, ban_reason = $3 WHERE id = $1", {playerId, untilMs, reason}) == 0) {
        return false;
    }
    s.Execute("DELETE FROM sessions WHERE player_id = $1", {playerId});
    return true;
}

bool IsValidTag(const std::string& tag) {
    if (tag.empty() || tag.size() > 64) return false;
    for (char c : tag) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace riffline::server::players
