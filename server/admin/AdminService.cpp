#include "server/admin/AdminService.h"

#include <stdexcept>

#include "server/api/ApiError.h"
#include "server/api/Fields.h"
#include "server/core/Clock.h"
#include "server/data/PlayerStore.h"
#include "server/economy/Catalog.h"
#include "server/economy/Inventory.h"
#include "server/economy/Wallet.h"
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

std::int64_t GrantCurrency(storage::Database& db, const std::string& playerId, const std::string& code, std::int64_t amount) {
    std::int64_t balance = 0;
    db.Write([&](storage::Session& s) {
        if (!players::Exists(s, playerId)) throw std::runtime_error("no player " + playerId);
        storage::LockPlayerRow(s, playerId);
        auto currency = economy::FindCurrency(s, code);
        if (!currency) throw std::runtime_error("no currency " + code);
        try {
            balance = economy::Add(s, playerId, *currency, amount, NowMs());
        } catch (const ApiError& e) {
            throw std::runtime_error(e.what());
        }
    });
    return balance;
}

std::vector<std::string> GrantItem(storage::Database& db, const std::string& playerId, const std::string& itemId) {
    std::vector<std::string> granted;
    db.Write([&](storage::Session& s) {
        granted.clear();
        if (!players::Exists(s, playerId)) throw std::runtime_error("no player " + playerId);
        storage::LockPlayerRow(s, playerId);
        auto item = economy::FindItem(s, itemId);
        if (!item) throw std::runtime_error("no catalog item " + itemId);
        for (const auto& instance : economy::Grant(s, playerId, *item, std::nullopt, 0, NowMs(), std::string("Granted by an operator"))) {
            granted.push_back(instance.itemId);
        }
    });
    return granted;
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
        if (operation == "AddUserVirtualCurrency") {
            const std::string player = fields::RequireString(body, "PlayFabId");
            const std::string code = fields::RequireString(body, "VirtualCurrency");
            const std::int64_t amount = fields::RequireInt(body, "Amount", -economy::MAX_BALANCE, economy::MAX_BALANCE);
            const std::int64_t balance = GrantCurrency(db, player, code, amount);
            return {{"PlayFabId", player}, {"VirtualCurrency", code}, {"BalanceChange", amount}, {"Balance", balance}};
        }
        if (operation == "GrantItemsToUsers") {
            auto grants = body.find("ItemGrants");
            if (grants == body.end() || !grants->is_array()) fields::Invalid("ItemGrants", "ItemGrants must be a list.");
            json results = json::array();
            for (const json& grant : *grants) {
                if (!grant.is_object()) fields::Invalid("ItemGrants", "Each grant must be an object.");
                const std::string player = fields::RequireString(grant, "PlayFabId");
                const std::string item = fields::RequireString(grant, "ItemId");
                const auto granted = GrantItem(db, player, item);
                results.push_back({{"PlayFabId", player}, {"ItemId", item}, {"Result", !granted.empty()}, {"Granted", granted}});
            }
            return {{"ItemGrantResults", results}};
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
