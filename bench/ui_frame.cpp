// One frame of a menu-like screen: 200 controls (buttons with labels over a background) and 10 popups
// stacked over them through the real spawner and templates. BM_UiFrameUpdate measures the frame's
// updates, layout and hit test alone (headless); BM_UiFrameDrawn adds drawing with SDL's software
// renderer at 1920x1080 (dummy video driver), beside BM_OpaqueFullScreenCopy, one opaque full-screen copy
// measured in the same run; under callgrind its measured frames are counted apart (SoftwareScreen.h).
// BM_UiScrollList is a list of 500 rows (a button and a label each) in a clipped scroll view, idle
// (argument 0) or scrolled by the wheel every frame from end to end (argument 1), headless and drawn. All
// report "allocs_per_frame" once warmed up; the drawn list reports its draw commands (only the rows in view
// are drawn). RIFFLINE_BENCH_SDL_ONLY=1 draws with SDL's own software paths only.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "SoftwareScreen.h"
#include "core/SaveData.h"
#include "engine/app/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiLayout.h"
#include "kit/ControlKit.h"
#include "kit/UiKit.h"
#include "scenes/Scenes.h"
#include "ui/Localization.h"
#include "ui/PopupSpawner.h"
#include "ui/SimplePopupPanel.h"

namespace {

constexpr int CONTROLS = 200;
constexpr int POPUPS = 10;
constexpr double FRAME_SECONDS = 1.0 / 60.0;

void BuildMenuLikeScreen() {
    engine::SceneManager::Register("UiBench", [](engine::Scene&) {
        scenes::UiKit::SceneServices();
        engine::GameObject* canvas = scenes::UiKit::Canvas("Canvas", 0);
        scenes::UiKit::Panel("Background", canvas, {0, 0}, {1920, 1080}, {0.05f, 0.03f, 0.05f, 1});
        const scenes::HudElement& style = scenes::UiKit::Layout().Element("trackButton");
        scenes::HudElement small = style;
        small.size = {180, 44};
        small.fontSize = 20;
        for (int i = 0; i < CONTROLS; ++i) {
            const int row = i / 10;
            const float x = -850.0f + 190.0f * static_cast<float>(i % 10);
            const float y = 480.0f - 50.0f * static_cast<float>(row);
            scenes::UiKit::Button("Control", canvas, small, {x, y}, nullptr,
                                  "Track " + std::to_string(i + 1));
        }
    });
}

struct Screen {
    explicit Screen(const std::filesystem::path& saveFolder) {
        engine::Log::SetEchoToStderr(false);
        SaveData::Open(saveFolder);
        scenes::RegisterAll();
        BuildMenuLikeScreen();
        runtime.LoadSceneNow("UiBench");
        for (int i = 0; i < POPUPS; ++i) {
            SimplePopupPanel* popup = PopupSpawner::Instance()->SpawnSimplePopup();
            popup->titleText->text = Localization::GetText(WordIDs::ALERT);
            popup->contentText->text =
                Localization::GetText(i % 2 ? WordIDs::TOOLTIP_QUIT : WordIDs::TOOLTIP_MAINTENANCE);
        }
    }
    ~Screen() { SaveData::Close(); }
    engine::Runtime runtime;
};

std::filesystem::path TempFolder() {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("riffline-bench-ui-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

void BM_UiFrameUpdate(benchmark::State& state) {
    const auto folder = TempFolder();
    {
        engine::HeadlessPlatform platform(FRAME_SECONDS);
        Screen screen(folder);
        for (int i = 0; i < 60; ++i) screen.runtime.Step(platform.BeginFrame());
        riffline::bench::AllocationWindow window;
        int64_t frames = 0;
        for (auto _ : state) {
            screen.runtime.Step(platform.BeginFrame());
            ++frames;
        }
        state.counters["allocs_per_frame"] =
            static_cast<double>(window.Count()) / static_cast<double>(frames ? frames : 1);
        state.counters["popups"] = PopupSpawner::Instance()->OpenCount();
    }
    std::filesystem::remove_all(folder);
}

void BM_UiFrameDrawn(benchmark::State& state) {
    const engine::SdlPlatformOptions options = riffline::bench::SoftwareFullHd();
    const auto folder = TempFolder();
    {
        Screen screen(folder);
        engine::SdlPlatform platform(options);
        if (!riffline::bench::StartSoftwarePlatform(platform, state)) return;
        auto oneFrame = [&] {
            screen.runtime.Step(FRAME_SECONDS);
            platform.Render();
            SDL_RenderPresent(SDL_GetRenderer(platform.window()));
        };
        for (int i = 0; i < 60; ++i) oneFrame();
        if (const char* shot = std::getenv("RIFFLINE_BENCH_SCREENSHOT")) platform.SaveScreenshot(shot);
        riffline::bench::AllocationWindow window;
        int64_t frames = 0;
        {
            riffline::bench::MeasuredFrames counted;
            for (auto _ : state) {
                oneFrame();
                ++frames;
            }
        }
        state.counters["allocs_per_frame"] =
            static_cast<double>(window.Count()) / static_cast<double>(frames ? frames : 1);
        state.counters["draw_commands"] = static_cast<double>(platform.drawList().size());
        state.counters["hidden_commands"] =
            static_cast<double>(platform.renderer()->occlusion().hiddenCount());
        platform.Shutdown();
    }
    std::filesystem::remove_all(folder);
}

void BM_OpaqueFullScreenCopy(benchmark::State& state) {
    riffline::bench::MeasureOpaqueFullScreenCopy(state);
}

constexpr int LIST_ROWS = 500;

void BuildScrollListScreen() {
    engine::SceneManager::Register("UiScrollBench", [](engine::Scene&) {
        scenes::UiKit::SceneServices();
        engine::GameObject* canvas = scenes::UiKit::Canvas("Canvas", 0);
        scenes::UiKit::Panel("Background", canvas, {0, 0}, {1920, 1080}, {0.05f, 0.03f, 0.05f, 1});
        const scenes::ControlKit::List list =
            scenes::ControlKit::ScrollList("List", canvas, {0, 0}, {900, 900});
        for (int i = 0; i < LIST_ROWS; ++i)
            scenes::ControlKit::ListRow(list.content, "Track " + std::to_string(i + 1));
    });
}

// Drives the list: every frame a few wheel notches over it, turning round at either end.
struct Scroller {
    engine::ScrollRect* scroll = nullptr;
    float direction = -3;
    void Find() {
        for (const auto& root : engine::Runtime::Current().activeScene().rootObjects())
            if (!scroll) scroll = root->GetComponentInChildren<engine::ScrollRect>();
        engine::DrawRect r;
        engine::UiLayout::ScreenRectOf(scroll->gameObject(), engine::Camera::screenSize(), r);
        engine::InputSystem::Get().QueueMouseMove(
            {r.x + r.w / 2, engine::Camera::screenSize().y - (r.y + r.h / 2)}, 0);
    }
    void Wheel() {
        const float y = scroll->normalizedPosition().y;
        if (y <= 0.0001f) direction = 3;
        if (y >= 0.9999f) direction = -3;
        engine::InputSystem::Get().QueueWheel({0, direction}, 0);
    }
};

struct ScrollScreen {
    explicit ScrollScreen(const std::filesystem::path& saveFolder) {
        engine::Log::SetEchoToStderr(false);
        SaveData::Open(saveFolder);
        scenes::RegisterAll();
        BuildScrollListScreen();
        runtime.LoadSceneNow("UiScrollBench");
    }
    ~ScrollScreen() { SaveData::Close(); }
    engine::Runtime runtime;
};

void BM_UiScrollList(benchmark::State& state) {
    const bool scrolling = state.range(0) != 0;
    const auto folder = TempFolder();
    {
        engine::HeadlessPlatform platform(FRAME_SECONDS);
        ScrollScreen screen(folder);
        Scroller scroller;
        screen.runtime.Step(platform.BeginFrame());
        scroller.Find();
        // Warm up over a whole pass, so every buffer has grown.
        for (int i = 0; i < 1000; ++i) {
            if (scrolling) scroller.Wheel();
            screen.runtime.Step(platform.BeginFrame());
        }
        riffline::bench::AllocationWindow window;
        int64_t frames = 0;
        for (auto _ : state) {
            if (scrolling) scroller.Wheel();
            screen.runtime.Step(platform.BeginFrame());
            ++frames;
        }
        state.counters["allocs_per_frame"] =
            static_cast<double>(window.Count()) / static_cast<double>(frames ? frames : 1);
    }
    std::filesystem::remove_all(folder);
}

void BM_UiScrollListDrawn(benchmark::State& state) {
    const bool scrolling = state.range(0) != 0;
    const engine::SdlPlatformOptions options = riffline::bench::SoftwareFullHd();
    const auto folder = TempFolder();
    {
        ScrollScreen screen(folder);
        engine::SdlPlatform platform(options);
        if (!riffline::bench::StartSoftwarePlatform(platform, state)) return;
        Scroller scroller;
        auto oneFrame = [&] {
            if (scrolling) scroller.Wheel();
            screen.runtime.Step(FRAME_SECONDS);
            platform.Render();
            SDL_RenderPresent(SDL_GetRenderer(platform.window()));
        };
        screen.runtime.Step(FRAME_SECONDS);
        scroller.Find();
        // A whole pass first: every row's label has been drawn once and is in the text cache.
        for (int i = 0; i < 1000; ++i) oneFrame();
        if (const char* shot = std::getenv("RIFFLINE_BENCH_SCROLL_SCREENSHOT")) platform.SaveScreenshot(shot);
        riffline::bench::AllocationWindow window;
        int64_t frames = 0;
        for (auto _ : state) {
            oneFrame();
            ++frames;
        }
        state.counters["allocs_per_frame"] =
            static_cast<double>(window.Count()) / static_cast<double>(frames ? frames : 1);
        state.counters["draw_commands"] = static_cast<double>(platform.drawList().size());
        platform.Shutdown();
    }
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_OpaqueFullScreenCopy)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_UiFrameUpdate)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_UiFrameDrawn)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_UiScrollList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_UiScrollListDrawn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
