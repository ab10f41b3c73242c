#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

class InputStateTest : public ::testing::Test {
protected:
    InputSystem& input() { return InputSystem::Get(); }
    void Step() { runtime.Step(1.0 / 60); }
    // "id:phase@time" for every touch of the frame.
    static std::vector<std::string> Touches() {
        static const char* NAMES[] = {"began", "moved", "stationary", "ended", "canceled"};
        std::vector<std::string> out;
        for (const Touch& t : Input::touches())
            out.push_back(std::to_string(t.fingerId) + ":" + NAMES[static_cast<int>(t.phase)] + "@" +
                          std::to_string(static_cast<int>(t.time * 1000)));
        return out;
    }
    using V = std::vector<std::string>;
    Runtime runtime;
};

TEST_F(InputStateTest, KeysDownHeldAndUpPerFrame) {
    input().QueueKey(Key::D, true, 0.001);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(Key::D));
    EXPECT_TRUE(Input::GetKey(Key::D));
    EXPECT_TRUE(Input::anyKeyDown());
    Step();
    EXPECT_FALSE(Input::GetKeyDown(Key::D));
    EXPECT_TRUE(Input::GetKey(Key::D));
    EXPECT_TRUE(Input::anyKey());
    EXPECT_FALSE(Input::anyKeyDown());
    input().QueueKey(Key::D, false, 0.03);
    Step();
    EXPECT_TRUE(Input::GetKeyUp(Key::D));
    EXPECT_FALSE(Input::GetKey(Key::D));
    EXPECT_FALSE(Input::anyKey());
    // A tap inside one frame is both down and up in that frame.
    input().QueueKey(Key::SPACE, true, 0.04);
    input().QueueKey(Key::SPACE, false, 0.041);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(Key::SPACE));
    EXPECT_TRUE(Input::GetKeyUp(Key::SPACE));
    EXPECT_FALSE(Input::GetKey(Key::SPACE));
}

TEST_F(InputStateTest, TouchesGoThroughTheirPhases) {
    struct FrameInput {
        std::vector<std::tuple<int, TouchPhase, double>> events;
        V expected;
    };
    const std::vector<FrameInput> frames = {
        {{{3, TouchPhase::BEGAN, 0.010}, {7, TouchPhase::BEGAN, 0.012}}, {"3:began@10", "7:began@12"}},
        {{{7, TouchPhase::MOVED, 0.020}}, {"3:stationary@10", "7:moved@20"}},
        {{{3, TouchPhase::ENDED, 0.040}}, {"3:ended@40", "7:stationary@20"}},
        {{{7, TouchPhase::CANCELED, 0.060}}, {"7:canceled@60"}},
        {{}, {}},
        // A tap shorter than a frame: its Began is seen, its end a frame later.
        {{{5, TouchPhase::BEGAN, 0.090}, {5, TouchPhase::ENDED, 0.095}}, {"5:began@90"}},
        {{}, {"5:ended@95"}},
        {{}, {}},
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        for (const auto& [id, phase, time] : frames[i].events)
            input().QueueTouch(id, phase, {100, 200}, time);
        Step();
        EXPECT_EQ(Touches(), frames[i].expected) << "frame " << i;
    }
}

TEST_F(InputStateTest, TheMouseActsAsFingerZero) {
    input().QueueMouseMove({5, 5}, 0.001);
    input().QueueMouseButton(true, {10, 20}, 0.002);
    Step();
    ASSERT_EQ(Touches(), (V{"0:began@2"}));
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{10, 20}));
    input().QueueMouseMove({15, 25}, 0.020);
    Step();
    EXPECT_EQ(Touches(), (V{"0:moved@20"}));
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{5, 5}));
    input().QueueMouseButton(false, {15, 25}, 0.030);
    Step();
    EXPECT_EQ(Touches(), (V{"0:ended@30"}));
    input().QueueMouseMove({30, 30}, 0.040);
    Step();
    EXPECT_TRUE(Touches().empty()) << "moving without the button is no touch";
    EXPECT_EQ(Input::mousePosition(), (Vector2{30, 30}));
}

TEST_F(InputStateTest, AccelerationIsTheLatestSample) {
    EXPECT_EQ(Input::acceleration(), (Vector3{0, 0, 0}));
    input().QueueAcceleration({0, -1, 0}, 0.001);
    input().QueueAcceleration({0.5f, -1, 2}, 0.002);
    Step();
    EXPECT_EQ(Input::acceleration(), (Vector3{0.5f, -1, 2}));
    EXPECT_EQ(input().frameEvents().size(), 2u);
    Step();
    EXPECT_EQ(Input::acceleration(), (Vector3{0.5f, -1, 2}));
    EXPECT_TRUE(input().frameEvents().empty());
}

}  // namespace
