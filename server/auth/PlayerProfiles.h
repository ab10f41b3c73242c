// PlayerProfileModel as the protocol shows it: the fields a request's ProfileConstraints ask for, cut to
// what the viewer may see. A player sees the whole of their own profile; other players see the display
// name and the fields the service's settings make public (ServerOptions::publicProfileFields), never
// more. Contact e-mail addresses are never shown, whatever the constraints say.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/storage/Database.h"

namespace riffline::server {

struct ProfileConstraints {
    bool showDisplayName = true;
    bool showCreated = false;
    bool showLastLogin = false;
    bool showLocations = false;
    bool showOrigination = false;
    bool showTags = false;
    bool showTotalValueToDateInUsd = false;
};

// The stored facts a profile is made from (one row of players).
struct ProfileRecord {
    std::string playerId;
    std::optional<std::string> displayName;
    std::int64_t createdAtMs = 0;
    std::optional<std::int64_t> lastLoginAtMs;
    std::string origination;
    std::int64_t totalValueCents = 0;
};

// The columns of players that make a ProfileRecord, in ReadProfileRecord's order, for statements that
// join players as `p`.
inline constexpr const char* ProfileColumns =
    "p.id, p.display_name, p.created_at, p.last_login_at, p.origination, p.total_value_usd_cents";
// Reads a ProfileRecord from `row`, starting at column `first`.
ProfileRecord ReadProfileRecord(const storage::Row& row, std::size_t first);

// Reads "ProfileConstraints" of a request body; absent: display name only.
ProfileConstraints ParseProfileConstraints(const nlohmann::json& body);
// What of `asked` the viewer may see: everything of their own profile, else the display name and the
// public fields (PlayerProfileModel names: "Created", "LastLogin", "Locations", "Origination", "Tags",
// "TotalValueToDateInUSD").
ProfileConstraints VisibleConstraints(const ProfileConstraints& asked, bool ownProfile,
                                      const std::vector<std::string>& publicFields);
// True for a field name VisibleConstraints knows.
bool IsPublicProfileFieldName(const std::string& name);
// The profile of `record`; reads the tags only when they are shown.
nlohmann::json RenderProfile(storage::Session& session, const ProfileRecord& record,
                             const ProfileConstraints& constraints, const std::string& titleId);
// The profile of `playerId`, or nullopt when there is no such player.
std::optional<nlohmann::json> BuildProfile(storage::Session& session, const std::string& playerId,
                                           const ProfileConstraints& constraints, const std::string& titleId);
// The tag as profiles show it: "title." + titleId + "." + tag.
std::string QualifiedTag(const std::string& titleId, const std::string& tag);

}  // namespace riffline::server
