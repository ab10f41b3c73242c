#include "server/cloud/Grading.h"

#include <algorithm>
#include <cmath>

namespace riffline::server::grading {

namespace {

// The points of one unbroken streak of `n` perfect hits outside special mode.
std::int64_t OneStreak(std::int64_t n) {
    n = std::max<std::int64_t>(0, n);
    auto clamp = [](std::int64_t v, std::int64_t hi) { return std::clamp<std::int64_t>(v, 0, hi); };
    return 100 * (1 * std::min<std::int64_t>(n, 8) + 2 * clamp(n - 8, 8) + 3 * clamp(n - 16, 48) +
                  4 * std::max<std::int64_t>(n - 64, 0));
}

}  // namespace

std::int64_t MaxScore(const ChartSummary& chart) {
    return OneStreak(chart.noteCount) +
           static_cast<std::int64_t>(std::floor(100.0 * std::max(0.0, chart.totalHoldSeconds)));
}

std::int64_t HoldAllowance(const ChartSummary& chart) {
    const double holds =
        100.0 * std::max(0.0, chart.totalHoldSeconds) + 10.0 * std::max<std::int64_t>(0, chart.holdCount);
    return static_cast<std::int64_t>(std::ceil(holds));
}

std::int64_t ScoreCeiling(const ChartSummary& chart) {
    return 800 * std::max<std::int64_t>(0, chart.noteCount) + HoldAllowance(chart);
}

std::int64_t StreakScore(std::int64_t hits, std::int64_t longestStreak) {
    if (hits <= 0) return 0;
    // The points of a streak grow faster than its length, so for a fixed number of hits the most comes
    // from streaks as long as allowed: as many of the longest as fit, then the rest in one.
    const std::int64_t longest = std::clamp<std::int64_t>(longestStreak, 1, hits);
    return (hits / longest) * OneStreak(longest) + OneStreak(hits % longest);
}

std::int64_t ReachableScore(const TrackRules& rules, const JudgedCounts& counts) {
    const std::int64_t hits = std::max<std::int64_t>(0, counts.perfect) +
                              std::max<std::int64_t>(0, counts.good) + std::max<std::int64_t>(0, counts.fair);
    if (hits == 0) return 0;
    // The first special period may spend mana carried into the play; every further one needs a refill.
    const std::int64_t periods = 1 + hits / HitsPerSpecialActivation;
    const std::int64_t perPeriod = rules.specialWindowNotes > 0 ? rules.specialWindowNotes : rules.noteCount;
    const std::int64_t covered = std::min(hits, periods * std::max<std::int64_t>(0, perPeriod));
    // A covered hit scores 800 where it would have scored at least 100.
    return StreakScore(hits, counts.maxStreak) + 700 * covered +
           std::max<std::int64_t>(0, rules.holdAllowance);
}

GradeThresholds ThresholdsFor(std::int64_t maxScore) {
    auto part = [&](int percent) { return maxScore * percent / 100; };
    return {part(40), part(55), part(70), part(85), part(95)};
}

int GradeOf(std::int64_t score, const GradeThresholds& t) {
    if (score >= t.gradeSS) return 5;
    if (score >= t.gradeS) return 4;
    if (score >= t.gradeA) return 3;
    if (score >= t.gradeB) return 2;
    if (score >= t.gradeC) return 1;
    return 0;
}

nlohmann::json TrackEntry(const ChartSummary& chart) {
    const std::int64_t maxScore = MaxScore(chart);
    const GradeThresholds t = ThresholdsFor(maxScore);
    nlohmann::json entry = {{"gradeC", t.gradeC},
                            {"gradeB", t.gradeB},
                            {"gradeA", t.gradeA},
                            {"gradeS", t.gradeS},
                            {"gradeSS", t.gradeSS},
                            {"noteCount", chart.noteCount},
                            {"maxScore", maxScore},
                            {"scoreCeiling", ScoreCeiling(chart)},
                            {"holdAllowance", HoldAllowance(chart)}};
    if (chart.lengthSeconds > 0) entry["lengthSeconds"] = chart.lengthSeconds;
    if (chart.specialWindowNotes > 0) entry["specialWindowNotes"] = chart.specialWindowNotes;
    return entry;
}

std::optional<TrackRules> ParseTrackEntry(const std::string& text) {
    const auto entry = nlohmann::json::parse(text, nullptr, false);
    if (!entry.is_object()) return std::nullopt;
    TrackRules rules;
    auto read = [&](const char* key, std::int64_t& out) {
        auto it = entry.find(key);
        if (it == entry.end() || !it->is_number_integer()) return false;
        out = it->get<std::int64_t>();
        return true;
    };
    if (!read("noteCount", rules.noteCount) || !read("maxScore", rules.maxScore) ||
        !read("gradeC", rules.thresholds.gradeC) || !read("gradeB", rules.thresholds.gradeB) ||
        !read("gradeA", rules.thresholds.gradeA) || !read("gradeS", rules.thresholds.gradeS) ||
        !read("gradeSS", rules.thresholds.gradeSS)) {
        return std::nullopt;
    }
    if (!read("scoreCeiling", rules.scoreCeiling))
        rules.scoreCeiling = std::max<std::int64_t>(rules.maxScore, 800 * rules.noteCount);
    // Entries written before the allowance was kept: what the ceiling leaves above every note at 800.
    if (!read("holdAllowance", rules.holdAllowance)) {
        rules.holdAllowance = std::max<std::int64_t>(0, rules.scoreCeiling - 800 * rules.noteCount);
    }
    read("specialWindowNotes", rules.specialWindowNotes);
    auto length = entry.find("lengthSeconds");
    if (length != entry.end() && length->is_number() && length->get<double>() > 0)
        rules.lengthSeconds = length->get<double>();
    return rules;
}

}  // namespace riffline::server::grading
