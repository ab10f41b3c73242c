// The grades worked out on the device for the player's own tracks are the title service's own numbers.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "RifflineBuildPaths.h"
#include "gameplay/rules/Grading.h"
#include "server/cloud/Grading.h"

namespace {

TEST(GradingTest, TheDeviceGradesEveryDemoTrackWithTheServicesNumbers) {
    std::ifstream in(std::string(RIFFLINE_SOURCE_DIR) + "/assets/title/tracks.json");
    const nlohmann::json title = nlohmann::json::parse(in);
    ASSERT_FALSE(title["tracks"].empty());
    for (const auto& track : title["tracks"]) {
        SCOPED_TRACE(track["id"].get<std::string>());
        riffline::server::grading::ChartSummary chart;
        chart.noteCount = track["noteCount"];
        chart.totalHoldSeconds = track["totalHoldSeconds"];
        chart.holdCount = track["holdCount"];
        const auto service = riffline::server::grading::TrackEntry(chart);
        const int64_t maxScore = rules::MaxScore(chart.noteCount, chart.totalHoldSeconds);
        EXPECT_EQ(maxScore, service["maxScore"].get<int64_t>());
        const rules::GradeThresholds t = rules::ThresholdsFor(maxScore);
        EXPECT_EQ(t.gradeC, service["gradeC"].get<int64_t>());
        EXPECT_EQ(t.gradeB, service["gradeB"].get<int64_t>());
        EXPECT_EQ(t.gradeA, service["gradeA"].get<int64_t>());
        EXPECT_EQ(t.gradeS, service["gradeS"].get<int64_t>());
        EXPECT_EQ(t.gradeSS, service["gradeSS"].get<int64_t>());
    }
}

TEST(GradingTest, GradesStepAtTheirThresholds) {
    const rules::GradeThresholds t = rules::ThresholdsFor(10000);
    const std::pair<int64_t, int32_t> cases[] = {{0, 0},    {3999, 0}, {4000, 1}, {5500, 2}, {7000, 3},
                                                 {8499, 3}, {8500, 4}, {9500, 5}, {20000, 5}};
    for (const auto& [score, grade] : cases) EXPECT_EQ(rules::GradeOf(score, t), grade) << score;
}

}  // namespace
