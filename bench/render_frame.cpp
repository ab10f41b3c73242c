// The cost of drawing one frame with SDL's software renderer at 1920×1080 (no display: the dummy video
// driver), beside the cost of one opaque full-screen copy measured in the same run:
// - BM_RenderGameFrame: the real "Game" scene in a dense play with every note hit (tiles, trails, glows,
//   bursts, the HUD); only the drawing is timed, not the frame's update;
// - BM_RenderBusyFrame: a synthetic busy play (5 lanes and a tap line, 60 glowing tiles, live bursts, a
//   canvas with 12 texts and 4 bars), with and without a score that changes every frame.
// Each reports "allocs_per_frame" (zero once warmed while no text changes) and "draw_commands". The
// Game frame runs five times over: the figure to hold against its budget is the median of the five
// (BM_RenderGameFrame_median); "frame_median_ms" is the median single frame of a run. Under callgrind the
// Game frame's measured frames are counted apart, one part per run (SoftwareScreen.h).
// RIFFLINE_BENCH_SDL_ONLY=1 draws every command with SDL's own software paths (no static layer, no
// direct blending), the way frames were drawn before; RIFFLINE_BENCH_SCREENSHOT=file.png saves the
// synthetic frame, RIFFLINE_BENCH_GAME_SCREENSHOT=file.png the Game frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "GamePlay.h"
#include "SoftwareScreen.h"
#include "engine/app/Log.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/render/BurstEffect.h"
#include "engine/render/Camera.h"
#include "engine/render/GlowEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using namespace engine;

constexpr int TILES = 60;
constexpr int TEXTS = 12;
constexpr int BARS = 4;
constexpr double FRAME_SECONDS = 1.0 / 60.0;
const Color LANE_COLORS[5] = {{0.85f, 0.15f, 0.15f},
                              {0.15f, 0.75f, 0.25f},
                              {0.2f, 0.35f, 0.95f},
                              {0.95f, 0.8f, 0.15f},
                              {0.75f, 0.25f, 0.85f}};

struct BusyPlay {
    BurstEffect* bursts = nullptr;
    Text* score = nullptr;
};

RectTransform& Place(GameObject* obj, Vector2 anchor, Vector2 position, Vector2 size) {
    auto& rt = obj->ReplaceTransform<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = anchor;
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return rt;
}

BusyPlay BuildBusyPlay() {
    BusyPlay play;
    auto* cam = GameObject::Create("Main Camera")->AddComponent<Camera>();
    cam->backgroundColor = {0.05f, 0.03f, 0.06f};
    for (int lane = 0; lane < 5; ++lane) {
        auto* obj = GameObject::Create("Lane");
        obj->transform().SetLocalPosition({-4.0f + 2.0f * lane, 0, 0});
        auto* r = obj->AddComponent<SpriteRenderer>();
        r->size = {1.8f, 10};
        r->color = LANE_COLORS[lane].WithAlpha(0.35f);
    }
    auto* line = GameObject::Create("TapLine")->AddComponent<SpriteRenderer>();
    line->transform().SetLocalPosition({0, -3.5f, 0});
    line->size = {10, 0.08f};
    line->sortingOrder = 1;
    for (int i = 0; i < TILES; ++i) {
        const int lane = i % 5;
        const int row = i / 5;
        auto* obj = GameObject::Create("Tile");
        obj->transform().SetLocalPosition({-4.0f + 2.0f * lane, -3.5f + 0.7f * static_cast<float>(row), 0});
        auto* r = obj->AddComponent<SpriteRenderer>();
        r->size = {1.6f, 0.5f};
        r->color = LANE_COLORS[lane];
        r->sortingOrder = 5;
        auto* glow = obj->AddComponent<GlowEffect>();
        glow->glowColor = LANE_COLORS[lane];
        glow->glowBrightness = 2 + static_cast<float>(i % 3);
    }
    play.bursts = GameObject::Create("Bursts")->AddComponent<BurstEffect>();
    play.bursts->presets.push_back({16, 0.4f, 4, 0.12f, {1, 0.9f, 0.5f}});

    auto* canvasObj = GameObject::Create("Canvas");
    canvasObj->ReplaceTransform<RectTransform>();
    canvasObj->AddComponent<Canvas>();
    for (int i = 0; i < BARS; ++i) {
        auto* back = GameObject::Create("BarBack", canvasObj);
        Place(back, {0, 1}, {40, -40.0f - 50.0f * i}, {500, 30});
        back->AddComponent<Image>()->color = {0.15f, 0.15f, 0.15f, 0.8f};
        auto* fill = GameObject::Create("Bar", back);
        auto& rt = fill->ReplaceTransform<RectTransform>();
        rt.anchorMin = {0, 0};
        rt.anchorMax = {1, 1};
        rt.sizeDelta = {0, 0};
        auto* img = fill->AddComponent<Image>();
        img->type = ImageType::Filled;
        img->fillAmount = 0.3f + 0.15f * i;
        img->color = LANE_COLORS[i];
    }
    const char* labels[TEXTS] = {"Score",  "1234567",  "Streak",       "x4",     "Perfect!", "Accuracy",
                                 "98.76%", "Идеально", "パーフェクト", "Health", "Mana",     "Track 7"};
    for (int i = 0; i < TEXTS; ++i) {
        auto* obj = GameObject::Create("Text", canvasObj);
        Place(obj, {1, 1}, {-40, -40.0f - 80.0f * i}, {600, 70});
        auto* text = obj->AddComponent<Text>();
        text->text = labels[i];
        text->fontSize = 56;
        text->alignment = TextAlignment::Right;
        if (i == 1) play.score = text;
    }
    return play;
}

using riffline::bench::SoftwareFullHd;

bool StartPlatform(SdlPlatform& platform, benchmark::State& state) {
    return riffline::bench::StartSoftwarePlatform(platform, state);
}

void Report(benchmark::State& state, SdlPlatform& platform, const riffline::bench::AllocationWindow& window,
            int64_t frames) {
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(window.Count()) / static_cast<double>(frames ? frames : 1));
    state.counters["draw_commands"] = static_cast<double>(platform.drawList().size());
    state.counters["layer_bakes"] = platform.renderer()->staticLayer().bakes();
    state.counters["layer_commands"] = static_cast<double>(platform.renderer()->staticLayer().bakedCount());
    state.SetLabel(platform.rendererName() + " " + std::to_string(platform.widthPixels()) + "x" +
                   std::to_string(platform.heightPixels()));
}

void BM_OpaqueFullScreenCopy(benchmark::State& state) {
    riffline::bench::MeasureOpaqueFullScreenCopy(state);
}

void BM_RenderGameFrame(benchmark::State& state) {
    SdlPlatformOptions options = SoftwareFullHd();
    riffline::bench::GamePlay play(true);
    SdlPlatform platform(options);
    if (!StartPlatform(platform, state)) return;
    SDL_Renderer* renderer = SDL_GetRenderer(platform.window());
    auto drawn = [&] {
        play.Frame(true);
        const auto start = std::chrono::steady_clock::now();
        platform.Render();
        SDL_RenderPresent(renderer);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (int i = 0; i < 60; ++i) drawn();
    if (const char* shot = std::getenv("RIFFLINE_BENCH_GAME_SCREENSHOT")) platform.SaveScreenshot(shot);
    std::vector<double> seconds;
    seconds.reserve(static_cast<size_t>(state.max_iterations));
    riffline::bench::AllocationWindow window;
    int64_t frames = 0;
    {
        riffline::bench::MeasuredFrames counted;
        for (auto _ : state) {
            seconds.push_back(drawn());
            state.SetIterationTime(seconds.back());
            ++frames;
        }
    }
    // The frames' updates allocate nothing either (the gameplay benchmark shows it), so the count holds.
    Report(state, platform, window, frames);
    if (!seconds.empty()) {
        auto middle = seconds.begin() + static_cast<std::ptrdiff_t>(seconds.size() / 2);
        std::nth_element(seconds.begin(), middle, seconds.end());
        state.counters["frame_median_ms"] = *middle * 1000;
    }
}

void RenderBusyFrame(benchmark::State& state, bool scoreChanges) {
    Runtime runtime;
    SdlPlatform platform(SoftwareFullHd());
    if (!StartPlatform(platform, state)) return;
    BusyPlay play = BuildBusyPlay();
    int frame = 0;
    auto oneFrame = [&] {
        if (frame % 8 == 0)
            play.bursts->PlayEffect(1, {-4.0f + 2.0f * static_cast<float>((frame / 8) % 5), -3.5f});
        if (scoreChanges) play.score->text.assign(std::to_string(1000000 + frame * 25));
        runtime.Step(FRAME_SECONDS);
        platform.Render();
        SDL_RenderPresent(SDL_GetRenderer(platform.window()));
        ++frame;
    };
    for (int i = 0; i < 60; ++i) oneFrame();  // warm-up: textures, caches, reserved lists
    if (const char* shot = std::getenv("RIFFLINE_BENCH_SCREENSHOT")) platform.SaveScreenshot(shot);
    riffline::bench::AllocationWindow window;
    int64_t frames = 0;
    for (auto _ : state) {
        oneFrame();
        ++frames;
    }
    Report(state, platform, window, frames);
}

void BM_RenderBusyFrame(benchmark::State& state) {
    RenderBusyFrame(state, false);
}
void BM_RenderBusyFrameScoreChanging(benchmark::State& state) {
    RenderBusyFrame(state, true);
}

BENCHMARK(BM_OpaqueFullScreenCopy)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RenderGameFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(600)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderBusyFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RenderBusyFrameScoreChanging)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
