// Time and peak memory to load every Track and World record of the demo catalog, and one track's audio.
// Run after the content target has built the catalog into the build folder.
#include <benchmark/benchmark.h>
#include "RifflineBuildPaths.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "content/ContentIds.h"
#include "content/ContentRecords.h"
#include "engine/app/Log.h"
#include "engine/app/MainThreadQueue.h"
#include "engine/catalog/ContentCatalog.h"

namespace {

namespace fs = std::filesystem;

fs::path CatalogFolder() {
    if (const char* env = std::getenv("RIFFLINE_CONTENT_DIR")) return env;
    return fs::current_path() / "content";  // run from the build folder
}

long PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

void Wait(const engine::CatalogHandle& h) {
    while (!h.IsDone()) {
        engine::MainThreadQueue::Drain();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void BM_LoadAllRecords(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    fs::path cache = fs::temp_directory_path() / "riffline-bench-cache";
    for (auto _ : state) {
        engine::ContentCatalog catalog(cache);
        ContentRecords::Register(catalog);
        if (!catalog.Initialize(CatalogFolder().string())) {
            state.SkipWithError("no demo catalog: build the riffline_content target first");
            return;
        }
        int records = 0;
        auto h = catalog.LoadAssets({ContentIds::TRACKS_LABEL, ContentIds::WORLDS_LABEL},
                                    [&](const engine::LoadedAsset&) { ++records; });
        Wait(h);
        state.counters["records"] = records;
    }
    state.counters["peak_MiB"] = PeakKilobytes() / 1024.0;
}
BENCHMARK(BM_LoadAllRecords)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadOneTracksAudio(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    engine::ContentCatalog catalog(fs::temp_directory_path() / "riffline-bench-cache");
    if (!catalog.Initialize(CatalogFolder().string())) {
        state.SkipWithError("no demo catalog: build the riffline_content target first");
        return;
    }
    for (auto _ : state) {
        auto h = catalog.LoadAsset(ContentIds::Audio(ContentIds::DEFAULT_MUSIC_TRACK));
        Wait(h);
        if (!h.succeeded()) state.SkipWithError("the audio did not load");
        h.Release();
    }
    state.counters["peak_MiB"] = PeakKilobytes() / 1024.0;
}
BENCHMARK(BM_LoadOneTracksAudio)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
