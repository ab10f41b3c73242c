#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Log.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

using namespace engine;

namespace {

// The values a game component would animate.
class Animated : public Component {
public:
    float value = 0;
    Vector3 position{};
    Color color = Color::White();
};

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::ClearCaptured();
        target = GameObject::Create("animated")->AddComponent<Animated>();
    }

    tween::Tween ToValue(float endValue, float durationSeconds) {
        Animated* t = target;
        return tween::To(
            t, [t] { return t->value; }, [t](float v) { t->value = v; }, endValue, durationSeconds);
    }

    Runtime runtime;
    Animated* target = nullptr;
};

TEST_F(TweenTest, DefaultEaseIsOutQuadFromStartToExactEnd) {
    target->value = 2;
    ToValue(10, 1.0f);
    EXPECT_EQ(target->value, 2) << "a tween does not move in the frame it is made";
    // Out-quad: 2 + 8 * t * (2 - t).
    const std::vector<float> expected = {5.5f, 8.0f, 9.5f, 10.0f};
    for (float value : expected) {
        runtime.Step(0.25);
        EXPECT_FLOAT_EQ(target->value, value) << "at " << runtime.time() << " s";
    }
    EXPECT_EQ(target->value, 10.0f);
}

TEST_F(TweenTest, EveryEaseStartsAtZeroEndsAtOneAndBendsAsNamed) {
    struct Case {
        tween::Ease ease;
        float atHalf;
    };
    const Case cases[] = {
        {tween::Ease::Linear, 0.5f},    {tween::Ease::InQuad, 0.25f},    {tween::Ease::OutQuad, 0.75f},
        {tween::Ease::InOutQuad, 0.5f}, {tween::Ease::OutCubic, 0.875f}, {tween::Ease::OutBack, 1.0876975f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_EQ(tween::Evaluate(c.ease, 0.0f), 0.0f);
        EXPECT_EQ(tween::Evaluate(c.ease, 1.0f), 1.0f);
        EXPECT_NEAR(tween::Evaluate(c.ease, 0.5f), c.atHalf, 1e-6f);

        target->value = 0;
        ToValue(100, 1.0f).SetEase(c.ease);
        runtime.Step(0.5);
        EXPECT_NEAR(target->value, 100 * c.atHalf, 1e-4f);
        runtime.Step(0.5);
        EXPECT_EQ(target->value, 100.0f);
    }
    EXPECT_EQ(tween::Evaluate(tween::Ease::InOutQuad, 0.25f), 0.125f);
    EXPECT_GT(tween::Evaluate(tween::Ease::OutBack, 0.8f), 1.0f) << "out-back overshoots before settling";
}

TEST_F(TweenTest, CompletionSetsTheExactEndValueAndCallsBackOnceOnThatFrame) {
    // 0.1 s frames do not add up to 0.3 exactly: the end value must still be exact.
    std::vector<float> seenInCallback;
    int64_t callbackFrame = 0;
    ToValue(0.7f, 0.3f).SetEase(tween::Ease::OutBack).OnComplete([&] {
        seenInCallback.push_back(target->value);
        callbackFrame = runtime.frameCount();
    });
    int64_t firstFrameAtEnd = 0;
    for (int frame = 0; frame < 10; ++frame) {
        runtime.Step(0.1);
        if (firstFrameAtEnd == 0 && runtime.time() >= 0.3f) firstFrameAtEnd = runtime.frameCount();
    }
    ASSERT_EQ(seenInCallback.size(), 1u);
    EXPECT_EQ(seenInCallback[0], 0.7f);
    EXPECT_EQ(target->value, 0.7f);
    EXPECT_EQ(callbackFrame, firstFrameAtEnd);
}

TEST_F(TweenTest, DelayHoldsTheTweenAndTheStartValueIsReadWhenItStarts) {
    target->value = 0;
    bool done = false;
    tween::Tween t =
        ToValue(10, 1.0f).SetEase(tween::Ease::Linear).SetDelay(0.5f).OnComplete([&] { done = true; });
    runtime.Step(0.25);
    EXPECT_EQ(target->value, 0);
    target->value = 2;  // moved by someone else before the tween starts
    runtime.Step(0.5);  // 0.25 s into the motion
    EXPECT_FLOAT_EQ(target->value, 4.0f);
    runtime.Step(0.5);
    EXPECT_FLOAT_EQ(target->value, 8.0f);
    EXPECT_FALSE(done);
    EXPECT_TRUE(t.IsActive());
    runtime.Step(0.25);
    EXPECT_EQ(target->value, 10);
    EXPECT_TRUE(done);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, VectorAndColorTweensMoveEveryChannel) {
    Animated* t = target;
    t->position = {0, 0, 0};
    t->color = Color(1, 1, 1, 1);
    tween::To(
        t, [t] { return t->position; }, [t](Vector3 p) { t->position = p; }, Vector3(4, -8, 2), 1.0f)
        .SetEase(tween::Ease::Linear);
    tween::To(
        t, [t] { return t->color; }, [t](Color c) { t->color = c; }, Color(0, 0.5f, 1, 0), 1.0f)
        .SetEase(tween::Ease::Linear);
    runtime.Step(0.25);
    EXPECT_EQ(t->position, Vector3(1, -2, 0.5f));
    EXPECT_EQ(t->color, Color(0.75f, 0.875f, 1, 0.75f));
    runtime.Step(0.75);
    EXPECT_EQ(t->position, Vector3(4, -8, 2));
    EXPECT_EQ(t->color, Color(0, 0.5f, 1, 0));
}

TEST_F(TweenTest, CounterShowsEachNewValueOnceAndEndsOnTheLastOne) {
    std::vector<int> shown;
    tween::Count(target, 0, 3, 1.0f, [&](int v) { shown.push_back(v); }).SetEase(tween::Ease::Linear);
    for (int i = 0; i < 20; ++i) runtime.Step(0.0625);
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3}));

    int score = 0;
    tween::Count(target, 1000, 25000, 2.0f, [&](int v) { score = v; }).SetEase(tween::Ease::Linear);
    runtime.Step(1.0);
    EXPECT_EQ(score, 13000);
    runtime.Step(1.0);
    EXPECT_EQ(score, 25000);
}

TEST_F(TweenTest, TweenDiesSilentlyWithItsTarget) {
    struct Case {
        const char* name;
        bool destroyObject;  // otherwise only the target component is destroyed
        bool targetIsObject;
    };
    const Case cases[] = {{"object target, object destroyed", true, true},
                          {"component target, object destroyed", true, false},
                          {"component target, component destroyed", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* obj = GameObject::Create("doomed");
        Animated* component = obj->AddComponent<Animated>();
        float observed = 0;
        int setterCalls = 0;
        bool completed = false;
        Ref<Object> owner = c.targetIsObject ? Ref<Object>(obj) : Ref<Object>(component);
        tween::Tween t = tween::To(
                             owner, [] { return 0.0f; },
                             [&](float v) {
                                 observed = v;
                                 ++setterCalls;
                             },
                             1.0f, 1.0f)
                             .OnComplete([&] { completed = true; });
        runtime.Step(0.25);
        EXPECT_EQ(setterCalls, 1);
        if (c.destroyObject) {
            GameObject::Destroy(obj);
        } else {
            GameObject::Destroy(component);
        }
        runtime.Step(0.25);  // the target goes at the end of this frame
        const int callsBeforeDeath = setterCalls;
        runtime.Step(0.25);
        runtime.Step(1.0);
        EXPECT_EQ(setterCalls, callsBeforeDeath);
        EXPECT_LT(observed, 1.0f);
        EXPECT_FALSE(completed);
        EXPECT_FALSE(t.IsActive());
    }
    EXPECT_TRUE(Log::Captured().empty()) << "a tween dying with its target is not an error";
}

TEST_F(TweenTest, KillStopsWhereItIsAndCompleteJumpsToTheEnd) {
    int killedCallbacks = 0;
    int completedCallbacks = 0;
    target->value = 0;
    tween::Tween killed =
        ToValue(10, 1.0f).SetEase(tween::Ease::Linear).OnComplete([&] { ++killedCallbacks; });
    runtime.Step(0.5);
    killed.Kill();
    EXPECT_FALSE(killed.IsActive());
    runtime.Step(1.0);
    EXPECT_FLOAT_EQ(target->value, 5.0f);
    EXPECT_EQ(killedCallbacks, 0);

    tween::Tween completed = ToValue(20, 1.0f).OnComplete([&] { ++completedCallbacks; });
    runtime.Step(0.25);
    completed.Complete();
    EXPECT_EQ(target->value, 20.0f);
    EXPECT_EQ(completedCallbacks, 1);
    completed.Complete();
    completed.Kill();
    runtime.Step(1.0);
    EXPECT_EQ(completedCallbacks, 1);
    EXPECT_EQ(tween::ActiveCount(), 0);
}

TEST_F(TweenTest, LoopsRestartOrYoyoAndForeverNeverCompletes) {
    target->value = 0;
    bool done = false;
    ToValue(10, 1.0f).SetEase(tween::Ease::Linear).SetLoops(2, tween::LoopType::Yoyo).OnComplete([&] {
        done = true;
    });
    runtime.Step(0.5);
    EXPECT_FLOAT_EQ(target->value, 5.0f);
    runtime.Step(0.75);  // a quarter of the way back
    EXPECT_FLOAT_EQ(target->value, 7.5f);
    runtime.Step(0.75);
    EXPECT_EQ(target->value, 0.0f) << "an even number of yoyo loops ends where it began";
    EXPECT_TRUE(done);

    target->value = 0;
    tween::Tween forever = ToValue(1, 0.5f).SetEase(tween::Ease::Linear).SetLoops(-1);
    for (int i = 0; i < 41; ++i) runtime.Step(0.125);  // 5.125 s: 10 loops and a quarter
    EXPECT_TRUE(forever.IsActive());
    EXPECT_FLOAT_EQ(target->value, 0.25f);
    forever.Complete();
    EXPECT_EQ(target->value, 1.0f);
    EXPECT_FALSE(forever.IsActive());
}

TEST_F(TweenTest, CallbacksMayCreateAndKillTweens) {
    Animated* other = GameObject::Create("other")->AddComponent<Animated>();
    tween::Tween victim = tween::To(
        other, [other] { return other->value; }, [other](float v) { other->value = v; }, 100.0f, 10.0f);
    tween::Tween chained;
    target->value = 0;
    ToValue(1, 0.5f).OnComplete([&] {
        victim.Kill();
        chained = ToValue(3, 1.0f).SetEase(tween::Ease::Linear).OnComplete([&] {
            // A callback may even start a tween on the value it just finished.
            ToValue(0, 0.25f);
        });
    });
    runtime.Step(0.5);
    EXPECT_EQ(target->value, 1.0f);
    EXPECT_TRUE(chained.IsActive());
    EXPECT_FALSE(victim.IsActive());
    const float otherWhenKilled = other->value;
    runtime.Step(0.5);  // the chained tween starts in the next frame, from the end of the first
    EXPECT_FLOAT_EQ(target->value, 2.0f);
    EXPECT_EQ(other->value, otherWhenKilled);
    runtime.Step(0.5);
    EXPECT_EQ(target->value, 3.0f);
    runtime.Step(0.25);
    EXPECT_EQ(target->value, 0.0f);
    EXPECT_EQ(tween::ActiveCount(), 0);
}

TEST_F(TweenTest, KillTweensOfStopsOnlyThatTargetsTweens) {
    Animated* other = GameObject::Create("other")->AddComponent<Animated>();
    ToValue(1, 1.0f);
    ToValue(2, 2.0f);
    tween::Tween kept = tween::To(
        other, [other] { return other->value; }, [other](float v) { other->value = v; }, 1.0f, 1.0f);
    EXPECT_EQ(tween::KillTweensOf(target), 2);
    runtime.Step(0.5);
    EXPECT_EQ(target->value, 0.0f);
    EXPECT_TRUE(kept.IsActive());
    EXPECT_GT(other->value, 0.0f);
}

TEST_F(TweenTest, AHandleToARecycledSlotStaysInactive) {
    tween::Tween first = ToValue(1, 0.25f);
    runtime.Step(0.25);
    EXPECT_FALSE(first.IsActive());
    tween::Tween second = ToValue(2, 1.0f);  // may take the first one's slot
    first.Kill();
    EXPECT_TRUE(second.IsActive());
    runtime.Step(1.0);
    EXPECT_EQ(target->value, 2.0f);
}

}  // namespace
