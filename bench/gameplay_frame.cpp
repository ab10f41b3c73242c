// The cost of one frame of the "Game" scene in play: five lanes and about 60 live tiles falling (a
// dense chart of 20 notes per second, one in eight a long note), with and without a player hitting every
// note. Each reports its time per frame, "allocs_per_frame" (zero once the pool has grown) and the
// number of live tiles it saw on average. BM_GameFrame_UpdateBetweenDrawnFrames times the same update
// (every note hit) in the desktop loop's rhythm: each frame is also drawn at 1920x1080 with the software
// renderer (dummy video driver), and only the update is timed, which shows what drawing costs the
// update through the caches it empties. RIFFLINE_BENCH_SDL_ONLY=1 draws with SDL's own paths only.
// BM_GameFrame_UpdateInTheDesktopLoop times the update inside the game's own loop: the desktop platform
// at 1920x1080 (software renderer, dummy video and audio drivers) paced to 60 frames per second, every
// note hit; only Step is timed, not the drawing, presenting and waiting for the next frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "AllocationCounter.h"
#include "DesktopPlay.h"
#include "GamePlay.h"
#include "SoftwareScreen.h"

namespace {

using riffline::bench::GamePlay;

void RunPlay(benchmark::State& state, bool hit) {
    // The warm-up plays as the measured frames do, so every buffer has grown before the count starts.
    GamePlay play(hit);
    riffline::bench::AllocationWindow window;
    int64_t frames = 0;
    size_t tileSum = 0;
    for (auto _ : state) {
        const uint64_t before = riffline::bench::AllocationCount();
        play.Frame(hit);
        if (std::getenv("RIFFLINE_BENCH_TRACE") && riffline::bench::AllocationCount() != before)
            std::fprintf(stderr, "frame %lld: %llu allocations\n", static_cast<long long>(frames),
                         static_cast<unsigned long long>(riffline::bench::AllocationCount() - before));
        tileSum += play.conductor()->Tiles().size();
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(window.Count()) / static_cast<double>(frames);
    state.counters["live_tiles"] = static_cast<double>(tileSum) / static_cast<double>(frames);
    state.counters["hits"] = Quillon::SO::SharedAssets::Int("perfect")->value +
                             Quillon::SO::SharedAssets::Int("good")->value +
                             Quillon::SO::SharedAssets::Int("fair")->value;
    state.counters["perfect"] = Quillon::SO::SharedAssets::Int("perfect")->value;
    state.counters["misses"] = Quillon::SO::SharedAssets::Int("missed")->value;
}

void BM_GameFrame_UpdateBetweenDrawnFrames(benchmark::State& state) {
    GamePlay play(true);
    engine::SdlPlatform screen(riffline::bench::SoftwareFullHd());
    if (!riffline::bench::StartSoftwarePlatform(screen, state)) return;
    SDL_Renderer* renderer = SDL_GetRenderer(screen.window());
    for (int i = 0; i < 60; ++i) {
        play.Frame(true);
        screen.Render();
    }
    int64_t frames = 0;
    uint64_t updateAllocations = 0;
    for (auto _ : state) {
        const uint64_t before = riffline::bench::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        play.Frame(true);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        updateAllocations += riffline::bench::AllocationCount() - before;
        screen.Render();
        SDL_RenderPresent(renderer);
        ++frames;
    }
    // The update's own allocations; the drawing's are counted by the drawing benchmarks.
    state.counters["allocs_per_frame"] =
        static_cast<double>(updateAllocations) / static_cast<double>(frames ? frames : 1);
}

// Queues the key edges of every note due before the next frame, as a player hitting each on time.
void QueueDueKeys(const std::vector<riffline::bench::ChartNote>& notes, size_t& next, double now) {
    auto* conductor = Vellum::Music::Conductor::Instance();
    if (!conductor || !conductor->isStartedTrack) return;
    const double horizon = now + riffline::bench::GAME_FRAME_SECONDS;
    const double zero = static_cast<double>(conductor->startDsp) + now - engine::AudioSettings::dspTime();
    while (next < notes.size() && zero + notes[next].offset <= horizon) {
        const riffline::bench::ChartNote& n = notes[next++];
        const double press = zero + n.offset;
        engine::InputSystem::Get().QueueKey(riffline::bench::LANE_KEYS[n.lane], true, press);
        engine::InputSystem::Get().QueueKey(riffline::bench::LANE_KEYS[n.lane], false,
                                            press + (n.isLong ? 0.2 : 0.1));
    }
}

void BM_GameFrame_UpdateInTheDesktopLoop(benchmark::State& state) {
    riffline::bench::SoftwareFullHd();  // the dummy drivers
    const std::vector<riffline::bench::ChartNote> notes = riffline::bench::MakeNotes();
    riffline::bench::DesktopPlay play(
        riffline::bench::ChartText(notes),
        engine::AudioClip::CreateSilent("audio_timing", riffline::bench::CHART_SECONDS + 5), 60, {}, true,
        1920, 1080);
    if (!play.ok()) {
        state.SkipWithError("the SDL platform did not start");
        return;
    }
    size_t next = 0;
    auto frame = [&] {
        QueueDueKeys(notes, next, play.platform().Now());
        const double dt = play.platform().BeginFrame();
        const auto start = std::chrono::steady_clock::now();
        play.runtime().Step(dt);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        play.platform().EndFrame();
        return seconds;
    };
    auto conductor = [] { return Vellum::Music::Conductor::Instance(); };
    while (!conductor() || !conductor()->isStartedTrack) frame();
    while (conductor()->TrackPlayBackTimer() < riffline::bench::WARM_UP_SECONDS) frame();
    const int64_t hitsBefore = Quillon::SO::SharedAssets::Int("perfect")->value;
    for (auto _ : state) state.SetIterationTime(frame());
    state.counters["perfect"] =
        static_cast<double>(Quillon::SO::SharedAssets::Int("perfect")->value - hitsBefore);
    state.counters["misses"] = Quillon::SO::SharedAssets::Int("missed")->value;
    state.SetLabel(play.platform().rendererName());
}

void BM_GameFrame_TilesFalling(benchmark::State& state) {
    RunPlay(state, false);
}
void BM_GameFrame_EveryNoteHit(benchmark::State& state) {
    RunPlay(state, true);
}

BENCHMARK(BM_GameFrame_TilesFalling)
    ->Iterations(riffline::bench::MEASURED_FRAMES)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrame_EveryNoteHit)
    ->Iterations(riffline::bench::MEASURED_FRAMES)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrame_UpdateBetweenDrawnFrames)
    ->Iterations(riffline::bench::MEASURED_FRAMES)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
// Real time: 20 s of play at 60 frames per second after the warm-up.
BENCHMARK(BM_GameFrame_UpdateInTheDesktopLoop)
    ->Iterations(1200)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
