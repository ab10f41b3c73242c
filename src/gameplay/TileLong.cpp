#include "gameplay/TileLong.h"

#include "engine/runtime/GameObject.h"
#include "gameplay/TileTrailMarker.h"

namespace Vellum::Music {

void TileLong::initializeTile(int32_t lane, float offset, float duration, engine::Vector3 spawn,
                              engine::Vector3 despawn, const TileColor& tileColor) {
    Tile::initializeTile(lane, offset, spawn, despawn, tileColor);
    longNoteDuration = duration;
    transform().SetPosition(engine::Vector3(spawn.x, spawn.y, 0));
}

void TileLong::SetName() { NameObject(gameObject(), "TileLong", lanePosition, offsetSeconds); }

void TileLong::TriggerLongNote() {
    if (engine::GameObject* marker = tileTrailMarker.Get())
        if (auto* trail = marker->GetComponent<TileTrailMarker>()) trail->tileIsTriggered = true;
}

}  // namespace Vellum::Music
