#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioDevice.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

struct ClockCase {
    const char* name;
    HeadlessAudioSettings settings;
    double frameSeconds;  // how often the clock is read
};

class AudioClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(AudioClockTest, AdvancesSmoothlyNeverBackNeverAheadOfTheNextBuffer) {
    const ClockCase& c = GetParam();
    AudioMixer mixer(c.settings.sampleRate);
    HeadlessAudioDevice device(c.settings);
    ASSERT_TRUE(device.Open(mixer));
    const double bufferSeconds = static_cast<double>(c.settings.bufferFrames) / c.settings.sampleRate;
    double last = 0;
    for (int i = 1; i <= 600; ++i) {
        const double now = i * c.frameSeconds;
        device.AdvanceTo(now);
        const int64_t handed = device.clock().framesHanded();
        ASSERT_EQ(handed % c.settings.bufferFrames, 0) << "frames are consumed in whole buffers";
        const double dsp = device.clock().Read(now);
        ASSERT_GE(dsp, last) << "at " << now;
        // At most the start of the next buffer, at least the start of the buffer being played.
        ASSERT_LE(dsp, static_cast<double>(handed) / c.settings.sampleRate + 1e-12);
        if (handed > 0) {
            ASSERT_GE(dsp, static_cast<double>(handed) / c.settings.sampleRate - bufferSeconds - 1e-12);
        }
        // Smooth: it runs with the platform clock, one buffer and the jitter at most away from it.
        ASSERT_NEAR(dsp, std::max(0.0, now - c.settings.latencySeconds),
                    c.settings.jitterSeconds + (c.settings.jitterSeconds > 0 ? bufferSeconds : 1e-9));
        last = dsp;
    }
    EXPECT_GT(device.buffersConsumed(), 0);
}

HeadlessAudioSettings Settings(int buffer, double latency, double jitter) {
    HeadlessAudioSettings s;
    s.bufferFrames = buffer;
    s.latencySeconds = latency;
    s.jitterSeconds = jitter;
    return s;
}

std::string ClockName(const ::testing::TestParamInfo<ClockCase>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Devices, AudioClockTest,
                         ::testing::Values(ClockCase{"Exact60", Settings(480, 0, 0), 1.0 / 60},
                                           ClockCase{"Buffer512At144", Settings(512, 0, 0), 1.0 / 144},
                                           ClockCase{"Latency30", Settings(512, 0.04, 0), 1.0 / 30},
                                           ClockCase{"Jitter240", Settings(512, 0.02, 0.004), 1.0 / 240},
                                           ClockCase{"BigBufferFineReads", Settings(2048, 0, 0.01), 0.001}),
                         ClockName);

TEST(AudioClockStepTest, BetweenCallbacksTheClockStopsAtTheNextBuffer) {
    // A late callback: the clock waits at the next buffer's start instead of running ahead.
    AudioClock clock;
    clock.Configure(48000, 480);  // 10 ms buffers
    clock.OnCallback(0.0, 480);
    EXPECT_DOUBLE_EQ(clock.DspTimeAt(0.004), 0.004);
    EXPECT_DOUBLE_EQ(clock.DspTimeAt(0.010), 0.010);
    EXPECT_DOUBLE_EQ(clock.DspTimeAt(0.025), 0.010);
    clock.OnCallback(0.025, 480);
    EXPECT_DOUBLE_EQ(clock.DspTimeAt(0.025), 0.010);
    EXPECT_DOUBLE_EQ(clock.DspTimeAt(0.030), 0.015);
    // The past answers what was read then.
    EXPECT_DOUBLE_EQ(clock.DspTimeAt(0.020), 0.010);
    EXPECT_DOUBLE_EQ(clock.DspTimeAt(0.002), 0.002);
}

TEST(AudioClockStepTest, DspTimeAtAnEarlierInstantEqualsWhatWasReadThen) {
    HeadlessAudioSettings s = Settings(512, 0.03, 0.006);
    AudioMixer mixer;
    HeadlessAudioDevice live(s), later(s);
    live.Open(mixer);
    later.Open(mixer);
    std::vector<std::pair<double, double>> reads;
    for (int i = 1; i <= 200; ++i) {
        const double now = i * 0.0071;
        live.AdvanceTo(now);
        reads.emplace_back(now, live.clock().DspTimeAt(now));
    }
    later.AdvanceTo(reads.back().first + 0.05);
    // Only the recent past is kept; a frame or two back is what input needs.
    for (size_t i = reads.size() - 60; i < reads.size(); ++i)
        EXPECT_DOUBLE_EQ(later.clock().DspTimeAt(reads[i].first), reads[i].second) << reads[i].first;
}

// Callbacks of a sound server: due every buffer, each late by up to 0.3 ms and one in twenty by 1–4 ms
// (a busy machine), the device running 40 ppm fast against the platform clock; the frame heard is the
// straight line through the due times.
struct WanderingDevice {
    static constexpr int RATE = 48000, BUFFER = 512;
    static constexpr double DRIFT = 1.00004;
    uint32_t rng = 7;
    int64_t buffers = 0;
    double Due(int64_t k) const { return static_cast<double>(k) * BUFFER / RATE / DRIFT; }
    double Uniform() {
        rng = rng * 1664525u + 1013904223u;
        return static_cast<double>(rng >> 8) / static_cast<double>(1u << 24);
    }
    double Lateness() { return Uniform() < 0.05 ? 0.001 + 0.003 * Uniform() : 0.0003 * Uniform(); }
    double HeardAt(double t) const { return t * DRIFT; }
};

TEST(AudioClockSmoothingTest, FollowsTheLineThroughWanderingCallbacksWithoutJumpsOrSteppingBack) {
    WanderingDevice device;
    for (bool smoothing : {false, true}) {
        SCOPED_TRACE(smoothing);
        AudioClock clock;
        clock.Configure(WanderingDevice::RATE, WanderingDevice::BUFFER);
        clock.SetMode(smoothing ? AudioClock::Mode::SMOOTHED : AudioClock::Mode::EXACT);
        double nextCallback = 0, last = 0, biggestStep = 0;
        std::vector<double> errors;
        int64_t k = 0;
        const double read = 1.0 / 1000;  // read every millisecond for 30 s
        for (int i = 1; i <= 30000; ++i) {
            const double now = i * read;
            while (nextCallback <= now) {
                clock.OnCallback(nextCallback, WanderingDevice::BUFFER);
                ++k;
                nextCallback = device.Due(k) + device.Lateness();
            }
            const double dsp = clock.Read(now);
            ASSERT_GE(dsp, last);
            if (now > 2) {
                errors.push_back(dsp - device.HeardAt(now));
                biggestStep = std::max(biggestStep, dsp - last);
            }
            last = dsp;
        }
        // A constant distance is the device's latency; what counts is how far the clock wanders about it.
        std::sort(errors.begin(), errors.end());
        const double median = errors[errors.size() / 2];
        const double worst = std::max(errors.back() - median, median - errors.front());
        if (smoothing) {
            EXPECT_LT(worst, 0.0002);
            EXPECT_LT(biggestStep, 1.5 * read) << "no jumps";
        } else {
            EXPECT_GT(worst, 0.001) << "callback noise shows without the fit";
        }
    }
}

TEST(AudioClockSmoothingTest, StartsAgainFromTheCallbacksWhenFarFromThemAndNeverGoesBack) {
    AudioClock clock;
    clock.Configure(48000, 480);  // 10 ms buffers
    clock.SetMode(AudioClock::Mode::SMOOTHED);
    double t = 0;
    for (int i = 0; i < 100; ++i, t += 0.01) clock.OnCallback(t, 480);
    EXPECT_NEAR(clock.Read(t - 0.005), t - 0.005, 1e-6);
    // The device stalls for 200 ms and then takes its frames on as before: the clock holds two buffers
    // past the last frames handed, then resumes from the callbacks without running backwards.
    const double handedBefore = static_cast<double>(clock.framesHanded()) / 48000;
    EXPECT_LE(clock.Read(t + 0.1), handedBefore + 0.02 + 1e-9);
    t += 0.2;
    double last = clock.Read(t);
    for (int i = 0; i < 100; ++i, t += 0.01) {
        clock.OnCallback(t, 480);
        const double v = clock.Read(t + 0.005);
        ASSERT_GE(v, last);
        last = v;
    }
    EXPECT_NEAR(clock.Read(t), static_cast<double>(clock.framesHanded()) / 48000, 1e-3);
}

// A sound server that reports the frame it plays: every 10 ms a report within microseconds of the truth,
// one in thirty held up on its way (stamped 1–7 ms after the position was read, so it lies behind), one
// in forty lost; the server asks for a buffer whenever its queue of 20 ms runs low, and it plays 80 ppm
// fast against the platform clock. A stall holds the frame played for a while from `stallAt` on.
struct ReportingServer {
    static constexpr int RATE = 48000, BUFFER = 512;
    static constexpr double DRIFT = 1.00008, REPORT_EVERY = 0.01, QUEUE = 0.02;
    uint32_t rng = 11;
    double stallAt = 1e9, stallSeconds = 0;
    double Uniform() {
        rng = rng * 1664525u + 1013904223u;
        return static_cast<double>(rng >> 8) / static_cast<double>(1u << 24);
    }
    // Seconds of the stream played at platform time t.
    double PlayedAt(double t) const {
        if (t < stallAt) return t * DRIFT;
        if (t < stallAt + stallSeconds) return stallAt * DRIFT;
        return (t - stallSeconds) * DRIFT;
    }
    // Feeds the clock up to platform time `now`: the buffers asked for and the reports made.
    void RunTo(AudioClock& clock, double now, double& nextReport, bool& stalled) {
        while (nextReport <= now) {
            const double t = nextReport;
            while (static_cast<double>(clock.framesHanded()) / RATE < PlayedAt(t) + QUEUE)
                clock.OnCallback(t, BUFFER);
            const double u = Uniform();
            const bool inStall = t >= stallAt && t < stallAt + stallSeconds;
            if (u >= 0.025) {
                const double heldUp = u < 0.06 ? 0.001 + 0.006 * Uniform() : 0.00002 * Uniform();
                // The first report after a stall says the stream started again (an underrun's end).
                const bool continuous = !(stalled && !inStall);
                clock.OnReport(t + heldUp, PlayedAt(t) * RATE, continuous);
                stalled = inStall;
            }
            nextReport += REPORT_EVERY;
        }
    }
};

TEST(AudioClockReportedTest, FollowsTheServersReportsThroughHeldUpAndLostOnesWithoutJumpsOrSteppingBack) {
    ReportingServer server;
    AudioClock clock;
    clock.Configure(ReportingServer::RATE, ReportingServer::BUFFER);
    clock.SetMode(AudioClock::Mode::REPORTED);
    double nextReport = 0, last = 0, worst = 0, biggestStep = 0;
    bool stalled = false;
    const double read = 1.0 / 1000;  // read every millisecond for 30 s
    for (int i = 1; i <= 30000; ++i) {
        const double now = i * read;
        server.RunTo(clock, now, nextReport, stalled);
        const double dsp = clock.Read(now);
        ASSERT_GE(dsp, last);
        ASSERT_LE(dsp, static_cast<double>(clock.framesHanded()) / ReportingServer::RATE + 1e-12);
        if (now > 2) {
            worst = std::max(worst, std::abs(dsp - server.PlayedAt(now)));
            biggestStep = std::max(biggestStep, dsp - last);
        }
        last = dsp;
    }
    // No constant is taken out: the clock names the frame being played.
    EXPECT_LT(worst, 0.00005);
    EXPECT_LT(biggestStep, 1.1 * read) << "no jumps";
}

TEST(AudioClockReportedTest, AfterAStallItIsBackOnThePlayedFrameWithinASecondAndNeverWentBack) {
    struct Case {
        const char* what;
        double stallSeconds;
    };
    // An underrun the server ends (its next report starts the line again), and a stall long enough that
    // the reports are beyond the reset distance.
    for (const Case& c : {Case{"underrun of 40 ms", 0.04}, Case{"stall of 200 ms", 0.2}}) {
        SCOPED_TRACE(c.what);
        ReportingServer server;
        server.stallAt = 5;
        server.stallSeconds = c.stallSeconds;
        AudioClock clock;
        clock.Configure(ReportingServer::RATE, ReportingServer::BUFFER);
        clock.SetMode(AudioClock::Mode::REPORTED);
        double nextReport = 0, last = 0;
        bool stalled = false;
        for (int i = 1; i <= 8000; ++i) {
            const double now = i * 0.001;
            server.RunTo(clock, now, nextReport, stalled);
            const double dsp = clock.Read(now);
            ASSERT_GE(dsp, last) << now;
            ASSERT_LE(dsp, static_cast<double>(clock.framesHanded()) / ReportingServer::RATE + 1e-12);
            if (now > server.stallAt + c.stallSeconds + 1) {
                ASSERT_NEAR(dsp, server.PlayedAt(now), 0.00005) << now;
            }
            last = dsp;
        }
    }
}

TEST(AudioSettingsTest, RuntimeDeviceFollowsTheFrameClock) {
    Runtime runtime;
    int bufferLength = 0, numBuffers = 0;
    AudioSettings::GetDSPBufferSize(bufferLength, numBuffers);
    EXPECT_EQ(bufferLength, 512);
    EXPECT_EQ(numBuffers, 2);
    EXPECT_EQ(AudioSettings::outputSampleRate(), 48000);
    double last = AudioSettings::dspTime();
    EXPECT_EQ(last, 0.0);
    for (int i = 0; i < 90; ++i) {
        runtime.Step(1.0 / 30);
        const double dsp = AudioSettings::dspTime();
        EXPECT_GT(dsp, last);
        EXPECT_NEAR(dsp, runtime.time(), 1e-9);
        EXPECT_DOUBLE_EQ(AudioSettings::DspTimeAt(runtime.time()), dsp);
        last = dsp;
    }
}

TEST(AudioSettingsTest, DeviceCanFollowTheHeadlessPlatform) {
    Runtime runtime;
    HeadlessPlatform platform(1.0 / 50);
    HeadlessAudioSettings s = Settings(480, 0.02, 0);
    auto device = std::make_unique<HeadlessAudioDevice>(s);
    device->FollowPlatform(platform);
    ASSERT_TRUE(AudioSystem::Get().SetDevice(std::move(device)));
    for (int i = 0; i < 10; ++i) runtime.Step(platform.BeginFrame());
    EXPECT_NEAR(AudioSettings::dspTime(), platform.Now() - 0.02, 1e-9);
}

}  // namespace
