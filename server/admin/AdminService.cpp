#include "server/admin/AdminService.h"

#include <stdexcept>

#include "server/api/ApiError.h"
#include "server/api/Fields.h"
#include "server/core/Clock.h"
#include "server/data/PlayerStore.h"
#include "server/data/TitleStore.h"

namespace riffline::server::admin {

using nlohmann::json;

void SetTitleData(storage::Database& db, const std::string& key, const std::optional<std::string>& value) {
    if (key.empty() || key.size() > 128) throw std::runtime_error("title data keys are 1 to 128 characters long");
    db.Write([&](storage::Session& s) {
        if (value) title::SetData(s, key, *value);
        else title::RemoveData(s, key);
    });
}

std::string AddNews(storage::Database& db, const std::string& titleText, const std::string& body,
                    std::int64_t publishedAtMs, const std::string& id) {
    std::string out;
    db.Write([&](storage::Session& s) {
        out = title::PutNews(s, {id, publishedAtMs ? publishedAtMs : NowMs(), titleText, body});
    });
    return out;
}

void AddPlayerTag(storage::Database& db, const std::string& playerId, const std::string& tag) {
    if (!players::IsValidTag(tag)) throw std::runtime_error("a tag is 1 to 64 letters, digits, '_', '-' or '.'");
    bool found = false;
    db.Write([&](storage::Session& s) { found = players::AddTag(s, playerId, tag); });
    if (!found) throw std::runtime_error("no player " + playerId);
}

void RemovePlayerTag(storage::Database& db, const std::string& playerId, const std::string& tag) {
    db.Write([&](storage::Session& s) {
        s.Execute("DELETE FROM player_tags WHERE player_id = $1 AND tag = $2", {playerId, tag});
    });
}

void Ban(storage::Database& db, const std::string& playerId, std::int64_t hours, const std::string& reason) {
    const std::int64_t until = hours > 0 ? NowMs() + hours * 3600 * 1000 : INT64_MAX / 2;
    bool found = false;
    db.Write([&](storage::Session& s) { found = players::Ban(s, playerId, until, reason); });
    if (!found) throw std::runtime_error("no player " + playerId);
}

void Unban(storage::Database& db, const std::string& playerId) {
    db.Write([&](storage::Session& s) {
        s.Execute("UPDATE players SET banned_until = NULL, ban_reason = NULL WHERE id = $1", {playerId});
    });
}

json RunAdminOperation(storage::Database& db, const std::string& operation, const json& body) {
    try {
        if (operation == "SetTitleData") {
            SetTitleData(db, fields::RequireString(body, "Key"), fields::OptionalString(body, "Value"));
            return json::object();
        }
        if (operation == "AddNews") {
            const std::string id = AddNews(db, fields::RequireString(body, "Title"), fields::RequireString(body, "Body"));
            return {{"NewsId", id}};
        }
        if (operation == "AddPlayerTag") {
            AddPlayerTag(db, fields::RequireString(body, "PlayFabId"), fields::RequireString(body, "TagName"));
            return json::object();
        }
        if (operation == "RemovePlayerTag") {
            RemovePlayerTag(db, fields::RequireString(body, "PlayFabId"), fields::RequireString(body, "TagName"));
            return json::object();
        }
        if (operation == "BanUsers") {
            auto bans = body.find("Bans");
            if (bans == body.end() || !bans->is_array()) fields::Invalid("Bans", "Bans must be a list.");
            for (const json& ban : *bans) {
                if (!ban.is_object()) fields::Invalid("Bans", "Each ban must be an object.");
                Ban(db, fields::RequireString(ban, "PlayFabId"), fields::OptionalInt(ban, "DurationInHours", 0, 1000000).value_or(0),
                    fields::OptionalString(ban, "Reason").value_or(""));
            }
            return json::object();
        }
    } catch (const ApiError&) {
        throw;
    } catch (const storage::StorageError&) {
        throw;
    } catch (const storage::ConflictError&) {
        throw;
    } catch (const std::runtime_error& e) {
        throw ApiError(ErrorCode::INVALID_PARAMS, e.what());
    }
    throw ApiError(ErrorCode::API_NOT_FOUND, "No admin operation named " + operation);
}

}  // namespace riffline::server::admin
