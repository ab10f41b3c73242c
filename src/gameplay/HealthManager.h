// Health, which every missed note lowers, and mana, charged in steps of 20; full mana buys special
// mode on request. Both are shared values that start each play at whatever they hold.
#pragma once

#include <cstdint>
#include <memory>

#include "core/GameEvent.h"
#include "core/ValueReference.h"
#include "engine/runtime/Component.h"

class HealthManager : public engine::Component {
public:
    // Authored.
    Quillon::SO::IntReference healthPoint;
    int32_t damagePerHit = 10;
    Quillon::SO::IntReference manaPoint;
    int32_t maxManaPoint = 100;
    std::shared_ptr<Quillon::SO::GameEvent> healthDepletedEvent;
    std::shared_ptr<Quillon::SO::GameEvent> SpecialActivatedEvent;

    // Health falls by damagePerHit without a lower limit; at or below 0 every miss raises the event.
    void Damage();
    // +20 while below 100 (so 90 becomes 110); nothing at 100 or more.
    void ChargeMana();
    // With full mana: logs, raises SpecialActivatedEvent while mana still shows full, then empties it.
    void Activate8X();
    bool isFullyCharged() const;
};
