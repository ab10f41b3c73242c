#include "gameplay/rules/StreakState.h"

#include "gameplay/rules/Scoring.h"

namespace rules {

bool StreakState::Hit() {
    ++streak;
    if (streak > maxStreak) maxStreak = streak;
    const int32_t old = multiplier;
    multiplier = MultiplierForStreak(streak);
    return multiplier != old;
}

bool StreakState::Break(bool specialActive) {
    if (specialActive) return false;
    const int32_t old = multiplier;
    streak = 0;
    multiplier = 1;
    return old != 1;
}

}  // namespace rules
