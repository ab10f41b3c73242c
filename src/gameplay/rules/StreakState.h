// The streak as a value: its length, its best and the multiplier it earns. A hit lengthens it; a miss
// or an empty press (see PressRule) breaks it, except in special mode, where nothing breaks it.
#pragma once

#include <cstdint>

namespace rules {

struct StreakState {
    int32_t streak = 0;
    int32_t maxStreak = 0;
    int32_t multiplier = 1;

    // Lengthens the streak; true when the multiplier changed.
    bool Hit();
    // Breaks the streak unless `specialActive`; true when the multiplier changed.
    bool Break(bool specialActive);
};

}  // namespace rules
