// One row of a leaderboard as the backend answers it (GetLeaderboard, GetLeaderboardAroundPlayer): the
// 0-based position, the player, the best score and the profile facts the rows show. Fields keep the
// protocol's names. Read leniently: a field that is absent or of another type keeps its default.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

struct PlayerLocation {
    std::string CountryCode;
};

struct PlayerProfileModel {
    std::optional<uint32_t> TotalValueToDateInUSD;  // real-money purchases to date, as the backend counts
    std::vector<PlayerLocation> Locations;
    std::optional<int> Origination;  // the identity provider the account was made with; 5 is Steam
    std::vector<std::string> Tags;   // the tag values
};

struct PlayerLeaderboardEntry {
    static constexpr int ORIGINATION_STEAM = 5;

    int32_t Position = 0;
    std::string DisplayName;
    int32_t StatValue = 0;
    std::string PlayFabId;
    PlayerProfileModel Profile;

    static PlayerLeaderboardEntry FromJson(const nlohmann::json& entry);
    // The entries of an answer's "Leaderboard" list, in the order received.
    static std::vector<PlayerLeaderboardEntry> ListFromAnswer(const nlohmann::json& data);
    // Whether some tag value is exactly `tag`.
    bool HasTag(const std::string& tag) const;
    bool IsFromSteam() const { return Profile.Origination == ORIGINATION_STEAM; }
    bool IsSupporter() const { return Profile.TotalValueToDateInUSD.value_or(0) != 0; }
};
