// Peak memory of a whole play of the longest demo track in the desktop game as a player runs it: the real
// riffline executable in a 1920x1080 window on an X display (a virtual one, Xvfb, started here when no
// DISPLAY is given) with the renderer the game chooses there, signed in to its embedded title service
// (which serves the packs), started with --track and measured by its own maximum resident set (wait4).
// Audio goes to SDL's dummy driver (no sound card here). One iteration; it prints, never fails.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/ContentRecords.h"
#include "engine/app/MainThreadQueue.h"
#include "engine/catalog/ContentCatalog.h"
#include "records/Track.h"
#include "records/TrackData.h"

namespace {

namespace fs = std::filesystem;

fs::path BuildFolder() {
    return fs::canonical("/proc/self/exe").parent_path().parent_path();
}

// The demo track whose chart ends last, with that end in seconds.
std::pair<std::string, double> LongestTrack(const fs::path& content) {
    std::ifstream in(content / "title-tracks.json");
    nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
    engine::ContentCatalog catalog(fs::temp_directory_path() / "riffline-bench-cache");
    ContentRecords::Register(catalog);
    if (!catalog.Initialize(content.string())) return {"", 0};
    std::pair<std::string, double> longest{"", 0};
    for (const auto& entry : list.value("tracks", nlohmann::json::array())) {
        const std::string id = entry.value("id", "");
        bool done = false;
        std::shared_ptr<const Track> track;
        auto handle = ContentRecords::FindTrack(catalog, id, [&](std::shared_ptr<const Track> t) {
            track = std::move(t);
            done = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            if (engine::MainThreadQueue::Drain() == 0) usleep(1000);
        }
        if (!track || !track->trackDataText) continue;
        auto chart =
            Vellum::Music::Data::TrackData::CreateTrackFromText(track->trackDataText->text).ValueOr(nullptr);
        if (!chart) continue;
        double end = 0;
        for (const auto& n : chart->notes) end = std::max(end, double(n.offsetSeconds + n.longNoteDuration));
        if (end > longest.second) longest = {id, end};
    }
    return longest;
}

// A virtual X display for the play; stopped with the object. `display` is empty when none could start.
struct VirtualDisplay {
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            // -displayfd picks a free display number and writes it to the pipe once the server listens.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char number[16] = {};
        const ssize_t got = read(fds[0], number, sizeof number - 1);
        close(fds[0]);
        if (got > 0)
            display = ":" + std::string(number, static_cast<size_t>(got - (number[got - 1] == '\n')));
    }
    ~VirtualDisplay() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    pid_t pid = -1;
    std::string display;
};

void BM_PeakMemoryOfAFullPlay(benchmark::State& state) {
    const fs::path build = BuildFolder();
    const auto [track, seconds] = LongestTrack(build / "content");
    if (track.empty()) {
        state.SkipWithError("the demo content has not been built");
        return;
    }
    std::unique_ptr<VirtualDisplay> xvfb;
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    if (display.empty()) {
        xvfb = std::make_unique<VirtualDisplay>();
        display = xvfb->display;
    }
    if (display.empty()) {
        state.SkipWithError("no X display, and Xvfb did not start (package xvfb)");
        return;
    }
    const fs::path data = fs::temp_directory_path() / ("riffline-bench-play-" + std::to_string(getpid()));
    for (auto _ : state) {
        // The play, the end-of-play display and the way back to the menu.
        const std::string quitAfter = std::to_string(seconds + 15);
        pid_t child = fork();
        if (child == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            const std::string exe = (build / "riffline").string();
            const std::string dataDir = data.string(), cacheDir = (data / "cache").string();
            execl(exe.c_str(), exe.c_str(), "--track", track.c_str(), "--quit-after", quitAfter.c_str(),
                  "--window", "1920x1080", "--data-dir", dataDir.c_str(), "--cache-dir", cacheDir.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
        state.counters["track_seconds"] = seconds;
        state.counters["exit_code"] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::error_code ec;
    fs::remove_all(data, ec);
    state.SetLabel(track + " on " + display);
}
BENCHMARK(BM_PeakMemoryOfAFullPlay)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
