/*
 * Turns the backend's JSON into leaderboard entries without failing on fields of an unexpected
 * type. ListFromAnswer hands each element to FromJson, which reads the profile through ProfileOf;
 * the helpers check a value's type before taking it and otherwise give an empty result.
 */
#include "social/PlayerLeaderboardEntry.h"

#include <algorithm>
#include <limits>

namespace {

using nlohmann::json;

// Reads at 64 bits and tests the range before narrowing, so 2147483648 for a 32-bit Position gives
// no value instead of wrapping to a negative one. A number with a fraction, even 3.0, is not an
// integer here and gives none either.
template <class T>
std::optional<T> Whole(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    const auto value = it->get<int64_t>();
    if (value < int64_t{std::numeric_limits<T>::min()} || value > int64_t{std::numeric_limits<T>::max()})
        return std::nullopt;
    return static_cast<T>(value);
}

std::string TextOf(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The protocol names the provider by its enumeration name ("Steam") or by its number (5).
std::optional<int> OriginationOf(const json& profile) {
    auto it = profile.find("Origination");
    if (it == profile.end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<int>();
    if (it->is_string()) {
        if (it->get<std::string>() == "Steam") return PlayerLeaderboardEntry::ORIGINATION_STEAM;
        // Known but not Steam, unlike the empty result for a missing field; IsFromSteam is false
        // for both.
        return -1;  // another provider
    }
    return std::nullopt;
}

PlayerProfileModel ProfileOf(const json& entry) {
    PlayerProfileModel p;
    auto it = entry.find("Profile");
    if (it == entry.end() || !it->is_object()) return p;
    const json& profile = *it;
    p.TotalValueToDateInUSD = Whole<uint32_t>(profile, "TotalValueToDateInUSD");
    // An object without a CountryCode still adds a location with an empty code, and
    // LeaderboardRow::ShowCountry tests just whether the list is empty. Elements that are not
    // objects are skipped.
    if (auto l = profile.find("Locations"); l != profile.end() && l->is_array())
        for (const json& location : *l)
            if (location.is_object()) p.Locations.push_back({TextOf(location, "CountryCode")});
    p.Origination = OriginationOf(profile);
    if (auto t = profile.find("Tags"); t != profile.end() && t->is_array())
        for (const json& tag : *t)
            if (tag.is_object()) p.Tags.push_back(TextOf(tag, "TagValue"));
    return p;
}

}  // namespace

PlayerLeaderboardEntry PlayerLeaderboardEntry::FromJson(const json& entry) {
    PlayerLeaderboardEntry e;
    if (!entry.is_object()) return e;
    e.Position = Whole<int32_t>(entry, "Position").value_or(0);
    e.DisplayName = TextOf(entry, "DisplayName");
    e.StatValue = Whole<int32_t>(entry, "StatValue").value_or(0);
    e.PlayFabId = TextOf(entry, "PlayFabId");
    e.Profile = ProfileOf(entry);
    return e;
}

std::vector<PlayerLeaderboardEntry> PlayerLeaderboardEntry::ListFromAnswer(const json& data) {
    std::vector<PlayerLeaderboardEntry> out;
    if (!data.is_object()) return out;
    auto it = data.find("Leaderboard");
    if (it == data.end() || !it->is_array()) return out;
    // An element that is not an object still adds an entry with default values, so the result has
    // as many entries as the answer's list.
    for (const json& entry : *it) out.push_back(FromJson(entry));
    return out;
}

bool PlayerLeaderboardEntry::HasTag(const std::string& tag) const {
    return std::find(Profile.Tags.begin(), Profile.Tags.end(), tag) != Profile.Tags.end();
}
