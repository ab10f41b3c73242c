// The play's mana rule: every `hitsPerCharge`-th hit of a streak charges the mana bar one step
// (HealthManager::ChargeMana, +20). A miss breaks the streak and so restarts the count; in special mode
// the streak survives misses and the charging goes on.
#pragma once

#include <cstdint>

#include "core/ValueReference.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"

class HealthManager;

class ManaCharger : public engine::Component {
public:
    // Authored.
    int32_t hitsPerCharge = 10;
    Quillon::SO::IntReference streak;  // the shared streak, read after each judged hit
    engine::Ref<HealthManager> healthManager;

    // Bound to tileActivatedEvent, which follows the scoring (and so the streak step) of each hit.
    void HandleTileActivated();
};
