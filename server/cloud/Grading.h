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
// A result is also held to what its own judged counts allow (ReachableScore): the hits scored in streaks
// no longer than the result's longest one, special mode only on the notes its periods can cover, and
// the hold allowance only when something was hit.
// The content tool computes the same numbers from the charts when it regenerates assets/title/tracks.json.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace riffline::server::grading {

struct ChartSummary {
    std::int64_t noteCount = 0;
    double totalHoldSeconds = 0;  // sum of the long notes' durations
    std::int64_t holdCount = 0;   // number of long notes
    double lengthSeconds = 0;     // where the chart's last note ends; 0: not known
    // The most notes of the chart inside any SpecialWindowSeconds; 0: not known (every note counts).
    std::int64_t specialWindowNotes = 0;
};

// Special mode lasts 10 s; a note can be hit a little before or after its time, so the notes one special
// period can cover are those of a window 1.5 s longer on either side (a slow note speed widens the hit
// window).
constexpr double SpecialWindowSeconds = 13.0;

struct GradeThresholds {
    std::int64_t gradeC = 0, gradeB = 0, gradeA = 0, gradeS = 0, gradeSS = 0;
};

// What the service knows of a track (title data "track_" + id).
struct TrackRules {
    std::int64_t noteCount = 0;
    std::int64_t maxScore = 0;
    std::int64_t scoreCeiling = 0;
    std::int64_t holdAllowance = 0;       // the points holding every long note can add, with frame slack
    double lengthSeconds = 0;             // 0: not known
    std::int64_t specialWindowNotes = 0;  // 0: not known
    GradeThresholds thresholds;
};

// What a result says was judged.
struct JudgedCounts {
    std::int64_t maxStreak = 0, perfect = 0, good = 0, fair = 0;
};

// The hits a full mana bar needs after special mode was last granted: five charges, one every 10th hit
// of a streak, the first of them possibly one hit away.
constexpr std::int64_t HitsPerSpecialActivation = 41;

std::int64_t MaxScore(const ChartSummary& chart);
std::int64_t ScoreCeiling(const ChartSummary& chart);
std::int64_t HoldAllowance(const ChartSummary& chart);
// The points of `hits` hits outside special mode when no streak exceeds `longestStreak`.
std::int64_t StreakScore(std::int64_t hits, std::int64_t longestStreak);
// The highest score a play with these counts can reach on the track: every hit at its full value, the
// streaks as long as the result's longest one allows, special mode (800 instead of at least 100) on as
// many hits as its periods can cover, plus the hold allowance. Zero hits reach zero.
std::int64_t ReachableScore(const TrackRules& rules, const JudgedCounts& counts);
GradeThresholds ThresholdsFor(std::int64_t maxScore);
// 0 (D) below gradeC, then 1 C, 2 B, 3 A, 4 S, 5 SS.
int GradeOf(std::int64_t score, const GradeThresholds& thresholds);

// The title-data entry of a track, as JSON: the five thresholds, noteCount, maxScore, scoreCeiling,
// holdAllowance, and lengthSeconds and specialWindowNotes when the chart summary knows them.
nlohmann::json TrackEntry(const ChartSummary& chart);
// Reads a title-data entry; nullopt when it lacks a field or holds a wrong type.
std::optional<TrackRules> ParseTrackEntry(const std::string& text);

}  // namespace riffline::server::grading
