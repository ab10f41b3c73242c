// The score of a play as pure arithmetic: points of one hit, the streak multiplier's steps, the points
// a held long note earns and the score as the backend receives it.
#pragma once

#include <cstdint>

#include "core/GameRuleSetting.h"

namespace rules {

constexpr int32_t SPECIAL_MULTIPLIER = 8;         // every hit of the special mode counts eightfold
constexpr double HOLD_POINTS_PER_SECOND = 100.0;  // earned while a long note is held

// (curve × 100) × multiplier in single precision, rounded half to even.
int32_t RoundedPoints(float curve, int32_t multiplier);
// The points of a hit `precisionOffset` world units from the tap line at `multiplier`.
int32_t HitPoints(float precisionOffset, const GameRuleSetting& rules, int32_t multiplier);
// The streak multiplier for a streak: 1, 2 from 8, 3 from 16, 4 from 64.
int32_t MultiplierForStreak(int32_t streak);
// The multiplier a hit scores with: the special mode's while it runs, the streak's otherwise.
int32_t EffectiveMultiplier(int32_t streakMultiplier, bool specialActive);
// Whole points for `heldSeconds` of track time holding a long note (100 per second, cut down).
int32_t HoldPoints(double heldSeconds);
// The score cut toward zero and limited to the int32 range (NaN gives 0).
int32_t ScoreForUpload(float score);

}  // namespace rules
