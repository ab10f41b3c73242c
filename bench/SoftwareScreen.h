// What the drawing benchmarks share: the desktop platform with SDL's software renderer at 1920×1080 on
// the dummy video driver, and the reference they are compared with in the same run, one opaque copy of
// a full-screen texture (presented).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/app/Log.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/runtime/Runtime.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

namespace riffline::bench {

// Under callgrind, the instructions of the measured frames alone, which do not depend on what else the
// machine runs: from construction to destruction (around a benchmark's timed loop) each run of the
// benchmark is counted apart, in a part of its own ("measured frames"), e.g.
//   valgrind --tool=callgrind bench/bench_ui_frame --benchmark_filter=UiFrameDrawn
//   callgrind_annotate callgrind.out.PID.N   (N: the last part; divide by that run's iterations)
// Outside valgrind (or built without its headers, Debian's valgrind package) this does nothing.
class MeasuredFrames {
public:
    MeasuredFrames() { CALLGRIND_ZERO_STATS; }
    ~MeasuredFrames() { CALLGRIND_DUMP_STATS_AT("measured frames"); }
    MeasuredFrames(const MeasuredFrames&) = delete;
    MeasuredFrames& operator=(const MeasuredFrames&) = delete;
};

inline engine::SdlPlatformOptions SoftwareFullHd() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Log::SetEchoToStderr(false);
    engine::SdlPlatformOptions options;
    options.widthPixels = 1920;
    options.heightPixels = 1080;
    options.vsync = false;
    options.softwareRenderer = true;
    options.openAudio = false;
    return options;
}

// Starts the platform (false, with the benchmark skipped, when it cannot). RIFFLINE_BENCH_SDL_ONLY=1 draws
// every command with SDL's own software paths (no static layer, no direct blending), for comparison.
inline bool StartSoftwarePlatform(engine::SdlPlatform& platform, benchmark::State& state) {
    if (!platform.Initialise()) {
        state.SkipWithError("the SDL platform did not start");
        return false;
    }
    if (const char* only = std::getenv("RIFFLINE_BENCH_SDL_ONLY"); only && std::string(only) == "1") {
        platform.renderer()->SetStaticLayerEnabled(false);
        platform.renderer()->SetDirectBlendingEnabled(false);
    }
    return true;
}

inline void MeasureOpaqueFullScreenCopy(benchmark::State& state) {
    engine::Runtime runtime;
    engine::SdlPlatform platform(SoftwareFullHd());
    if (!StartSoftwarePlatform(platform, state)) return;
    SDL_Renderer* renderer = SDL_GetRenderer(platform.window());
    SDL_Texture* picture =
        SDL_CreateTexture(renderer, SDL_GetWindowPixelFormat(platform.window()), SDL_TEXTUREACCESS_TARGET,
                          platform.widthPixels(), platform.heightPixels());
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    for (auto _ : state) {
        SDL_RenderCopy(renderer, picture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyTexture(picture);
    state.SetLabel(platform.rendererName());
}

}  // namespace riffline::bench
