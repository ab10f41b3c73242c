#include "gameplay/HealthManager.h"

#include "engine/app/Log.h"
#include "gameplay/rules/HealthMana.h"

void HealthManager::Damage() {
    healthPoint = rules::HealthAfterMiss(healthPoint.value(), damagePerHit);
    if (rules::IsDepleted(healthPoint.value()) && healthDepletedEvent) healthDepletedEvent->Raise();
}

void HealthManager::ChargeMana() {
    manaPoint = rules::ManaAfterCharge(manaPoint.value());
}

void HealthManager::Activate8X() {
    if (!rules::CanActivateSpecial(manaPoint.value(), maxManaPoint)) return;
    engine::Log::Info("Activate Special Streak Bonus");
    if (SpecialActivatedEvent) SpecialActivatedEvent->Raise();
    manaPoint = 0;
}

bool HealthManager::isFullyCharged() const {
    return rules::CanActivateSpecial(manaPoint.value(), maxManaPoint);
}
