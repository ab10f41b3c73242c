// The head of a long note. It falls like a short tile; its trail marker (the note's end) follows above
// it, and the trail between them is drawn by the marker.
#pragma once

#include "engine/runtime/Object.h"
#include "gameplay/Tile.h"

namespace engine {
class GameObject;
}

namespace Vellum::Music {

class TileLong : public Tile {
public:
    engine::Ref<engine::GameObject> tileTrailMarker;  // set by the conductor
    float longNoteDuration = 0;  // seconds the note is held

    float LongNoteDuration() const { return longNoteDuration; }

    using Tile::initializeTile;
    void initializeTile(int32_t lane, float offset, float duration, engine::Vector3 spawn, engine::Vector3 despawn,
                        const TileColor& tileColor);
    void SetName() override;
    // The head has been hit: the trail now reaches down to the tap line.
    void TriggerLongNote();
};

}  // namespace Vellum::Music
