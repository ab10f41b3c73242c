// Content download from the title service running in this process: the packs fetched through the
// backend storage providers (signed address, resumable download, hash checks, cache) beside a plain
// HTTP GET of the same bytes in the same run, and the main thread's longest frame meanwhile (the
// frame drains the main-thread queue, as the game's does, while the catalog's worker downloads).
//   bench_download [--rounds 3]
// Uses the built content when there is one, else about 24 MB of packs made here.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "backend/BackendAPI.h"
#include "backend/EmbeddedBackend.h"
#include "backend/EmbeddedContent.h"
#include "backend/PlayFabClient.h"
#include "backend/PlayFabClientAPI.h"
#include "content/PlayFabStorageProviders.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/MainThreadQueue.h"
#include "engine/catalog/ContentCatalog.h"
#include "engine/catalog/PackFile.h"
#include "engine/catalog/Sha256.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <class F>
bool Pump(F done) {
    const auto giveUp = Clock::now() + std::chrono::seconds(120);
    while (!done()) {
        if (Clock::now() > giveUp) return false;
        if (engine::MainThreadQueue::Drain() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Packs of incompressible bytes in a content folder laid out as the content tool writes it.
fs::path MakeContent(const fs::path& folder) {
    std::mt19937_64 random(7);
    nlohmann::ordered_json catalog = {{"format", 1}, {"packs", nlohmann::json::array()}, {"assets", nlohmann::json::array()}};
    for (int i = 0; i < 8; ++i) {
        std::string bytes(3 << 20, '\0');
        for (size_t at = 0; at + 8 <= bytes.size(); at += 8) {
            const uint64_t v = random();
            std::memcpy(&bytes[at], &v, 8);
        }
        engine::PackWriter writer;
        writer.Add("data.bin", std::move(bytes));
        const std::string pack = writer.Finish();
        const std::string hash = engine::Sha256::HexOf(pack);
        const std::string location = "packs/bench_" + std::to_string(i) + "-" + hash.substr(0, 16) + ".pack";
        fs::create_directories(folder / "packs");
        std::ofstream(folder / location, std::ios::binary).write(pack.data(), static_cast<std::streamsize>(pack.size()));
        catalog["packs"].push_back({{"name", "bench_" + std::to_string(i)}, {"location", location},
                                    {"size", static_cast<int64_t>(pack.size())}, {"hash", hash}});
        catalog["assets"].push_back({{"address", "bench_" + std::to_string(i)}, {"type", "text"}, {"labels", {"content"}},
                                     {"pack", "bench_" + std::to_string(i)}, {"entry", "data.bin"}});
    }
    std::ofstream(folder / "catalog.json") << catalog.dump(1);
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    engine::Log::SetEchoToStderr(false);
    const fs::path work = fs::temp_directory_path() / ("riffline-bench-download-" + std::to_string(std::random_device()()));
    fs::create_directories(work);
    engine::Application::SetPaths(work / "data", work / "cache");

    EmbeddedBackend backend;
    EmbeddedBackend::Options options = EmbeddedBackend::DefaultOptions();
    if (auto started = backend.Start(options); !started) {
        std::fprintf(stderr, "bench_download: %s\n", started.error().message.c_str());
        return 1;
    }
    PlayFabClient::Configure(backend.ClientSettings());
    bool signedIn = false;
    BackendAPI::LoginDebug("bench-download", [&](const LoginResult&) { signedIn = true; }, [](const PlayFabError&) {});
    if (!Pump([&] { return signedIn || !engine::MainThreadQueue::HasPending(); }) || !signedIn) {
        Pump([&] { return signedIn; });
    }
    fs::path content = EmbeddedContent::DefaultContentFolder();
    if (!fs::exists(content / "catalog.json")) content = MakeContent(work / "content");
    auto published = EmbeddedContent::Publish(backend, content);
    if (!published) {
        std::fprintf(stderr, "bench_download: %s\n", published.error().message.c_str());
        return 1;
    }
    nlohmann::json catalogJson = nlohmann::json::parse(std::ifstream(content / "catalog.json"));
    std::vector<std::string> keys;
    int64_t totalBytes = 0;
    for (const auto& p : catalogJson["packs"]) {
        keys.push_back(p["location"]);
        totalBytes += p["size"].get<int64_t>();
    }
    std::printf("content: %zu packs, %.1f MB, from %s\n", keys.size(), totalBytes / 1e6,
                content == work / "content" ? "packs made here" : "the built content");

    double bestPlain = 1e9, bestPack = 1e9, worstFrameMs = 0;
    for (int round = 0; round < rounds; ++round) {
        // Plain GET of the same files at their signed addresses (fetched first, outside the timing).
        std::vector<std::string> urls;
        for (const std::string& key : keys) {
            std::string url;
            bool answered = false;
            PlayFabClientAPI::GetContentDownloadUrl(key, std::nullopt, true, [&](const PlayFabResult& r) {
                url = r.data.value("URL", "");
                answered = true;
            }, [&](const PlayFabError&) { answered = true; });
            Pump([&] { return answered; });
            urls.push_back(url);
        }
        PlayFabClient::CloseIdleConnections();
        const auto plainStart = Clock::now();
        int64_t plainBytes = 0;
        httplib::Client client(backend.BaseUrl());
        for (const std::string& url : urls) {
            auto result = client.Get(url.substr(backend.BaseUrl().size()).c_str());
            if (result && result->status == 200) plainBytes += static_cast<int64_t>(result->body.size());
        }
        const double plain = Seconds(Clock::now() - plainStart);
        if (plainBytes != totalBytes) std::fprintf(stderr, "bench_download: the plain GET got %lld bytes\n", static_cast<long long>(plainBytes));
        bestPlain = std::min(bestPlain, plain);

        // The pack download through the catalog into a fresh cache, with frames on this thread.
        const fs::path cache = work / ("cache-" + std::to_string(round));
        engine::ContentCatalog catalog(cache);
        auto providers = PlayFabStorageProviders::Register(catalog);
        std::string error;
        if (!catalog.Initialize(published->catalogLocation, &error)) {
            std::fprintf(stderr, "bench_download: %s\n", error.c_str());
            return 1;
        }
        bool done = false, ok = false;
        const auto packStart = Clock::now();
        auto handle = catalog.DownloadDependencies({"content"}, [&](const engine::CatalogHandle& h) {
            done = true;
            ok = h.succeeded();
        });
        double longestFrameMs = 0;
        while (!done) {
            const auto frameStart = Clock::now();
            engine::MainThreadQueue::Drain();
            longestFrameMs = std::max(longestFrameMs, Seconds(Clock::now() - frameStart) * 1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the rest of a frame's budget
        }
        const double pack = Seconds(Clock::now() - packStart);
        if (!ok) std::fprintf(stderr, "bench_download: the pack download failed: %s\n", handle.error().c_str());
        bestPack = std::min(bestPack, pack);
        worstFrameMs = std::max(worstFrameMs, longestFrameMs);
        providers->Cancel();
        std::printf("round %d: plain GET %.1f MB/s, pack download %.1f MB/s, longest frame %.3f ms\n", round + 1,
                    totalBytes / 1e6 / plain, totalBytes / 1e6 / pack, longestFrameMs);
    }
    const double plainRate = totalBytes / 1e6 / bestPlain, packRate = totalBytes / 1e6 / bestPack;
    std::printf("best: plain GET %.1f MB/s, pack download %.1f MB/s, ratio %.2f (target >= 0.80)\n", plainRate, packRate,
                packRate / plainRate);
    std::printf("longest main-thread frame during the downloads: %.3f ms (target < 4 ms)\n", worstFrameMs);
    PlayFabClient::Shutdown();
    backend.Stop();
    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}
