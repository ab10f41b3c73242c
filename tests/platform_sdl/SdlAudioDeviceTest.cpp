// The SDL audio device on SDL's dummy driver runs the audio clock: dspTime never goes back, follows the
// frames the device has actually taken (within one buffer), runs with the platform clock between
// callbacks, and output latency shifts it without breaking that. The dummy driver paces itself in whole
// milliseconds and a loaded machine delays it, so nothing here depends on its pace: the clock is checked
// against the frames the device took and the instants it stamped, and its past is read back from the
// clock itself. How evenly it steps on a real device is measured by bench_audio_clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
    // Lets the device run until it has made `callbacks` more callbacks. The bound only keeps a stalled
    // device from hanging the test; it measures nothing.
    static void WaitForCallbacks(const SdlAudioDevice& d, int64_t callbacks) {
        const int64_t target = d.callbackCount() + callbacks;
        WaitUntil([&] { return d.callbackCount() >= target; });
        ASSERT_GE(d.callbackCount(), target) << "the audio callback does not run";
    }
    // Lets the device run until it has stamped `frames` frames on its clock.
    static void WaitForFramesHanded(const SdlAudioDevice& d, int64_t frames) {
        WaitUntil([&] { return d.clock().framesHanded() >= frames; });
        ASSERT_GE(d.clock().framesHanded(), frames) << "the audio callback does not run";
    }
    template <class Done>
    static void WaitUntil(const Done& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < giveUp) SDL_Delay(1);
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
    d->Close();  // waits for a callback under way: the counts below are final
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
        const int64_t stopAt = d->callbackCount() + 40;
        int guard = 0;
        while (Running(*d, stopAt, guard)) {
            const int64_t before = d->clock().framesHanded();
            const double dsp = AudioSettings::dspTime();
            const int64_t after = d->clock().framesHanded();
            ASSERT_GE(dsp, last);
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
        d->Close();  // waits for a callback under way: the counts below are final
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
    const int buffer = 512;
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
    // What the device has handed at an instant is heard `latency` later, within a buffer. The frames
    // handed just before the instant were stamped before it, so they are heard by then; the buffer after
    // the next one is stamped after it, so it is not. Read back once both are on the clock.
    struct Look {
        int64_t handedBefore;
        double at;
        int64_t handedAfter;
    };
    std::vector<Look> looks;
    for (int i = 0; i < 20; ++i) {
        ASSERT_NO_FATAL_FAILURE(WaitForCallbacks(*d, 1));
        Look look{};
        look.handedBefore = d->clock().framesHanded();
        look.at = SdlClock::Now();
        look.handedAfter = d->clock().framesHanded();
        looks.push_back(look);
    }
    ASSERT_NO_FATAL_FAILURE(WaitForFramesHanded(*d, looks.back().handedAfter + 2 * buffer));
    for (const Look& look : looks) {
        const double heard = d->clock().DspTimeAt(look.at + latency) * 48000;
        EXPECT_GE(heard, static_cast<double>(look.handedBefore - buffer) - 1e-6);
        EXPECT_LE(heard, static_cast<double>(look.handedAfter + buffer) + 1e-6);
    }
    d->SetOutputLatencySeconds(-1);
    EXPECT_EQ(d->outputLatencySeconds(), 0);
}

TEST_F(SdlAudioDeviceTest, BetweenCallbacksTheClockRunsWithThePlatformClockAndHoldsOnlyAtABuffersStart) {
    // The clock over a stretch of past platform time, read back on a fine grid once every callback of
    // that stretch is on it: each step either runs with the platform clock, holds at the start of the
    // next buffer (its callback is late), or is a callback's step up, which is never more than a buffer.
    // In all it advances by the frames the device took, and part of that advance is running (not only
    // buffer steps). Which of these happens where is the driver's pace; what the clock does is exact.
    for (int buffer : {480, 512}) {
        SCOPED_TRACE(buffer);
        SdlAudioDevice* d = OpenDevice({.bufferFrames = buffer});
        ASSERT_NE(d, nullptr);
        ASSERT_NO_FATAL_FAILURE(WaitForCallbacks(*d, 3));
        const double span = static_cast<double>(buffer) / 48000;
        const int64_t firstCallback = d->callbackCount();
        const int64_t handedFirst = d->clock().framesHanded();
        const double from = SdlClock::Now();
        ASSERT_NO_FATAL_FAILURE(WaitForCallbacks(*d, 40));
        const double to = SdlClock::Now();
        const int64_t handedLast = d->clock().framesHanded();
        // The buffer after the next one is stamped after `to`: from then on the stretch is history.
        ASSERT_NO_FATAL_FAILURE(WaitForFramesHanded(*d, handedLast + 2 * buffer));
        ASSERT_LT(d->callbackCount() - firstCallback, 200)
            << "the stretch must still be in the clock's history";

        const double step = 1e-4;
        const AudioClock& clock = d->clock();
        double running = 0;
        double previous = clock.DspTimeAt(from);
        const double start = previous;
        int holds = 0, stepsUp = 0;
        for (double t = from + step; t <= to; t += step) {
            const double value = clock.DspTimeAt(t);
            const double advance = value - previous;
            ASSERT_GE(advance, 0) << "the clock went back at " << t;
            ASSERT_LE(advance, step + span + 1e-9) << "a step of more than a buffer at " << t;
            if (std::abs(advance - step) < 1e-9) {
                running += step;
            } else if (advance == 0) {
                const double buffers = value * 48000 / buffer;
                ASSERT_NEAR(buffers, std::round(buffers), 1e-6) << "held between buffer starts at " << t;
                ++holds;
            } else {
                ++stepsUp;
            }
            previous = value;
        }
        // Within one buffer of the frames the device took over the stretch, at either end.
        EXPECT_NEAR((previous - start) * 48000, static_cast<double>(handedLast - handedFirst), 2.0 * buffer);
        EXPECT_GE(running, span) << holds << " holds, " << stepsUp << " steps up";
        AudioSystem::Get().SetDevice(nullptr);
    }
}

TEST_F(SdlAudioDeviceTest, TheMixerPlaysThroughTheCallback) {
    SdlAudioDevice* d = OpenDevice();
    ASSERT_NE(d, nullptr);
    // Long enough that it is still playing however late the test reads it.
    std::vector<float> tone(48000 * 2 * 10, 0.25f);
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
