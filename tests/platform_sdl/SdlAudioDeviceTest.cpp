// The SDL audio device on SDL's dummy driver runs the audio clock: dspTime never goes back, follows the
// frames the device has actually taken (within one buffer), and output latency shifts it without
// breaking that. The dummy driver paces itself in whole milliseconds, so its clock is only ever compared
// with the frames it consumed, never with the wall clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/app/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/sdl/SdlAudioDevice.h"
#include "engine/platform/sdl/SdlClock.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

class SdlAudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        Log::SetEchoToStderr(false);
        Log::ClearCaptured();
    }
    // The device the audio system now uses, or null (the test stops) when it could not be opened.
    SdlAudioDevice* OpenDevice(SdlAudioSettings settings = {}) {
        auto device = std::make_unique<SdlAudioDevice>(settings);
        SdlAudioDevice* raw = device.get();
        if (!AudioSystem::Get().SetDevice(std::move(device))) return nullptr;
        return raw;
    }
    // Lets the device run until it has made `callbacks` more callbacks (bounded, in case it stalls).
    static void WaitForCallbacks(const SdlAudioDevice& d, int64_t callbacks) {
        const int64_t target = d.callbackCount() + callbacks;
        for (int i = 0; i < 2000 && d.callbackCount() < target; ++i) SDL_Delay(1);
        ASSERT_GE(d.callbackCount(), target) << "the audio callback does not run";
    }
    // Loops below wait for callbacks; they stop with a failure if the device stalls.
    static bool Running(const SdlAudioDevice& d, int64_t stopAt, int& guard) {
        EXPECT_LT(++guard, 20000) << "the audio callback stalled";
        return d.callbackCount() < stopAt && guard < 20000;
    }
    void TearDown() override { AudioSystem::Get().SetDevice(nullptr); }
    Runtime runtime;
};

TEST_F(SdlAudioDeviceTest, OpensAt48kHzFloatStereoAndLogsTheBufferItGot) {
    SdlAudioDevice* d = OpenDevice();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->isOpen());
    EXPECT_EQ(d->sampleRate(), 48000);
    EXPECT_EQ(AudioSettings::outputSampleRate(), 48000);
    int length = 0, count = 0;
    AudioSettings::GetDSPBufferSize(length, count);
    EXPECT_EQ(length, 512);
    EXPECT_GE(count, 1);
    EXPECT_TRUE(Log::Contains("Buffer length: 512 frames"));
    EXPECT_EQ(d->driverName(), "dummy");
    // The dummy driver plays nothing: no output stage to compensate.
    EXPECT_EQ(d->outputLatencySeconds(), 0);
    ASSERT_NO_FATAL_FAILURE(WaitForCallbacks(*d, 3));
    EXPECT_EQ(d->framesConsumed(), d->callbackCount() * 512);
}

TEST_F(SdlAudioDeviceTest, DspTimeIsMonotonicAndWithinOneBufferOfTheFramesConsumed) {
    for (int buffer : {480, 512}) {
        SCOPED_TRACE(buffer);
        SdlAudioDevice* d = OpenDevice({.bufferFrames = buffer});
        ASSERT_NE(d, nullptr);
        ASSERT_NO_FATAL_FAILURE(WaitForCallbacks(*d, 2));
        double last = 0;
        int64_t lastHanded = 0;
        int distinctValues = 0;
        const int64_t stopAt = d->callbackCount() + 40;
        int guard = 0;
        while (Running(*d, stopAt, guard)) {
            const int64_t before = d->clock().framesHanded();
            const double dsp = AudioSettings::dspTime();
            const int64_t after = d->clock().framesHanded();
            ASSERT_GE(dsp, last);
            distinctValues += dsp > last;
            last = dsp;
            const double frames = dsp * 48000;
            EXPECT_GE(frames, static_cast<double>(before - buffer) - 1e-6);
            EXPECT_LE(frames, static_cast<double>(after) + 1e-6);
            // The device hands whole buffers.
            EXPECT_EQ(after % buffer, 0);
            EXPECT_GE(after, lastHanded);
            lastHanded = after;
            SDL_Delay(1);
        }
        // It moved between callbacks too (extrapolated), not only in buffer steps.
        EXPECT_GT(distinctValues, 60);
        EXPECT_EQ(d->framesConsumed(), d->callbackCount() * buffer);
        AudioSystem::Get().SetDevice(nullptr);
    }
}

TEST_F(SdlAudioDeviceTest, EachCallbackStampsExactlyTheFramesHandedBeforeIt) {
    SdlAudioDevice* d = OpenDevice();
    ASSERT_NE(d, nullptr);
    ASSERT_NO_FATAL_FAILURE(WaitForCallbacks(*d, 4));
    // Right at a callback's stamp the clock reads whole buffers; half a buffer later, half a buffer more.
    AudioClock& clock = d->clock();
    const double now = d->Now();
    const double at = clock.DspTimeAt(now);
    const double buffers = at * 48000 / 512;
    const double stampOffset = (buffers - std::floor(buffers)) * 512 / 48000;  // seconds since the stamp
    const double stamp = now - stampOffset;
    const double whole = clock.DspTimeAt(stamp + 1e-7) * 48000;
    EXPECT_NEAR(whole / 512, std::round(whole / 512), 1e-3);
}

TEST_F(SdlAudioDeviceTest, OutputLatencyDelaysTheClockAndKeepsItMonotonic) {
    SdlAudioDevice* d = OpenDevice();
    ASSERT_NE(d, nullptr);
    ASSERT_NO_FATAL_FAILURE(WaitForCallbacks(*d, 3));
    const double latency = 0.05;
    double last = AudioSettings::dspTime();
    d->SetOutputLatencySeconds(latency);
    EXPECT_DOUBLE_EQ(d->outputLatencySeconds(), latency);
    const int64_t stopAt = d->callbackCount() + 30;
    int guard = 0;
    while (Running(*d, stopAt, guard)) {
        const double dsp = AudioSettings::dspTime();
        ASSERT_GE(dsp, last);
        last = dsp;
        SDL_Delay(1);
    }
    // Settled: the clock reads what is heard, `latency` behind the frames handed (within a buffer).
    for (int i = 0; i < 20; ++i) {
        const int64_t before = d->clock().framesHanded();
        const double behind = static_cast<double>(before) / 48000 - AudioSettings::dspTime();
        EXPECT_GE(behind, latency - 512.0 / 48000 - 0.002);
        EXPECT_LE(behind, latency + 2 * 512.0 / 48000 + 0.002);
        SDL_Delay(2);
    }
    d->SetOutputLatencySeconds(-1);
    EXPECT_EQ(d->outputLatencySeconds(), 0);
}

TEST_F(SdlAudioDeviceTest, FrameStepsFollowTheFrameTimeInSteadyState) {
    // The dummy driver consumes frames at its own pace (whole-millisecond sleeps: 512 frames every 10 ms
    // run fast, and a loaded machine oversleeps). The clock must follow the frames, so each frame's step
    // is compared with the frame time at the device's own measured rate: no jumps, no stalls.
    for (int buffer : {480, 512}) {
        SCOPED_TRACE(buffer);
        SdlAudioDevice* d = OpenDevice({.bufferFrames = buffer});
        ASSERT_NE(d, nullptr);
        ASSERT_NO_FATAL_FAILURE(WaitForCallbacks(*d, 5));
        std::vector<double> steps, frameTimes;
        const double firstDsp = AudioSettings::dspTime(), firstNow = SdlClock::Now();
        double lastDsp = firstDsp, lastNow = firstNow;
        for (int frame = 0; frame < 60; ++frame) {
            SDL_Delay(16);
            const double dsp = AudioSettings::dspTime(), now = SdlClock::Now();
            steps.push_back(dsp - lastDsp);
            frameTimes.push_back(now - lastNow);
            lastDsp = dsp;
            lastNow = now;
        }
        const double rate = (lastDsp - firstDsp) / (lastNow - firstNow);
        std::vector<double> errors;
        for (size_t i = 0; i < steps.size(); ++i) errors.push_back(std::abs(steps[i] - rate * frameTimes[i]));
        std::sort(errors.begin(), errors.end());
        EXPECT_LT(errors[errors.size() / 2], 0.001) << "median step error; device rate " << rate;
        EXPECT_LT(errors[errors.size() * 9 / 10], 0.001)
            << "90th percentile step error; device rate " << rate;
        AudioSystem::Get().SetDevice(nullptr);
    }
}

TEST_F(SdlAudioDeviceTest, TheMixerPlaysThroughTheCallback) {
    SdlAudioDevice* d = OpenDevice();
    ASSERT_NE(d, nullptr);
    std::vector<float> tone(48000 * 2, 0.25f);
    auto clip = AudioClip::Create("tone", 48000, 2, std::move(tone));
    AudioMixer& mixer = AudioSystem::Get().mixer();
    const int voice = mixer.AcquireVoice();
    mixer.Play(voice, clip.get(), 0, 1, false, mixer.FindGroup("SFX"));
    ASSERT_NO_FATAL_FAILURE(WaitForCallbacks(*d, 5));
    const AudioMixer::VoiceState state = mixer.GetVoiceState(voice);
    EXPECT_TRUE(state.playing);
    EXPECT_GE(state.positionFrames, 4 * 512);
    mixer.Stop(voice);
    mixer.ReleaseVoice(voice);
}

}  // namespace
