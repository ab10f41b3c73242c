// PlayerProfileModel as the protocol shows it: the fields a request's ProfileConstraints ask for.
// Contact e-mail addresses are never shown, whatever the constraints say.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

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

// Reads "ProfileConstraints" of a request body; absent: display name only.
ProfileConstraints ParseProfileConstraints(const nlohmann::json& body);
// The profile of `playerId`, or nullopt when there is no such player.
std::optional<nlohmann::json> BuildProfile(storage::Session& session, const std::string& playerId,
                                           const ProfileConstraints& constraints, const std::string& titleId);
// The tag as profiles show it: "title." + titleId + "." + tag.
std::string QualifiedTag(const std::string& titleId, const std::string& tag);

}  // namespace riffline::server
