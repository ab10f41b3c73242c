#include "gameplay/rules/Scoring.h"

#include <cmath>
#include <limits>

namespace rules {

int32_t RoundedPoints(float curve, int32_t multiplier) {
    const float points = (curve * 100.0f) * static_cast<float>(multiplier);
    // nearbyint follows the default rounding mode, round-half-to-even.
    return static_cast<int32_t>(std::nearbyint(points));
}

int32_t HitPoints(float precisionOffset, const GameRuleSetting& rules, int32_t multiplier) {
    return RoundedPoints(rules.ScoreMultiplierEquation(precisionOffset), multiplier);
}

int32_t MultiplierForStreak(int32_t streak) {
    if (streak >= 64) return 4;
    if (streak >= 16) return 3;
    if (streak >= 8) return 2;
    return 1;
}

int32_t EffectiveMultiplier(int32_t streakMultiplier, bool specialActive) {
    return specialActive ? SPECIAL_MULTIPLIER : streakMultiplier;
}

int32_t HoldPoints(double heldSeconds) {
    // A hair of tolerance so a hold of exactly 0.5 s counts 50 points despite binary fractions.
    return heldSeconds > 0 ? static_cast<int32_t>(std::floor(heldSeconds * HOLD_POINTS_PER_SECOND + 1e-6))
                           : 0;
}

int32_t ScoreForUpload(float score) {
    if (std::isnan(score)) return 0;
    const double cut = std::trunc(static_cast<double>(score));
    if (cut >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (cut <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(cut);
}

}  // namespace rules
