#include "gameplay/HealthDepletedNotice.h"

#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"

void HealthDepletedNotice::Awake() {
    if (healthDepleted.assetReference) healthDepleted = 0;
}

void HealthDepletedNotice::HandleHealthDepleted() {
    if (isHealthDepleted()) return;
    if (healthDepleted.assetReference) healthDepleted = 1;
    if (engine::GameObject* notice = view.Get()) notice->SetActive(true);
    engine::Log::Info("Health depleted: the play goes on");
}
