#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Log.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

using namespace engine;

namespace {

class Panel : public Component {
public:
    float x = 0;
    float alpha = 0;
};

class TweenSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::ClearCaptured();
        panel = GameObject::Create("panel")->AddComponent<Panel>();
    }

    // A linear tween of one of the panel's fields that notes its completion in the journal.
    tween::Tween Move(float Panel::*field, float endValue, float durationSeconds, std::string name) {
        Panel* p = panel;
        return tween::To(
                   p, [p, field] { return p->*field; }, [p, field](float v) { p->*field = v; }, endValue,
                   durationSeconds)
            .SetEase(tween::Ease::Linear)
            .OnComplete([this, name] { Note(name); });
    }
    void Note(const std::string& what) { journal.push_back(what + "@" + std::to_string(runtime.time())); }
    static std::string At(const std::string& what, double seconds) {
        return what + "@" + std::to_string(seconds);
    }

    Runtime runtime;
    Panel* panel = nullptr;
    std::vector<std::string> journal;
};

TEST_F(TweenSequenceTest, AppendJoinIntervalAndCallbackRunInTimelineOrder) {
    tween::Sequence seq = tween::CreateSequence(panel)
                              .Append(Move(&Panel::x, 1, 0.5f, "slide"))
                              .Join(Move(&Panel::alpha, 1, 0.25f, "fade in"))
                              .AppendInterval(0.25f)
                              .AppendCallback([this] { Note("shown"); })
                              .Append(Move(&Panel::x, 2, 0.5f, "slide on"))
                              .OnComplete([this] { Note("done"); });
    EXPECT_FLOAT_EQ(seq.durationSeconds(), 1.25f);
    struct Expect {
        double atSeconds;
        float x;
        float alpha;
    };
    const Expect expected[] = {
        {0.125, 0.25f, 0.5f}, {0.25, 0.5f, 1.0f}, {0.5, 1.0f, 1.0f},  {0.625, 1.0f, 1.0f},
        {0.75, 1.0f, 1.0f},   {1.0, 1.5f, 1.0f},  {1.25, 2.0f, 1.0f},
    };
    size_t next = 0;
    while (runtime.time() < 1.5) {
        runtime.Step(0.125);
        if (next < std::size(expected) && runtime.time() == expected[next].atSeconds) {
            EXPECT_FLOAT_EQ(panel->x, expected[next].x) << "at " << runtime.time();
            EXPECT_FLOAT_EQ(panel->alpha, expected[next].alpha) << "at " << runtime.time();
            ++next;
        }
    }
    EXPECT_EQ(next, std::size(expected));
    EXPECT_EQ(journal, (std::vector<std::string>{At("fade in", 0.25), At("slide", 0.5), At("shown", 0.75),
                                                 At("slide on", 1.25), At("done", 1.25)}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenSequenceTest, InsertPlacesTweensAndCallbacksAtTheirTimes) {
    tween::CreateSequence(panel)
        .Append(Move(&Panel::x, 4, 1.0f, "move"))
        .Insert(0.5f, Move(&Panel::alpha, 1, 1.0f, "fade"))
        .InsertCallback(0.25f, [this] { Note("quarter"); })
        .OnComplete([this] { Note("done"); });
    runtime.Step(0.5);
    EXPECT_FLOAT_EQ(panel->x, 2.0f);
    EXPECT_EQ(panel->alpha, 0.0f) << "the inserted fade starts at 0.5 s";
    runtime.Step(0.5);
    EXPECT_FLOAT_EQ(panel->alpha, 0.5f);
    runtime.Step(0.5);
    EXPECT_EQ(journal, (std::vector<std::string>{At("quarter", 0.5), At("move", 1.0), At("fade", 1.5),
                                                 At("done", 1.5)}));
}

TEST_F(TweenSequenceTest, ATweenAfterAnotherOnTheSameValueStartsWhereTheFirstEnded) {
    // One long frame crosses the boundary: the first tween ends before the second reads its start value.
    tween::CreateSequence(panel)
        .Append(Move(&Panel::x, 10, 0.5f, "out"))
        .Append(Move(&Panel::x, 20, 0.5f, "on"))
        .SetDelay(0.25f);
    runtime.Step(0.25);
    EXPECT_EQ(panel->x, 0.0f);
    runtime.Step(1.0);  // 1.0 s into the timeline: 0.5 s into the second tween
    EXPECT_EQ(panel->x, 20.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{At("out", 1.25), At("on", 1.25)}));
}

TEST_F(TweenSequenceTest, SequenceDiesWithItsTargetWithoutCallbacks) {
    GameObject* owner = GameObject::Create("popup");
    tween::Sequence seq = tween::CreateSequence(owner)
                              .Append(Move(&Panel::x, 1, 0.5f, "slide"))
                              .AppendCallback([this] { Note("callback"); })
                              .OnComplete([this] { Note("done"); });
    runtime.Step(0.25);
    GameObject::Destroy(owner);
    runtime.Step(0.125);
    const float xAtDeath = panel->x;
    runtime.Step(1.0);
    EXPECT_EQ(panel->x, xAtDeath) << "the tweens inside die with the sequence";
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(tween::ActiveCount(), 0);
}

TEST_F(TweenSequenceTest, KillStopsEverythingAndCompleteRunsTheRestAtOnce) {
    tween::Sequence killed = tween::CreateSequence(panel)
                                 .Append(Move(&Panel::x, 1, 1.0f, "a"))
                                 .AppendCallback([this] { Note("cb"); })
                                 .OnComplete([this] { Note("done"); });
    runtime.Step(0.5);
    killed.Kill();
    runtime.Step(1.0);
    EXPECT_FLOAT_EQ(panel->x, 0.5f);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(tween::ActiveCount(), 0);

    tween::Sequence completed = tween::CreateSequence(panel)
                                    .Append(Move(&Panel::x, 3, 1.0f, "b"))
                                    .AppendCallback([this] { Note("cb"); })
                                    .Append(Move(&Panel::alpha, 1, 1.0f, "c"))
                                    .OnComplete([this] { Note("done"); });
    runtime.Step(0.5);
    completed.Complete();
    EXPECT_EQ(panel->x, 3.0f);
    EXPECT_EQ(panel->alpha, 1.0f);
    EXPECT_EQ(journal,
              (std::vector<std::string>{At("b", 2.0), At("cb", 2.0), At("c", 2.0), At("done", 2.0)}));
    runtime.Step(1.0);
    EXPECT_EQ(journal.size(), 4u);
}

TEST_F(TweenSequenceTest, ACallbackMayKillItsOwnSequence) {
    tween::Sequence seq;
    seq = tween::CreateSequence(panel)
              .AppendCallback([this, &seq] {
                  Note("first");
                  seq.Kill();
              })
              .AppendCallback([this] { Note("second"); })
              .Append(Move(&Panel::x, 1, 0.5f, "never"))
              .OnComplete([this] { Note("done"); });
    runtime.Step(1.0);
    EXPECT_EQ(journal, (std::vector<std::string>{At("first", 1.0)}));
    EXPECT_EQ(panel->x, 0.0f);
}

TEST_F(TweenSequenceTest, ASequenceTakesNoItemsOnceStarted) {
    tween::Sequence seq = tween::CreateSequence(panel).AppendInterval(1.0f);
    runtime.Step(0.25);
    tween::Tween late = Move(&Panel::x, 1, 0.5f, "late");
    seq.Append(late);
    EXPECT_TRUE(Log::Contains("no tweens once it has started"));
    runtime.Step(0.5);
    EXPECT_FLOAT_EQ(panel->x, 1.0f) << "a refused tween runs on its own";
    EXPECT_FLOAT_EQ(seq.durationSeconds(), 1.0f);
}

TEST_F(TweenSequenceTest, SequencesNest) {
    tween::Sequence inner =
        tween::CreateSequence(panel).Append(Move(&Panel::x, 1, 0.5f, "x")).AppendCallback([this] {
            Note("inner");
        });
    tween::CreateSequence(panel)
        .Append(Move(&Panel::alpha, 1, 0.5f, "alpha"))
        .Append(inner)
        .OnComplete([this] { Note("outer"); });
    for (int i = 0; i < 8; ++i) runtime.Step(0.125);
    EXPECT_EQ(journal,
              (std::vector<std::string>{At("alpha", 0.5), At("x", 1.0), At("inner", 1.0), At("outer", 1.0)}));
}

}  // namespace
