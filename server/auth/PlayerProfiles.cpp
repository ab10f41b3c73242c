#include "server/auth/PlayerProfiles.h"

#include <algorithm>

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

ProfileConstraints VisibleConstraints(const ProfileConstraints& asked, bool ownProfile,
                                      const std::vector<std::string>& publicFields) {
    if (ownProfile) return asked;
    auto isPublic = [&](const char* field) {
        return std::find(publicFields.begin(), publicFields.end(), field) != publicFields.end();
    };
    ProfileConstraints c;
    c.showDisplayName = asked.showDisplayName;
    c.showCreated = asked.showCreated && isPublic("Created");
    c.showLastLogin = asked.showLastLogin && isPublic("LastLogin");
    c.showLocations = asked.showLocations && isPublic("Locations");
    c.showOrigination = asked.showOrigination && isPublic("Origination");
    c.showTags = asked.showTags && isPublic("Tags");
    c.showTotalValueToDateInUsd = asked.showTotalValueToDateInUsd && isPublic("TotalValueToDateInUSD");
    return c;
}

bool IsPublicProfileFieldName(const std::string& name) {
    for (const char* known :
         {"Created", "LastLogin", "Locations", "Origination", "Tags", "TotalValueToDateInUSD"}) {
        if (name == known) return true;
    }
    return false;
}

std::string QualifiedTag(const std::string& titleId, const std::string& tag) {
    return "title." + titleId + "." + tag;
}

ProfileRecord ReadProfileRecord(const storage::Row& row, std::size_t first) {
    ProfileRecord r;
    r.playerId = row.Text(first);
    if (!row.IsNull(first + 1)) r.displayName = row.Text(first + 1);
    r.createdAtMs = row.Int(first + 2);
    if (!row.IsNull(first + 3)) r.lastLoginAtMs = row.Int(first + 3);
    r.origination = row.Text(first + 4);
    r.totalValueCents = row.Int(first + 5);
    return r;
}

json RenderProfile(storage::Session& session, const ProfileRecord& r, const ProfileConstraints& c,
                   const std::string& titleId) {
    json profile = {{"PlayerId", r.playerId}, {"TitleId", titleId}};
    if (c.showDisplayName && r.displayName) profile["DisplayName"] = *r.displayName;
    if (c.showCreated) profile["Created"] = FormatIsoTime(r.createdAtMs);
    if (c.showLastLogin && r.lastLoginAtMs) profile["LastLogin"] = FormatIsoTime(*r.lastLoginAtMs);
    // The service records no player locations, so the list is always empty.
    if (c.showLocations) profile["Locations"] = json::array();
    if (c.showOrigination) profile["Origination"] = r.origination;
    // The protocol's total value to date is a whole number of US cents.
    if (c.showTotalValueToDateInUsd) profile["TotalValueToDateInUSD"] = r.totalValueCents;
    if (c.showTags) {
        json tags = json::array();
        for (const auto& t :
             session.Query("SELECT tag FROM player_tags WHERE player_id = $1 ORDER BY tag", {r.playerId})) {
            tags.push_back({{"TagValue", QualifiedTag(titleId, t.Text(0))}});
        }
        profile["Tags"] = std::move(tags);
    }
    return profile;
}

std::optional<json> BuildProfile(storage::Session& session, const std::string& playerId,
                                 const ProfileConstraints& c, const std::string& titleId) {
    auto rows = session.Query(std::string("SELECT ") + ProfileColumns + " FROM players p WHERE p.id = $1",
                              {playerId});
    if (rows.empty()) return std::nullopt;
    return RenderProfile(session, ReadProfileRecord(rows[0], 0), c, titleId);
}

}  // namespace riffline::server
