// How a track's result is judged: the maximum score of a chart, the five grade thresholds derived from
// it, the grade of a score, and the ceiling above which a score cannot have been played.
//
// Scoring rules of a play: each hit scores at most 100 points times the streak multiplier in force before
// the hit (1 for streaks 0-7, 2 for 8-15, 3 for 16-63, 4 from 64), and holding a long note adds 100
// points per second held. The maximum score is a play that hits every one of the chart's N notes
// perfectly in one streak and holds every long note for its whole duration:
//   maxScore = 100 * (1*min(N,8) + 2*clamp(N-8, 0, 8) + 3*clamp(N-16, 0, 48) + 4*max(N-64, 0))
//            + floor(100 * totalHoldSeconds)
// The grade thresholds are fixed fractions of it (C 40 %, B 55 %, A 70 %, S 85 %, SS 95 %, rounded down).
// Special mode scores every hit eightfold for a while, so a real play can pass maxScore; the refusal
// ceiling is therefore every note at 800 points plus the holds, with one tenth of a second of slack per
// long note for frame timing:
//   scoreCeiling = 800 * N + ceil(100 * totalHoldSeconds + 10 * holdCount)
// The content tool computes the same numbers from the charts when it regenerates assets/title/tracks.json.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace riffline::server::grading {

struct ChartSummary {
    std::int64_t noteCount = 0;
    double totalHoldSeconds = 0;  // sum of the long notes' durations
    std::int64_t holdCount = 0;   // number of long notes
};

struct GradeThresholds {
    std::int64_t gradeC = 0, gradeB = 0, gradeA = 0, gradeS = 0, gradeSS = 0;
};

// What the service knows of a track (title data "track_" + id).
struct TrackRules {
    std::int64_t noteCount = 0;
    std::int64_t maxScore = 0;
    std::int64_t scoreCeiling = 0;
    GradeThresholds thresholds;
};

std::int64_t MaxScore(const ChartSummary& chart);
std::int64_t ScoreCeiling(const ChartSummary& chart);
GradeThresholds ThresholdsFor(std::int64_t maxScore);
// 0 (D) below gradeC, then 1 C, 2 B, 3 A, 4 S, 5 SS.
int GradeOf(std::int64_t score, const GradeThresholds& thresholds);

// The title-data entry of a track, as JSON: the five thresholds, noteCount, maxScore, scoreCeiling.
nlohmann::json TrackEntry(const ChartSummary& chart);
// Reads a title-data entry; nullopt when it lacks a field or holds a wrong type.
std::optional<TrackRules> ParseTrackEntry(const std::string& text);

}  // namespace riffline::server::grading
