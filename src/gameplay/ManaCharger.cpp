#include "gameplay/ManaCharger.h"

#include "gameplay/HealthManager.h"
#include "gameplay/rules/HealthMana.h"

void ManaCharger::HandleTileActivated() {
    if (!rules::HitChargesMana(streak.value(), hitsPerCharge)) return;
    if (HealthManager* health = healthManager.Get()) health->ChargeMana();
}
