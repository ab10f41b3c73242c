// How evenly the audio clock steps on a real SDL audio device: the game reads dspTime once a frame
// (60 per second here) and each step should match the frame's duration at the device's own rate (the
// device's crystal is not the machine's clock). Reports the median and 90th-percentile step error in
// milliseconds and the device's measured rate. A timing measurement, so it lives here and not in the
// tests: SDL's dummy driver (the default below) paces itself in whole milliseconds and is late on a
// loaded machine; a PulseAudio null sink (SDL_AUDIODRIVER=pulseaudio) is the realistic device.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/app/Log.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/sdl/SdlAudioDevice.h"
#include "engine/platform/sdl/SdlClock.h"
#include "engine/runtime/Runtime.h"

namespace {

constexpr int FRAMES = 120;
constexpr Uint32 FRAME_MILLISECONDS = 16;

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1))];
}

void BM_AudioClockFrameSteps(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Log::SetEchoToStderr(false);
    engine::Runtime runtime;
    engine::SdlAudioSettings settings;
    settings.bufferFrames = static_cast<int>(state.range(0));
    if (!engine::AudioSystem::Get().SetDevice(std::make_unique<engine::SdlAudioDevice>(settings))) {
        state.SkipWithError("no SDL audio device");
        return;
    }
    SDL_Delay(100);  // past the device's start-up
    std::vector<double> errors;
    double rate = 0;
    for (auto _ : state) {
        std::vector<double> steps, frameTimes;
        const double firstDsp = engine::AudioSettings::dspTime(), firstNow = engine::SdlClock::Now();
        double lastDsp = firstDsp, lastNow = firstNow;
        for (int frame = 0; frame < FRAMES; ++frame) {
            SDL_Delay(FRAME_MILLISECONDS);
            const double dsp = engine::AudioSettings::dspTime(), now = engine::SdlClock::Now();
            steps.push_back(dsp - lastDsp);
            frameTimes.push_back(now - lastNow);
            lastDsp = dsp;
            lastNow = now;
        }
        rate = (lastDsp - firstDsp) / (lastNow - firstNow);
        for (size_t i = 0; i < steps.size(); ++i) errors.push_back(std::abs(steps[i] - rate * frameTimes[i]));
    }
    state.counters["median_step_error_ms"] = 1000 * Percentile(errors, 0.5);
    state.counters["p90_step_error_ms"] = 1000 * Percentile(errors, 0.9);
    state.counters["device_rate"] = rate;
    engine::AudioSystem::Get().SetDevice(nullptr);
}

}  // namespace

BENCHMARK(BM_AudioClockFrameSteps)->Arg(480)->Arg(512)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
