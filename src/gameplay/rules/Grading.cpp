#include "gameplay/rules/Grading.h"

#include <algorithm>
#include <cmath>

namespace rules {

namespace {

// Points of one unbroken streak of `hits` perfect hits: ×1 for the first 8, ×2 to 16, ×3 to 64, ×4 after.
int64_t OneStreak(int64_t hits) {
    return 100 * (std::min<int64_t>(hits, 8) + 2 * std::clamp<int64_t>(hits - 8, 0, 8) +
                  3 * std::clamp<int64_t>(hits - 16, 0, 48) + 4 * std::max<int64_t>(hits - 64, 0));
}

}  // namespace

int64_t MaxScore(int64_t noteCount, double totalHoldSeconds) {
    return OneStreak(std::max<int64_t>(0, noteCount)) +
           static_cast<int64_t>(std::floor(100.0 * std::max(0.0, totalHoldSeconds)));
}

GradeThresholds ThresholdsFor(int64_t maxScore) {
    auto part = [&](int percent) { return maxScore * percent / 100; };
    return {part(40), part(55), part(70), part(85), part(95)};
}

int32_t GradeOf(int64_t score, const GradeThresholds& t) {
    if (score >= t.gradeSS) return 5;
    if (score >= t.gradeS) return 4;
    if (score >= t.gradeA) return 3;
    if (score >= t.gradeB) return 2;
    if (score >= t.gradeC) return 1;
    return 0;
}

}  // namespace rules
