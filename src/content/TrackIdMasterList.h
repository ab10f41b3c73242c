// The authored list of every paid world's tracks (bare identifiers). The player data cache resets each
// to locked and counts owned tracks per world; the bundle popup counts a world's tracks from it.
#pragma once

#include <optional>
#include <string>
#include <vector>

class World;

class TrackIdMasterList {
public:
    std::vector<std::string> powerMetalList;
    std::vector<std::string> thrashMetalList;
    std::vector<std::string> djentList;
    std::vector<std::string> melodeathList;
    std::vector<std::string> blackMetalList;
    std::vector<std::string> heavyMetalList;

    // The list of the world's paid tracks, the list itself. Any other world (free, debug, unknown or
    // no world at all) answers the power-metal list.
    const std::vector<std::string>& ReturnList(const World* world) const;
    std::vector<std::string>& ReturnList(const World* world);

    // From the authored JSON record (field names as above); nothing when it is not such a record.
    static std::optional<TrackIdMasterList> FromJson(const std::string& text);
};
