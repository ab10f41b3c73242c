#include <gtest/gtest.h>

#include <algorithm>

#include <memory>

#include "core/GameEvent.h"
#include "core/GameEventListener.h"
#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "gameplay/ScoreManager.h"

using Quillon::SO::FloatAsset;
using Quillon::SO::GameEvent;
using Quillon::SO::IntAsset;

namespace {

class ScoreManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::AuthoringScope scope;
        sm = engine::GameObject::Create("ScoreManager")->AddComponent<ScoreManager>();
        sm->gameRuleSetting.perfectLimit = 0.15f;
        sm->gameRuleSetting.goodLimit = 0.4f;
        sm->score = Quillon::SO::FloatReference(score);
        sm->streak = Quillon::SO::IntReference(streak);
        sm->multiplier = Quillon::SO::IntReference(multiplier);
        sm->lastPrecision = Quillon::SO::FloatReference(lastPrecision);
        sm->perfect = Quillon::SO::IntReference(perfect);
        sm->good = Quillon::SO::IntReference(good);
        sm->fair = Quillon::SO::IntReference(fair);
        sm->missed = Quillon::SO::IntReference(missed);
        sm->multiplierChangeEvent = multiplierChange;
        sm->updateScoreEvent = updateScore;
        score->value = 99;  // creation resets every counter
        multiplier->value = 3;
        Count(multiplierChange, multiplierChanges);
        Count(updateScore, scoreUpdates);
    }
    void Count(const std::shared_ptr<GameEvent>& channel, int& counter) {
        auto* l = engine::GameObject::Create("listener")->AddComponent<Quillon::SO::GameEventListener>();
        l->gameEvent = channel;
        l->response.Add([&counter] { ++counter; });
    }
    void Hits(int n, float offset = 0) {
        for (int i = 0; i < n; ++i) sm->AddScore(offset);
    }

    engine::Runtime runtime;
    ScoreManager* sm = nullptr;
    std::shared_ptr<FloatAsset> score = std::make_shared<FloatAsset>(),
                                lastPrecision = std::make_shared<FloatAsset>();
    std::shared_ptr<IntAsset> streak = std::make_shared<IntAsset>(),
                              multiplier = std::make_shared<IntAsset>(),
                              perfect = std::make_shared<IntAsset>(), good = std::make_shared<IntAsset>(),
                              fair = std::make_shared<IntAsset>(), missed = std::make_shared<IntAsset>();
    std::shared_ptr<GameEvent> multiplierChange = std::make_shared<GameEvent>(),
                               updateScore = std::make_shared<GameEvent>();
    int multiplierChanges = 0;
    int scoreUpdates = 0;
};

TEST_F(ScoreManagerTest, CreationResetsTheSharedCounters) {
    EXPECT_EQ(score->value, 0);
    EXPECT_EQ(multiplier->value, 1);
    EXPECT_EQ(streak->value, 0);
}

TEST_F(ScoreManagerTest, ClassifiesByTheLimitsAndScoresByTheFallOffCurve) {
    struct Case {
        float offset;
        int perfect, good, fair;
        int points;
    };
    const Case cases[] = {
        {0.0f, 1, 0, 0, 100},   // dead centre
        {0.15f, 1, 0, 0, 100},  // on the perfect limit
        {0.4f, 0, 1, 0, 84},    // on the good limit: 100 / 2^0.25
        {1.15f, 0, 0, 1, 50},   // one world unit past the perfect limit
        {2.15f, 0, 0, 1, 25},
    };
    for (const Case& c : cases) {
        perfect->value = good->value = fair->value = 0;
        streak->value = 0;
        multiplier->value = 1;
        const float before = score->value;
        sm->AddScore(c.offset);
        EXPECT_EQ(perfect->value, c.perfect) << c.offset;
        EXPECT_EQ(good->value, c.good) << c.offset;
        EXPECT_EQ(fair->value, c.fair) << c.offset;
        EXPECT_EQ(sm->addedScore, c.points) << c.offset;
        EXPECT_EQ(score->value - before, static_cast<float>(c.points)) << c.offset;
        EXPECT_EQ(lastPrecision->value, c.offset);
    }
    EXPECT_EQ(scoreUpdates, 5);
}

TEST_F(ScoreManagerTest, StreakStepsTheMultiplierAfterTheHitThatReachesIt) {
    Hits(7);
    EXPECT_EQ(score->value, 700);
    Hits(1);  // the 8th hit still scores with 1, then the multiplier becomes 2
    EXPECT_EQ(sm->addedScore, 100);
    EXPECT_EQ(multiplier->value, 2);
    EXPECT_EQ(multiplierChanges, 1);
    Hits(1);
    EXPECT_EQ(sm->addedScore, 200);
    Hits(7);  // 16th hit
    EXPECT_EQ(multiplier->value, 3);
    Hits(48);  // 64th hit
    EXPECT_EQ(multiplier->value, 4);
    EXPECT_EQ(multiplierChanges, 3);
    const float expected = 8 * 100 + 8 * 200 + 48 * 300;
    EXPECT_EQ(score->value, expected);
    EXPECT_EQ(sm->maxStreak(), 64);
}

TEST_F(ScoreManagerTest, MissResetsStreakAndMultiplierAndRaisesOnlyWhenItChanged) {
    Hits(20);
    ASSERT_EQ(multiplier->value, 3);
    multiplierChanges = 0;
    sm->IncrementMissedNote();
    sm->ResetStreak();
    EXPECT_EQ(streak->value, 0);
    EXPECT_EQ(multiplier->value, 1);
    EXPECT_EQ(multiplierChanges, 1);
    sm->IncrementMissedNote();
    sm->ResetStreak();
    EXPECT_EQ(multiplierChanges, 1);
    EXPECT_EQ(missed->value, 2);
    EXPECT_EQ(sm->maxStreak(), 20);
}

TEST_F(ScoreManagerTest, SpecialModeScoresEightfoldKeepsTheStreakAndEndsAfterTenSeconds) {
    runtime.Step(0.5);
    sm->ActivateSpecial();
    Hits(1);
    EXPECT_EQ(sm->addedScore, 800);
    Hits(7);
    EXPECT_EQ(multiplier->value, 2) << "the multiplier keeps following the streak";
    EXPECT_EQ(multiplierChanges, 0) << "without telling the display";
    sm->ResetStreak();
    EXPECT_EQ(streak->value, 8) << "misses do not break the streak in special mode";
    for (int i = 0; i < 19; ++i) runtime.Step(0.5);  // 9.5 s after activation
    EXPECT_TRUE(sm->isActivatedSpecial);
    runtime.Step(0.5);
    EXPECT_FALSE(sm->isActivatedSpecial);
    EXPECT_EQ(multiplierChanges, 1);
    Hits(1);
    EXPECT_EQ(sm->addedScore, 200);
}

TEST_F(ScoreManagerTest, HoldingAddsAHundredWholePointsPerSecondHeldHoweverTheTimeIsSliced) {
    runtime.Step(1.0 / 60);  // the component starts; the rules stay as authored without a shell
    // Half a second held in frames of 30, 144 and 500 per second, and in uneven slices: always 50 points.
    for (double slice : {1.0 / 30, 1.0 / 144, 1.0 / 500, 0.0123}) {
        SCOPED_TRACE(slice);
        const float before = score->value;
        double held = 0;
        while (held < 0.5) {
            const double next = std::min(0.5, held + slice);
            sm->AddScoreContinuously(held, next);
            held = next;
        }
        EXPECT_EQ(score->value - before, 50.0f);
    }
    const float before = score->value;
    sm->AddScoreContinuously(0, 0.2049);  // let go 0.2049 s in: whole points only
    EXPECT_EQ(score->value - before, 20.0f);
    EXPECT_EQ(ScoreManager::HoldPoints(1.5), 150);
}

}  // namespace
