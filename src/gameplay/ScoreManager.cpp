#include "gameplay/ScoreManager.h"

#include <cmath>

#include "core/GameManager.h"
#include "engine/time/Time.h"

namespace {
engine::Ref<ScoreManager> instance;
}

ScoreManager* ScoreManager::Instance() { return instance.Get(); }

void ScoreManager::Awake() {
    if (!instance) instance = this;
    score = 0.0f;
    streak = 0;
    multiplier = 1;
    fair = 0;
    good = 0;
    perfect = 0;
    missed = 0;
}

void ScoreManager::Start() {
    if (GameManager* shell = GameManager::Instance()) gameRuleSetting = shell->gameRuleSetting;
}

int32_t ScoreManager::RoundedPoints(float curve, int32_t m) {
    const float points = (curve * 100.0f) * static_cast<float>(m);
    // nearbyint follows the default rounding mode, round-half-to-even.
    return static_cast<int32_t>(std::nearbyint(points));
}

int32_t ScoreManager::MultiplierForStreak(int32_t s) {
    if (s >= 64) return 4;
    if (s >= 16) return 3;
    if (s >= 8) return 2;
    return 1;
}

float ScoreManager::GetPrecisionMultiplier(float precisionOffset) const {
    return gameRuleSetting.ScoreMultiplierEquation(precisionOffset);
}

void ScoreManager::AddScore(float precisionOffset) {
    lastPrecision = precisionOffset;
    if (precisionOffset <= gameRuleSetting.perfectLimit) {
        perfect = perfect.value() + 1;
    } else if (precisionOffset <= gameRuleSetting.goodLimit) {
        good = good.value() + 1;
    } else {
        fair = fair.value() + 1;
    }
    const int32_t m = isActivatedSpecial ? specialMultiplier : multiplier.value();
    addedScore = RoundedPoints(GetPrecisionMultiplier(precisionOffset), m);
    score = score.value() + static_cast<float>(addedScore);
    AddStreak();
    if (updateScoreEvent) updateScoreEvent->Raise();
}

void ScoreManager::AddScoreContinuously() { score = score.value() + engine::Time::deltaTime() * 100.0f; }

void ScoreManager::AddStreak() {
    streak = streak.value() + 1;
    if (streak.value() > maxStreak_) maxStreak_ = streak.value();
    const int32_t old = multiplier.value();
    multiplier = MultiplierForStreak(streak.value());
    if (multiplier.value() != old && !isActivatedSpecial && multiplierChangeEvent) multiplierChangeEvent->Raise();
}

void ScoreManager::ResetStreak() {
    if (isActivatedSpecial) return;
    const int32_t old = multiplier.value();
    streak = 0;
    multiplier = 1;
    if (old != 1 && multiplierChangeEvent) multiplierChangeEvent->Raise();
}

void ScoreManager::IncrementMissedNote() { missed = missed.value() + 1; }

void ScoreManager::ActivateSpecial() {
    isActivatedSpecial = true;
    engine::StartRoutine(this, EndSpecial());
}

engine::Routine ScoreManager::EndSpecial() {
    co_await engine::WaitForSeconds{10.0f};
    isActivatedSpecial = false;
    if (multiplierChangeEvent) multiplierChangeEvent->Raise();
}
