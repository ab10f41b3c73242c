// The grade of a result worked out on the device, for the player's own imported tracks, which the
// title service does not know: the same numbers the service keeps for its tracks. The maximum score is
// every note hit perfectly in one streak (100 points × the streak multiplier before each hit) plus 100
// points per second of every long note held; the grades are fixed fractions of it (C 40 %, B 55 %,
// A 70 %, S 85 %, SS 95 %, cut down).
#pragma once

#include <cstdint>

namespace rules {

struct GradeThresholds {
    int64_t gradeC = 0, gradeB = 0, gradeA = 0, gradeS = 0, gradeSS = 0;
};

int64_t MaxScore(int64_t noteCount, double totalHoldSeconds);
GradeThresholds ThresholdsFor(int64_t maxScore);
// 0 (D) below C, then 1 C, 2 B, 3 A, 4 S, 5 SS.
int32_t GradeOf(int64_t score, const GradeThresholds& thresholds);

}  // namespace rules
