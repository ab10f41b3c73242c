// GetLeaderboard and GetLeaderboardAroundPlayer.
#include "server/api/ApiError.h"
#include "server/api/Fields.h"
#include "server/api/OperationRegistry.h"
#include "server/api/ServiceContext.h"
#include "server/auth/PlayerProfiles.h"
#include "server/data/PlayerStore.h"
#include "server/stats/Leaderboard.h"

namespace riffline::server {

using nlohmann::json;

namespace {

std::string StatisticName(const json& body) {
    std::string name = fields::RequireString(body, "StatisticName");
    if (name.empty() || name.size() > 128)
        fields::Invalid("StatisticName", "The statistic name must be 1 to 128 characters long.");
    return name;
}

// The rows of a page. Every profile fact comes with the entries; only tags, where the viewer may see
// them, cost a statement of their own.
json Render(RequestContext& ctx, storage::Session& s, const std::vector<leaderboard::Entry>& entries) {
    const ProfileConstraints asked = ParseProfileConstraints(ctx.body);
    const auto& options = ctx.services.options;
    json list = json::array();
    for (const auto& entry : entries) {
        json row = {{"PlayFabId", entry.playerId}, {"StatValue", entry.value}, {"Position", entry.position}};
        if (!entry.player.playerId.empty()) {
            if (entry.player.displayName) row["DisplayName"] = *entry.player.displayName;
            const auto visible =
                VisibleConstraints(asked, entry.playerId == ctx.playerId, options.publicProfileFields);
            row["Profile"] = RenderProfile(s, entry.player, visible, options.titleId);
        }
        list.push_back(std::move(row));
    }
    return list;
}

json GetLeaderboard(RequestContext& ctx) {
    const std::string name = StatisticName(ctx.body);
    const std::int64_t start =
        fields::RequireInt(ctx.body, "StartPosition", 0, leaderboard::MaxStartPosition);
    const int count = static_cast<int>(fields::OptionalInt(ctx.body, "MaxResultsCount", 0, 100).value_or(10));
    fields::OptionalInt(ctx.body, "Version", 0, INT32_MAX);
    json list;
    ctx.services.db->Read(
        [&](storage::Session& s) { list = Render(ctx, s, leaderboard::Page(s, name, start, count)); });
    return {{"Leaderboard", list}, {"Version", 0}};
}

json GetLeaderboardAroundPlayer(RequestContext& ctx) {
    const std::string name = StatisticName(ctx.body);
    const std::string playerId = fields::OptionalString(ctx.body, "PlayFabId").value_or(ctx.playerId);
    const int count = static_cast<int>(fields::OptionalInt(ctx.body, "MaxResultsCount", 0, 100).value_or(10));
    fields::OptionalInt(ctx.body, "Version", 0, INT32_MAX);
    json list;
    ctx.services.db->Read([&](storage::Session& s) {
        if (!players::Exists(s, playerId)) throw ApiError(ErrorCode::ACCOUNT_NOT_FOUND, "User not found");
        list = Render(ctx, s, leaderboard::AroundPlayer(s, name, playerId, count));
    });
    return {{"Leaderboard", list}, {"Version", 0}};
}

}  // namespace

void RegisterLeaderboardOperations(OperationRegistry& registry) {
    registry.Register("GetLeaderboard", {true, GetLeaderboard});
    registry.Register("GetLeaderboardAroundPlayer", {true, GetLeaderboardAroundPlayer});
}

}  // namespace riffline::server
