#include "server/auth/PlayerProfiles.h"

#include "server/api/Fields.h"
#include "server/core/Clock.h"

namespace riffline::server {

using nlohmann::json;

ProfileConstraints ParseProfileConstraints(const json& body) {
    ProfileConstraints c;
    const json* given = fields::OptionalObject(body, "ProfileConstraints");
    if (!given) return c;
    auto flag = [&](const char* name) { return fields::OptionalBool(*given, name).value_or(false); };
    c.showDisplayName = flag("ShowDisplayName");
    c.showCreated = flag("ShowCreated");
    c.showLastLogin = flag("ShowLastLogin");
    c.showLocations = flag("ShowLocations");
    c.showOrigination = flag("ShowOrigination");
    c.showTags = flag("ShowTags");
    c.showTotalValueToDateInUsd = flag("ShowTotalValueToDateInUsd");
    return c;
}

std::string QualifiedTag(const std::string& titleId, const std::string& tag) { return "title." + titleId + "." + tag; }

std::optional<json> BuildProfile(storage::Session& session, const std::string& playerId,
                                 const ProfileConstraints& c, const std::string& titleId) {
    auto rows = session.Query(
        "SELECT display_name, created_at, last_login_at, origination, total_value_usd_cents FROM players WHERE id = $1",
        {playerId});
    if (rows.empty()) return std::nullopt;
    const storage::Row& p = rows[0];
    json profile = {{"PlayerId", playerId}, {"TitleId", titleId}};
    if (c.showDisplayName && !p.IsNull(0)) profile["DisplayName"] = p.Text(0);
    if (c.showCreated) profile["Created"] = FormatIsoTime(p.Int(1));
    if (c.showLastLogin && !p.IsNull(2)) profile["LastLogin"] = FormatIsoTime(p.Int(2));
    // The service records no player locations, so the list is always empty.
    if (c.showLocations) profile["Locations"] = json::array();
    if (c.showOrigination) profile["Origination"] = p.Text(3);
    if (c.showTotalValueToDateInUsd) profile["TotalValueToDateInUSD"] = p.Int(4) / 100;
    if (c.showTags) {
        json tags = json::array();
        for (const auto& t : session.Query("SELECT tag FROM player_tags WHERE player_id = $1 ORDER BY tag", {playerId})) {
            tags.push_back({{"TagValue", QualifiedTag(titleId, t.Text(0))}});
        }
        profile["Tags"] = std::move(tags);
    }
    return profile;
}

}  // namespace riffline::server
