// One note of a chart: when it reaches the tap line, its lane, and whether it is tapped or held.
#pragma once

#include <cstdint>
#include <string>

#include "records/TileType.h"

namespace Vellum::Music::Data {

class TrackData;

class Note {
public:
    float offsetSeconds = 0;  // from the start of the track's audio to the moment it reaches the tap line
    int32_t lane = 0;         // 0 to 4
    std::string noteType;     // "short" or "long"
    float longNoteDuration = 0;  // seconds held, for a long note

    Note() = default;
    Note(float offsetSeconds_, int lane_) : offsetSeconds(offsetSeconds_), lane(lane_) {}

    int LanePosition() const { return lane; }
    TrackData* ParentTrack() const { return parentTrack; }
    void SetParentTrack(TrackData* track) { parentTrack = track; }
    // Long only for the exact text "long".
    Vellum::Music::Data::TileType TileType() const {
        return noteType == "long" ? Vellum::Music::Data::TileType::Long : Vellum::Music::Data::TileType::Short;
    }

private:
    TrackData* parentTrack = nullptr;
};

}  // namespace Vellum::Music::Data
