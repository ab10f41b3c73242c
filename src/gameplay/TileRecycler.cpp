#include "gameplay/TileRecycler.h"

#include "engine/physics2d/BoxCollider2D.h"
#include "engine/runtime/GameObject.h"
#include "gameplay/Tile.h"
#include "gameplay/TileLong.h"
#include "gameplay/TileTrailMarker.h"

namespace Vellum::Music {

void TileRecycler::OnTriggerEnter2D(engine::BoxCollider2D& other) {
    engine::GameObject& obj = other.gameObject();
    if (!obj.CompareTag("Tile")) return;
    auto* tile = obj.GetComponent<Tile>();
    if (!tile || tile->isPlayed) return;
    if (missedNoteEvent) missedNoteEvent->Raise();
    if (auto* tileLong = dynamic_cast<TileLong*>(tile)) {
        if (engine::GameObject* marker = tileLong->tileTrailMarker.Get())
            if (auto* trail = marker->GetComponent<TileTrailMarker>(); trail && marker->activeSelf()) trail->Despawn();
    }
    tile->Despawn();
}

}  // namespace Vellum::Music
