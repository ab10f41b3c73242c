#include "gameplay/HealthManager.h"

#include "engine/app/Log.h"

void HealthManager::Damage() {
    healthPoint = healthPoint.value() - damagePerHit;
    if (healthPoint.value() <= 0 && healthDepletedEvent) healthDepletedEvent->Raise();
}

void HealthManager::ChargeMana() {
    if (manaPoint.value() < 100) manaPoint = manaPoint.value() + 20;
}

void HealthManager::Activate8X() {
    if (manaPoint.value() < maxManaPoint) return;
    engine::Log::Info("Activate Special Streak Bonus");
    if (SpecialActivatedEvent) SpecialActivatedEvent->Raise();
    manaPoint = 0;
}
