#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioDevice.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

constexpr double FRAME = 1.0 / 60;
constexpr double BUFFER = 480.0 / 48000;  // 10 ms

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        HeadlessAudioSettings s;
        s.bufferFrames = 480;
        auto device = std::make_unique<HeadlessAudioDevice>(s);
        device->FollowRuntime();
        devicePtr = device.get();
        AudioSystem::Get().SetDevice(std::move(device));
        source = GameObject::Create("Player")->AddComponent<AudioSource>();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) runtime.Step(FRAME);
    }
    double Handed() const { return static_cast<double>(devicePtr->clock().framesHanded()) / 48000; }

    Runtime runtime;
    HeadlessAudioDevice* devicePtr = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, TimeFollowsConsumedFrames) {
    source->SetClip(AudioClip::CreateSilent("track", 2.0));
    Steps(3);
    const double handedAtPlay = Handed();
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0);
    for (int i = 0; i < 30; ++i) {
        runtime.Step(FRAME);
        EXPECT_NEAR(source->time(), Handed() - handedAtPlay, 1e-9);
        // Mixed ahead of the clock by less than one buffer.
        EXPECT_LE(source->time() - (AudioSettings::dspTime() - handedAtPlay), BUFFER + 1e-9);
    }
}

TEST_F(AudioSourceTest, PauseHoldsTheTimeAndUnPauseContinues) {
    source->SetClip(AudioClip::CreateSilent("track", 2.0));
    source->Play();
    Steps(10);
    source->Pause();
    const double paused = source->time();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    Steps(30);
    EXPECT_EQ(source->time(), paused);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    const double handedAtResume = Handed();
    Steps(6);
    EXPECT_NEAR(source->time(), paused + Handed() - handedAtResume, 1e-9);
}

TEST_F(AudioSourceTest, StopReturnsToTheStartAndPlayStartsFromTheSetTime) {
    source->SetClip(AudioClip::CreateSilent("track", 2.0));
    source->Play();
    Steps(10);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0);
    source->SetTime(1.5);
    EXPECT_EQ(source->time(), 1.5);
    source->Play();
    Steps(1);
    EXPECT_GT(source->time(), 1.5);
}

TEST_F(AudioSourceTest, ReachingTheEndStopsWithTheTimeAtTheClipLength) {
    source->SetClip(AudioClip::CreateSilent("short", 0.25));
    source->Play();
    Steps(10);  // 0.167 s
    EXPECT_TRUE(source->isPlaying());
    Steps(10);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_DOUBLE_EQ(source->time(), 0.25);
    Steps(5);
    EXPECT_DOUBLE_EQ(source->time(), 0.25);
    // Playing again starts over.
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0);
}

TEST_F(AudioSourceTest, LoopingWrapsAround) {
    source->SetClip(AudioClip::CreateSilent("loop", 0.1));
    source->SetLoop(true);
    source->Play();
    Steps(30);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_GE(source->time(), 0.0);
    EXPECT_LT(source->time(), 0.1);
}

TEST_F(AudioSourceTest, DeactivatingStopsAndNewClipStops) {
    source->SetClip(AudioClip::CreateSilent("a", 2.0));
    source->Play();
    Steps(2);
    source->SetClip(AudioClip::CreateSilent("b", 2.0));
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0);
    source->Play();
    source->gameObject().SetActive(false);
    EXPECT_FALSE(source->isPlaying());
}

}  // namespace
