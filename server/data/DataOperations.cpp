// Title data, title news and player data operations.
#include "server/api/ApiError.h"
#include "server/api/Fields.h"
#include "server/api/OperationRegistry.h"
#include "server/api/ServiceContext.h"
#include "server/core/Clock.h"
#include "server/data/PlayerStore.h"
#include "server/data/TitleStore.h"
#include "server/data/UserDataStore.h"

namespace riffline::server {

using nlohmann::json;

namespace {

constexpr std::size_t maxKeyLength = 128;
constexpr std::size_t maxValueBytes = 10000;
constexpr std::size_t maxKeysPerUpdate = 10;

json GetTitleData(RequestContext& ctx) {
    const auto keys = fields::OptionalStringList(ctx.body, "Keys");
    fields::OptionalString(ctx.body, "OverrideLabel");
    std::map<std::string, std::string> data;
    ctx.services.db->Read([&](storage::Session& s) { data = title::GetData(s, keys); });
    json out = json::object();
    for (auto& [key, value] : data) out[key] = value;
    return {{"Data", out}};
}

json GetTitleNews(RequestContext& ctx) {
    const int count = static_cast<int>(fields::OptionalInt(ctx.body, "Count", 0, 100).value_or(10));
    std::vector<title::NewsItem> items;
    ctx.services.db->Read([&](storage::Session& s) { items = title::LatestNews(s, count); });
    json news = json::array();
    for (const auto& item : items) {
        news.push_back({{"NewsId", item.id},
                        {"Timestamp", FormatIsoTime(item.publishedAtMs)},
                        {"Title", item.title},
                        {"Body", item.body}});
    }
    return {{"News", news}};
}

json ReadUserData(RequestContext& ctx, userdata::Kind kind) {
    const auto keys = fields::OptionalStringList(ctx.body, "Keys");
    const std::string playerId = fields::OptionalString(ctx.body, "PlayFabId").value_or(ctx.playerId);
    const auto ifChangedFrom =
        fields::OptionalInt(ctx.body, "IfChangedFromDataVersion", INT64_MIN, INT64_MAX);
    const bool other = playerId != ctx.playerId;
    json out;
    ctx.services.db->Read([&](storage::Session& s) {
        if (!players::Exists(s, playerId)) throw ApiError(ErrorCode::ACCOUNT_NOT_FOUND, "User not found");
        const std::int64_t version = userdata::DataVersion(s, playerId);
        json data = json::object();
        if (!ifChangedFrom || version > *ifChangedFrom) {
            for (auto& [key, record] : userdata::Load(s, playerId, kind, keys, other)) {
                data[key] = {{"Value", record.value},
                             {"LastUpdated", FormatIsoTime(record.updatedAtMs)},
                             {"Permission", record.permission}};
            }
        }
        out = {{"Data", data}, {"DataVersion", version}};
    });
    return out;
}

// A change that leaves the player's data above a limit is refused (and rolled back) when it grew that
// way; shrinking data that is over a lowered limit is always allowed.
void RefuseGrowthBeyondLimits(const userdata::Usage& before, const userdata::Usage& after,
                              const ServerOptions& options) {
    const bool tooManyKeys = after.keys > options.userDataMaxKeys && after.keys > before.keys;
    const bool tooManyBytes =
        after.bytes > static_cast<std::int64_t>(options.userDataMaxBytes) && after.bytes > before.bytes;
    if (tooManyKeys || tooManyBytes) {
        fields::Invalid("Data", "A player's data may hold at most " +
                                    std::to_string(options.userDataMaxKeys) + " keys and " +
                                    std::to_string(options.userDataMaxBytes) + " bytes.");
    }
}

// Clients write their own user data. Keys under "stats_" hold the results the service has accepted and
// are written by the service alone, so a client cannot forge its best results.
json UpdateUserData(RequestContext& ctx) {
    const json* data = fields::OptionalObject(ctx.body, "Data");
    const auto toRemove =
        fields::OptionalStringList(ctx.body, "KeysToRemove").value_or(std::vector<std::string>{});
    const std::string permission = fields::OptionalString(ctx.body, "Permission").value_or("Private");
    if (permission != "Public" && permission != "Private")
        fields::Invalid("Permission", "Permission must be Public or Private.");
    std::vector<std::pair<std::string, std::optional<std::string>>> changes;
    if (data) {
        for (auto it = data->begin(); it != data->end(); ++it) {
            if (it->is_null())
                changes.emplace_back(it.key(), std::nullopt);
            else if (it->is_string())
                changes.emplace_back(it.key(), it->get<std::string>());
            else
                fields::Invalid("Data", "Every value must be a string or null.");
        }
    }
    for (const auto& key : toRemove) changes.emplace_back(key, std::nullopt);
    if (changes.size() > maxKeysPerUpdate)
        fields::Invalid("Data", "At most 10 keys may change in one request.");
    for (const auto& [key, value] : changes) {
        if (key.empty() || key.size() > maxKeyLength)
            fields::Invalid("Data", "Keys must be 1 to 128 characters long.");
        if (key.rfind("stats_", 0) == 0)
            throw ApiError(ErrorCode::NOT_AUTHORIZED, "Keys starting with stats_ are kept by the service.");
        if (value && value->size() > maxValueBytes)
            fields::Invalid("Data", "A value may hold at most 10000 bytes.");
    }
    std::int64_t version = 0;
    ctx.services.db->Write([&](storage::Session& s) {
        storage::LockPlayerRow(s, ctx.playerId);
        const userdata::Usage before = userdata::UsageOf(s, ctx.playerId, userdata::Kind::USER);
        for (const auto& [key, value] : changes) {
            if (value)
                userdata::Put(s, ctx.playerId, userdata::Kind::USER, key, *value, permission);
            else
                userdata::Remove(s, ctx.playerId, userdata::Kind::USER, key);
        }
        RefuseGrowthBeyondLimits(before, userdata::UsageOf(s, ctx.playerId, userdata::Kind::USER),
                                 ctx.services.options);
        version = userdata::DataVersion(s, ctx.playerId);
    });
    return {{"DataVersion", version}};
}

}  // namespace

void RegisterDataOperations(OperationRegistry& registry) {
    registry.Register("GetTitleData", {true, GetTitleData});
    registry.Register("GetTitleNews", {true, GetTitleNews});
    registry.Register("GetUserData",
                      {true, [](RequestContext& c) { return ReadUserData(c, userdata::Kind::USER); }});
    registry.Register("GetUserReadOnlyData",
                      {true, [](RequestContext& c) { return ReadUserData(c, userdata::Kind::READ_ONLY); }});
    registry.Register("UpdateUserData", {true, UpdateUserData});
}

}  // namespace riffline::server
