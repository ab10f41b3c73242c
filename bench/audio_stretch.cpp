// The cost of the mixer's time-stretched music: one 512-frame device buffer of a stereo clip mixed at
// 0.5x, 0.75x, 1x (the plain resampler) and 1.5x. Reports the share of real time one core spends on it
// ("cpu_percent": time taken per second of music, in percent) and "allocs_per_buffer", which must stay at
// zero once the stretcher is warmed up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include "AllocationCounter.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

namespace {

constexpr int RATE = 48000;
constexpr int BUFFER_FRAMES = 512;

std::shared_ptr<const engine::AudioClip> Music() {
    // 30 s of a chord with a beat, so the stretcher has transients and partials to keep.
    std::vector<float> data(static_cast<size_t>(30 * RATE) * 2);
    for (size_t i = 0; i < data.size() / 2; ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double beat = std::exp(-8 * std::fmod(t, 0.5));
        const double s =
            0.2 *
            (std::sin(2 * std::numbers::pi * 110 * t) + std::sin(2 * std::numbers::pi * 165 * t) +
             std::sin(2 * std::numbers::pi * 220 * t)) *
            (0.4 + 0.6 * beat);
        data[2 * i] = data[2 * i + 1] = static_cast<float>(s);
    }
    return engine::AudioClip::Create("music", RATE, 2, std::move(data));
}

void BM_StretchedMusicBuffer(benchmark::State& state) {
    const double rate = static_cast<double>(state.range(0)) / 100.0;
    static const auto clip = Music();
    engine::AudioMixer mixer(RATE);
    const int voice = mixer.AcquireVoice();
    mixer.SetRate(voice, rate);
    mixer.SetLoop(voice, true);
    mixer.Play(voice, clip.get(), 0, 1, true, engine::AudioMixer::MASTER);
    std::vector<float> out(2 * BUFFER_FRAMES);
    for (int i = 0; i < 200; ++i) mixer.Mix(out.data(), BUFFER_FRAMES);  // warmed up
    riffline::bench::AllocationWindow allocations;
    int64_t buffers = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        mixer.Mix(out.data(), BUFFER_FRAMES);
        benchmark::DoNotOptimize(out.data());
        ++buffers;
    }
    const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const double played = static_cast<double>(std::max<int64_t>(buffers, 1)) * BUFFER_FRAMES / RATE;
    state.counters["allocs_per_buffer"] =
        static_cast<double>(allocations.Count()) / static_cast<double>(std::max<int64_t>(buffers, 1));
    state.counters["cpu_percent"] = 100 * taken / played;
}
BENCHMARK(BM_StretchedMusicBuffer)->Arg(50)->Arg(75)->Arg(100)->Arg(150)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
