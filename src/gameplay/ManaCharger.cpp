#include "gameplay/ManaCharger.h"

#include "gameplay/HealthManager.h"

void ManaCharger::HandleTileActivated() {
    const int32_t s = streak.value();
    if (hitsPerCharge <= 0 || s <= 0 || s % hitsPerCharge != 0) return;
    if (HealthManager* health = healthManager.Get()) health->ChargeMana();
}
