// The region below the tap line, across every lane, that catches tiles nobody played: each one is
// reported as missed and despawned (a long tile together with its trail marker).
#pragma once

#include <memory>

#include "core/GameEvent.h"
#include "engine/physics2d/TriggerListener.h"
#include "engine/runtime/Component.h"

namespace Vellum::Music {

class TileRecycler : public engine::Component, public engine::TriggerListener {
public:
    std::shared_ptr<Quillon::SO::GameEvent> missedNoteEvent;

    void OnTriggerEnter2D(engine::BoxCollider2D& other) override;
};

}  // namespace Vellum::Music
