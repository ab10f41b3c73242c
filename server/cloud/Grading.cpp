#include "server/cloud/Grading.h"

#include <algorithm>
#include <cmath>

namespace riffline::server::grading {

std::int64_t MaxScore(const ChartSummary& chart) {
    const std::int64_t n = std::max<std::int64_t>(0, chart.noteCount);
    auto clamp = [](std::int64_t v, std::int64_t hi) { return std::clamp<std::int64_t>(v, 0, hi); };
    const std::int64_t hits = 1 * std::min<std::int64_t>(n, 8) + 2 * clamp(n - 8, 8) + 3 * clamp(n - 16, 48) +
                              4 * std::max<std::int64_t>(n - 64, 0);
    return 100 * hits + static_cast<std::int64_t>(std::floor(100.0 * std::max(0.0, chart.totalHoldSeconds)));
}

std::int64_t ScoreCeiling(const ChartSummary& chart) {
    const std::int64_t n = std::max<std::int64_t>(0, chart.noteCount);
    const double holds = 100.0 * std::max(0.0, chart.totalHoldSeconds) + 10.0 * std::max<std::int64_t>(0, chart.holdCount);
    return 800 * n + static_cast<std::int64_t>(std::ceil(holds));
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
    return {{"gradeC", t.gradeC},         {"gradeB", t.gradeB},     {"gradeA", t.gradeA},
            {"gradeS", t.gradeS},         {"gradeSS", t.gradeSS},   {"noteCount", chart.noteCount},
            {"maxScore", maxScore},       {"scoreCeiling", ScoreCeiling(chart)}};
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
    if (!read("scoreCeiling", rules.scoreCeiling)) rules.scoreCeiling = std::max<std::int64_t>(rules.maxScore, 800 * rules.noteCount);
    return rules;
}

}  // namespace riffline::server::grading
