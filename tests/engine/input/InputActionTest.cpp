#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Log.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioDevice.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputControlPath.h"
#include "engine/input/InputSystem.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"

using namespace engine;

namespace {

struct Fired {
    std::string action;
    InputActionPhase phase;
    bool pressed;
    double time;
    int64_t frame;
};

class InputActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        InputActionMap& player = asset.AddActionMap("Player");
        const char* keys[] = {"d", "f", "space", "j", "k"};
        for (int lane = 0; lane < 5; ++lane) {
            InputAction& a =
                player.AddAction("Lane" + std::to_string(lane), InputInteraction::PRESS_AND_RELEASE,
                                 std::string("<Keyboard>/") + keys[lane]);
            a.AddPerformed([this](const InputAction::CallbackContext& ctx) {
                fired.push_back({ctx.action->name(), ctx.phase, ctx.pressed, ctx.time, Time::frameCount()});
            });
        }
        player.Enable();
    }
    InputSystem& input() { return InputSystem::Get(); }

    Runtime runtime;
    InputActionAsset asset;
    std::vector<Fired> fired;
};

TEST_F(InputActionTest, PressAndReleasePerformsAtEachEdgeWithTheEventsOwnTime) {
    input().QueueKey(Key::SPACE, true, 0.0101);
    input().QueueKey(Key::D, true, 0.0123);
    input().QueueKey(Key::SPACE, false, 0.0150);
    input().QueueKey(Key::A, true, 0.0155);  // bound to nothing
    EXPECT_TRUE(fired.empty()) << "events wait for the next frame";
    runtime.Step(1.0 / 30);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0].action, "Lane2");
    EXPECT_TRUE(fired[0].pressed);
    EXPECT_EQ(fired[0].time, 0.0101);
    EXPECT_EQ(fired[1].action, "Lane0");
    EXPECT_EQ(fired[1].time, 0.0123);
    EXPECT_EQ(fired[2].action, "Lane2");
    EXPECT_FALSE(fired[2].pressed);
    EXPECT_EQ(fired[2].time, 0.0150);
    for (const Fired& f : fired) {
        EXPECT_EQ(f.phase, InputActionPhase::PERFORMED);
        EXPECT_EQ(f.frame, 1);
    }
    EXPECT_TRUE(asset.FindAction("Player/Lane0")->IsPressed());
    EXPECT_FALSE(asset.FindAction("Lane2")->IsPressed());

    input().QueueKey(Key::D, true, 0.040);  // key repeat: no new edge
    input().QueueKey(Key::D, false, 0.050);
    runtime.Step(1.0 / 30);
    ASSERT_EQ(fired.size(), 4u);
    EXPECT_FALSE(fired[3].pressed);
    EXPECT_EQ(fired[3].time, 0.050);
}

TEST_F(InputActionTest, ButtonInteractionStartsPerformsAndCancels) {
    InputActionMap& menu = asset.AddActionMap("Menu");
    InputAction& pause = menu.AddAction("Pause", InputInteraction::BUTTON, "<Keyboard>/escape");
    std::vector<InputActionPhase> phases;
    auto note = [&](const InputAction::CallbackContext& ctx) { phases.push_back(ctx.phase); };
    pause.AddStarted(note);
    pause.AddPerformed(note);
    pause.AddCanceled(note);
    menu.Enable();
    input().QueueKey(Key::ESCAPE, true, 0.001);
    input().QueueKey(Key::ESCAPE, false, 0.002);
    runtime.Step(1.0 / 60);
    EXPECT_EQ(phases, (std::vector<InputActionPhase>{InputActionPhase::STARTED, InputActionPhase::PERFORMED,
                                                     InputActionPhase::CANCELED}));
}

TEST_F(InputActionTest, DisabledMapsAndOwnerlessListenersStayQuiet) {
    GameObject* owner = GameObject::Create("Lane");
    int ownedCalls = 0;
    asset.FindAction("Player/Lane1")->AddPerformed([&](const auto&) { ++ownedCalls; }, owner);
    asset.FindActionMap("Player")->Disable();
    input().QueueKey(Key::F, true, 0.001);
    runtime.Step(1.0 / 60);
    EXPECT_TRUE(fired.empty());
    input().QueueKey(Key::F, false, 0.02);
    asset.FindActionMap("Player")->Enable();
    runtime.Step(1.0 / 60);
    EXPECT_TRUE(fired.empty()) << "a release of a key pressed while disabled is no edge";

    GameObject::Destroy(owner);
    runtime.Step(1.0 / 60);
    input().QueueKey(Key::F, true, 0.05);
    runtime.Step(1.0 / 60);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_EQ(ownedCalls, 0);
}

TEST_F(InputActionTest, CallbacksRunBeforeTheFramesUpdates) {
    struct Reader : Component {
        bool sawPress = false;
        InputAction* action = nullptr;
        void Update() override { sawPress = action->IsPressed(); }
    };
    Reader* reader = GameObject::Create("Reader")->AddComponent<Reader>();
    reader->action = asset.FindAction("Player/Lane3");
    runtime.Step(1.0 / 60);
    input().QueueKey(Key::J, true, 0.02);
    runtime.Step(1.0 / 60);
    EXPECT_TRUE(reader->sawPress);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].frame, 2);
}

TEST_F(InputActionTest, EventTimeConvertsToTheAudioClockAtThatInstant) {
    HeadlessAudioSettings s;
    s.latencySeconds = 0.03;
    s.jitterSeconds = 0.002;
    auto device = std::make_unique<HeadlessAudioDevice>(s);
    device->FollowRuntime();
    AudioSystem::Get().SetDevice(std::move(device));
    // The audio clock as it read at each frame start, to compare with the conversion afterwards.
    std::vector<std::pair<double, double>> frameReads;
    std::vector<double> pressAudio;
    asset.FindAction("Player/Lane4")->AddPerformed([&](const InputAction::CallbackContext& ctx) {
        if (ctx.pressed) pressAudio.push_back(AudioSettings::DspTimeAt(ctx.time));
    });
    for (int frame = 1; frame <= 30; ++frame) {
        runtime.Step(1.0 / 30);
        frameReads.emplace_back(runtime.time(), AudioSettings::dspTime());
        // A press somewhere inside the next frame, and its release.
        input().QueueKey(Key::K, true, runtime.time() + 0.011);
        input().QueueKey(Key::K, false, runtime.time() + 0.012);
    }
    ASSERT_EQ(pressAudio.size(), 29u);
    for (size_t i = 0; i < pressAudio.size(); ++i) {
        // Between the audio clock at the start of the frame it happened in and the next frame's start,
        // and as far past the first as the press was past that frame's start (give or take the jitter).
        EXPECT_GE(pressAudio[i], frameReads[i].second);
        EXPECT_LE(pressAudio[i], frameReads[i + 1].second);
        EXPECT_NEAR(pressAudio[i] - frameReads[i].second, 0.011, 0.0021);
    }
}

struct DisplayCase {
    const char* path;
    const char* display;
    const char* withDevice;
};

class ControlPathTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(ControlPathTest, HumanReadableNames) {
    EXPECT_EQ(InputControlPath::ToHumanReadableString(GetParam().path), GetParam().display);
    EXPECT_EQ(InputControlPath::ToHumanReadableString(GetParam().path, false), GetParam().withDevice);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ControlPathTest,
    ::testing::Values(DisplayCase{"<Keyboard>/d", "D", "D [Keyboard]"},
                      DisplayCase{"<Keyboard>/space", "Space", "Space [Keyboard]"},
                      DisplayCase{"<Keyboard>/leftArrow", "Left Arrow", "Left Arrow [Keyboard]"},
                      DisplayCase{"<keyboard>/K", "K", "K [keyboard]"},
                      DisplayCase{"<Keyboard>/1", "1", "1 [Keyboard]"},
                      DisplayCase{"<Mouse>/leftButton", "Left Button", "Left Button [Mouse]"}));

TEST(ControlPathKeys, EveryKeyRoundTripsThroughItsPath) {
    for (int k = 1; k < static_cast<int>(Key::COUNT); ++k) {
        const Key key = static_cast<Key>(k);
        EXPECT_EQ(InputControlPath::ToKey(InputControlPath::ForKey(key)), key)
            << InputControlPath::ForKey(key);
    }
    EXPECT_EQ(InputControlPath::ToKey("<Mouse>/leftButton"), Key::NONE);
    EXPECT_TRUE(InputControlPath::Matches("<Keyboard>/Space", "<keyboard>/space"));
}

TEST_F(InputActionTest, OverridesRoundTripThroughJsonAndChangeTheEffectivePath) {
    InputAction& lane0 = *asset.FindAction("Player/Lane0");
    EXPECT_EQ(asset.SaveBindingOverridesAsJson(), R"({"bindings":[]})");
    lane0.ApplyBindingOverride(0, "<Keyboard>/a");
    asset.FindAction("Player/Lane4")->ApplyBindingOverride(0, "<Keyboard>/l");
    const std::string json = asset.SaveBindingOverridesAsJson();

    InputActionAsset other;
    InputActionMap& map = other.AddActionMap("Player");
    map.AddAction("Lane0", InputInteraction::PRESS_AND_RELEASE, "<Keyboard>/d");
    map.AddAction("Lane4", InputInteraction::PRESS_AND_RELEASE, "<Keyboard>/k");
    ASSERT_TRUE(other.LoadBindingOverridesFromJson(json));
    EXPECT_EQ(other.FindAction("Player/Lane0")->bindings()[0].effectivePath(), "<Keyboard>/a");
    EXPECT_EQ(other.FindAction("Player/Lane0")->bindings()[0].path, "<Keyboard>/d");
    EXPECT_EQ(other.FindAction("Player/Lane4")->GetBindingDisplayString(0), "L");
    EXPECT_EQ(other.SaveBindingOverridesAsJson(), json);

    // The overridden key plays the lane, the authored one no longer does.
    input().QueueKey(Key::D, true, 0.001);
    input().QueueKey(Key::A, true, 0.002);
    runtime.Step(1.0 / 60);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].action, "Lane0");
    EXPECT_EQ(fired[0].time, 0.002);

    // Loading replaces: an empty text clears every override.
    ASSERT_TRUE(other.LoadBindingOverridesFromJson(""));
    EXPECT_EQ(other.FindAction("Player/Lane0")->bindings()[0].effectivePath(), "<Keyboard>/d");
}

TEST_F(InputActionTest, UnreadableOverridesChangeNothing) {
    asset.FindAction("Player/Lane0")->ApplyBindingOverride(0, "<Keyboard>/a");
    for (const char* bad : {"{", "[]", R"({"bindings":3})", R"({"bindings":[{"action":"Player/Lane0"}]})"}) {
        EXPECT_FALSE(asset.LoadBindingOverridesFromJson(bad)) << bad;
        EXPECT_EQ(asset.FindAction("Player/Lane0")->bindings()[0].effectivePath(), "<Keyboard>/a") << bad;
    }
    // Unknown actions are skipped, the rest applies.
    EXPECT_TRUE(asset.LoadBindingOverridesFromJson(
        R"({"bindings":[{"action":"Player/Lane9","index":0,"path":"<Keyboard>/z"},)"
        R"({"action":"Player/Lane1","index":0,"path":"<Keyboard>/g"}]})"));
    EXPECT_EQ(asset.FindAction("Player/Lane0")->bindings()[0].effectivePath(), "<Keyboard>/d");
    EXPECT_EQ(asset.FindAction("Player/Lane1")->bindings()[0].effectivePath(), "<Keyboard>/g");
}

TEST_F(InputActionTest, InteractiveRebindingTakesTheNextKeyOrIsCanceled) {
    asset.FindActionMap("Player")->Disable();
    InputAction& lane2 = *asset.FindAction("Player/Lane2");
    int completed = 0, canceled = 0;
    auto op = lane2.PerformInteractiveRebinding(0);
    op->WithControlsExcluding("<Mouse>/leftButton")
        .WithCancelingThrough("<Keyboard>/escape")
        .OnComplete([&](RebindingOperation&) { ++completed; })
        .OnCancel([&](RebindingOperation&) { ++canceled; })
        .Start();
    input().QueueMouseButton(true, {10, 10}, 0.001);  // excluded
    input().QueueKey(Key::B, true, 0.002);
    runtime.Step(1.0 / 60);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(op->selectedPath(), "<Keyboard>/b");
    EXPECT_EQ(lane2.bindings()[0].effectivePath(), "<Keyboard>/b");
    EXPECT_EQ(lane2.GetBindingDisplayString(), "B");

    auto second = lane2.PerformInteractiveRebinding(0);
    second->WithCancelingThrough("<Keyboard>/escape")
        .OnCancel([&](RebindingOperation&) { ++canceled; })
        .Start();
    input().QueueKey(Key::ESCAPE, true, 0.02);
    runtime.Step(1.0 / 60);
    EXPECT_EQ(canceled, 1);
    EXPECT_EQ(lane2.bindings()[0].effectivePath(), "<Keyboard>/b");
}

TEST_F(InputActionTest, RebindingCanWaitForABetterMatchAndBeDisposedFromItsCallback) {
    InputAction& lane1 = *asset.FindAction("Player/Lane1");
    std::unique_ptr<RebindingOperation> op = lane1.PerformInteractiveRebinding(0);
    op->OnMatchWaitForAnother(0.1).OnComplete([&](RebindingOperation&) { op.reset(); }).Start();
    input().QueueKey(Key::X, true, 0.001);
    runtime.Step(1.0 / 60);
    ASSERT_TRUE(op);
    input().QueueKey(Key::C, true, 0.02);
    for (int i = 0; i < 10 && op; ++i) runtime.Step(1.0 / 60);
    EXPECT_FALSE(op);
    EXPECT_EQ(lane1.bindings()[0].effectivePath(), "<Keyboard>/c");
}

}  // namespace
