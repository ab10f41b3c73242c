#include "gameplay/HealthDepletedNotice.h"

#include "engine/app/Log.h"

void HealthDepletedNotice::Awake() {
    if (healthDepleted.assetReference) healthDepleted = 0;
}

void HealthDepletedNotice::HandleHealthDepleted() {
    if (isHealthDepleted()) return;
    if (healthDepleted.assetReference) healthDepleted = 1;
    engine::Log::Info("Health depleted: the play goes on");
}
