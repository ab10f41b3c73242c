#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gameplay/rules/HealthMana.h"
#include "gameplay/rules/Judgement.h"
#include "gameplay/rules/PressRule.h"
#include "gameplay/rules/Scoring.h"
#include "gameplay/rules/StreakState.h"

namespace {

GameRuleSetting Limits() {
    GameRuleSetting r;
    r.perfectLimit = 0.15f;
    r.goodLimit = 0.4f;
    return r;
}

TEST(RulesTest, OffsetsClassifyByTheLimitsAndScoreByTheFallOffCurve) {
    struct Case {
        float offset;
        rules::Judgement judgement;
        int32_t points;  // at multiplier 1
    };
    const Case cases[] = {
        {0.0f, rules::Judgement::PERFECT, 100},   // dead centre
        {0.15f, rules::Judgement::PERFECT, 100},  // on the perfect limit
        {0.16f, rules::Judgement::GOOD, 99},
        {0.4f, rules::Judgement::GOOD, 84},  // on the good limit: 100 / 2^0.25
        {0.41f, rules::Judgement::FAIR, 84},
        {1.15f, rules::Judgement::FAIR, 50},  // one world unit past the perfect limit
        {2.15f, rules::Judgement::FAIR, 25},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rules::JudgeOffset(c.offset, Limits()), c.judgement) << c.offset;
        EXPECT_EQ(rules::HitPoints(c.offset, Limits(), 1), c.points) << c.offset;
    }
    EXPECT_EQ(rules::HitPoints(0.0f, Limits(), rules::EffectiveMultiplier(3, true)), 800);
    EXPECT_EQ(rules::HitPoints(0.0f, Limits(), rules::EffectiveMultiplier(3, false)), 300);
}

TEST(RulesTest, PointsRoundHalfToEvenInSinglePrecision) {
    const struct {
        float curve;
        int32_t multiplier, points;
    } cases[] = {{0.625f, 1, 62}, {0.635f, 1, 64}, {0.3125f, 2, 62}, {1.0f, 8, 800}};
    for (const auto& c : cases) EXPECT_EQ(rules::RoundedPoints(c.curve, c.multiplier), c.points) << c.curve;
}

TEST(RulesTest, MultiplierStepsAtEightSixteenAndSixtyFour) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 1},  {7, 1},  {8, 2},  {15, 2},
                                                 {16, 3}, {63, 3}, {64, 4}, {500, 4}};
    for (auto [streak, m] : cases) EXPECT_EQ(rules::MultiplierForStreak(streak), m) << streak;
}

TEST(RulesTest, StreakReportsOnlyTheHitsAndBreaksThatChangeTheMultiplier) {
    rules::StreakState s;
    int changes = 0;
    for (int i = 0; i < 20; ++i) changes += s.Hit() ? 1 : 0;
    EXPECT_EQ(changes, 2);  // at 8 and 16
    EXPECT_EQ(s.multiplier, 3);
    EXPECT_FALSE(s.Break(true)) << "special mode keeps the streak";
    EXPECT_EQ(s.streak, 20);
    EXPECT_TRUE(s.Break(false));
    EXPECT_EQ(s.streak, 0);
    EXPECT_EQ(s.multiplier, 1);
    EXPECT_EQ(s.maxStreak, 20);
    EXPECT_FALSE(s.Break(false)) << "breaking at 1 changes nothing the display shows";
}

TEST(RulesTest, HealthAndManaSteps) {
    const std::pair<int32_t, int32_t> misses[] = {{100, 90}, {10, 0}, {0, -10}};
    for (auto [before, after] : misses) EXPECT_EQ(rules::HealthAfterMiss(before, 10), after) << before;
    EXPECT_FALSE(rules::IsDepleted(1));
    EXPECT_TRUE(rules::IsDepleted(0));
    const std::pair<int32_t, int32_t> charges[] = {{0, 20}, {80, 100}, {90, 110}, {100, 100}, {130, 130}};
    for (auto [before, after] : charges) EXPECT_EQ(rules::ManaAfterCharge(before), after) << before;
    const struct {
        int32_t streak, hitsPerCharge;
        bool charges;
    } hits[] = {{10, 10, true}, {20, 10, true}, {9, 10, false}, {0, 10, false}, {10, 0, false}};
    for (const auto& h : hits)
        EXPECT_EQ(rules::HitChargesMana(h.streak, h.hitsPerCharge), h.charges) << h.streak;
    EXPECT_FALSE(rules::CanActivateSpecial(99, 100));
    EXPECT_TRUE(rules::CanActivateSpecial(100, 100));
    EXPECT_EQ(rules::START_HEALTH, 100);
    EXPECT_EQ(rules::START_MANA, 0);
}

TEST(RulesTest, AnEmptyPressBreaksTheStreakUnlessTheRulesTurnItOff) {
    GameRuleSetting r = Limits();
    EXPECT_EQ(rules::JudgeEmptyPress(r), rules::EmptyPress::BREAKS_STREAK) << "on by default";
    r.overstrumBreaksStreak = false;
    EXPECT_EQ(rules::JudgeEmptyPress(r), rules::EmptyPress::IGNORED);
}

TEST(RulesTest, UploadedScoreIsCutAndLimited) {
    const struct {
        float score;
        int32_t sent;
    } cases[] = {{165665.9f, 165665},
                 {-3.7f, -3},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {1e12f, std::numeric_limits<int32_t>::max()},
                 {-1e12f, std::numeric_limits<int32_t>::min()}};
    for (const auto& c : cases) EXPECT_EQ(rules::ScoreForUpload(c.score), c.sent) << c.score;
    const std::pair<double, int32_t> holds[] = {{0.5, 50}, {0.999, 99}, {0.0, 0}, {-1.0, 0}, {1.5, 150}};
    for (auto [seconds, points] : holds) EXPECT_EQ(rules::HoldPoints(seconds), points) << seconds;
}

}  // namespace
