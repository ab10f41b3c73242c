// Content download from the title service running in this process: the packs fetched through the
// backend storage providers (signed addresses, resumable download, hash checks, cache) beside a plain
// HTTP GET of the same bytes from the same server in the same round (one kept-alive connection set up
// as the downloader's, the bodies kept in memory), and the main thread's longest frame meanwhile (the
// frame drains the main-thread queue, as the game's does, while the catalog's workers download). The
// two take turns going first; the ratio printed is the median of the rounds'. Then the costs of one
// pack measured apart: its signed address (alone, and all packs' at once), its transfer, hash, write.
//   bench_download [--rounds 5]
// Uses the built content when there is one, else about 24 MB of packs made here.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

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
#include "engine/catalog/HashingFileWriter.h"
#include "engine/catalog/PackFile.h"
#include "engine/catalog/Sha256.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <class F>
bool Pump(F done) {
    const auto giveUp = Clock::now() + std::chrono::seconds(120);
    while (!done()) {
        if (Clock::now() > giveUp) return false;
        if (engine::MainThreadQueue::Drain() == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Packs of incompressible bytes in a content folder laid out as the content tool writes it.
fs::path MakeContent(const fs::path& folder) {
    std::mt19937_64 random(7);
    nlohmann::ordered_json catalog = {
        {"format", 1}, {"packs", nlohmann::json::array()}, {"assets", nlohmann::json::array()}};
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
        std::ofstream(folder / location, std::ios::binary)
            .write(pack.data(), static_cast<std::streamsize>(pack.size()));
        catalog["packs"].push_back({{"name", "bench_" + std::to_string(i)},
                                    {"location", location},
                                    {"size", static_cast<int64_t>(pack.size())},
                                    {"hash", hash}});
        catalog["assets"].push_back({{"address", "bench_" + std::to_string(i)},
                                     {"type", "text"},
                                     {"labels", {"content"}},
                                     {"pack", "bench_" + std::to_string(i)},
                                     {"entry", "data.bin"}});
    }
    std::ofstream(folder / "catalog.json") << catalog.dump(1);
    return folder;
}

// The signed addresses of `keys`, asked one after the other (each waits for its answer) or all at
// once; empty strings for those the backend refused.
std::vector<std::string> SignedAddresses(const std::vector<std::string>& keys, bool allAtOnce) {
    std::vector<std::string> urls(keys.size());
    size_t answered = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        PlayFabClientAPI::GetContentDownloadUrl(
            keys[i], std::nullopt, true,
            [&urls, &answered, i](const PlayFabResult& r) {
                urls[i] = r.data.value("URL", "");
                ++answered;
            },
            [&answered](const PlayFabError&) { ++answered; });
        if (!allAtOnce) Pump([&] { return answered == i + 1; });
    }
    Pump([&] { return answered == keys.size(); });
    return urls;
}

// The plain GET: every address in turn over one kept-alive connection, the bodies kept in memory.
// The bytes received, and the bodies in `bodies` when given.
int64_t PlainGet(const std::string& baseUrl, const std::vector<std::string>& urls,
                 std::vector<std::string>* bodies = nullptr) {
    httplib::Client client(baseUrl);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    int64_t bytes = 0;
    for (const std::string& url : urls) {
        auto result = client.Get(url.substr(baseUrl.size()).c_str());
        if (!result || result->status != 200) continue;
        bytes += static_cast<int64_t>(result->body.size());
        if (bodies) bodies->push_back(std::move(result->body));
    }
    return bytes;
}

// The same over `lanes` connections at once, each taking the next address: what the network alone
// gives as many connections as the pack download uses.
int64_t PlainGetConcurrent(const std::string& baseUrl, const std::vector<std::string>& urls, int lanes) {
    std::atomic<size_t> next{0};
    std::atomic<int64_t> bytes{0};
    std::vector<std::thread> threads;
    for (int lane = 0; lane < lanes; ++lane)
        threads.emplace_back([&] {
            httplib::Client client(baseUrl);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            for (size_t i = next++; i < urls.size(); i = next++) {
                auto result = client.Get(urls[i].substr(baseUrl.size()).c_str());
                if (result && result->status == 200) bytes += static_cast<int64_t>(result->body.size());
            }
        });
    for (std::thread& t : threads) t.join();
    return bytes;
}

struct PackRun {
    bool ok = false;
    double seconds = 0;
    double longestFrameMs = 0;
};

// Downloads every pack through the catalog into a fresh cache, running frames on this thread.
PackRun PackDownload(const fs::path& cache, const std::string& catalogLocation) {
    PackRun run;
    engine::ContentCatalog catalog(cache);
    auto providers = PlayFabStorageProviders::Register(catalog);
    std::string error;
    if (!catalog.Initialize(catalogLocation, &error)) {
        std::fprintf(stderr, "bench_download: %s\n", error.c_str());
        return run;
    }
    bool done = false;
    const auto start = Clock::now();
    auto handle = catalog.DownloadDependencies({"content"}, [&](const engine::CatalogHandle& h) {
        done = true;
        run.ok = h.succeeded();
    });
    while (!done) {
        const auto frameStart = Clock::now();
        engine::MainThreadQueue::Drain();
        run.longestFrameMs = std::max(run.longestFrameMs, Seconds(Clock::now() - frameStart) * 1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the rest of a frame's budget
    }
    run.seconds = Seconds(Clock::now() - start);
    if (!run.ok)
        std::fprintf(stderr, "bench_download: the pack download failed: %s\n", handle.error().c_str());
    providers->Cancel();
    return run;
}

// Where one pack's time goes, each cost measured on its own.
void PrintPackCosts(const std::vector<std::string>& keys, const std::string& baseUrl,
                    const fs::path& folder) {
    const size_t n = keys.size();
    auto start = Clock::now();
    SignedAddresses(keys, false);
    const double oneByOneMs = Seconds(Clock::now() - start) * 1000;
    start = Clock::now();
    const std::vector<std::string> urls = SignedAddresses(keys, true);
    const double allAtOnceMs = Seconds(Clock::now() - start) * 1000;
    std::vector<std::string> bodies;
    PlayFabClient::CloseIdleConnections();
    start = Clock::now();
    PlainGet(baseUrl, urls, &bodies);
    const double transferMs = Seconds(Clock::now() - start) * 1000;
    start = Clock::now();
    for (const std::string& body : bodies) engine::Sha256::HexOf(body);
    const double hashMs = Seconds(Clock::now() - start) * 1000;
    fs::create_directories(folder);
    start = Clock::now();
    for (size_t i = 0; i < bodies.size(); ++i) {
        // As the downloader receives them: 4 KB pieces into the writer, then the rename into place.
        engine::HashingFileWriter out;
        const fs::path partial = folder / (std::to_string(i) + ".partial");
        out.Open(partial, false);
        for (size_t at = 0; at < bodies[i].size(); at += 4096)
            out.Write(bodies[i].data() + at, std::min<size_t>(4096, bodies[i].size() - at));
        out.Finish();
        out.FinishHex();
        fs::rename(partial, folder / (std::to_string(i) + ".pack"));
    }
    const double writeMs = Seconds(Clock::now() - start) * 1000;
    std::printf(
        "one pack's costs (mean of %zu): signed address %.2f ms alone, %.2f ms when all are asked at once;"
        " transfer %.2f ms; hash %.2f ms; hash, write and rename %.2f ms\n",
        n, oneByOneMs / n, allAtOnceMs / n, transferMs / n, hashMs / n, writeMs / n);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    engine::Log::SetEchoToStderr(false);
    const fs::path work =
        fs::temp_directory_path() / ("riffline-bench-download-" + std::to_string(std::random_device()()));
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
    BackendAPI::LoginDebug(
        "bench-download", [&](const LoginResult&) { signedIn = true; }, [](const PlayFabError&) {});
    if (!Pump([&] { return signedIn; })) {
        std::fprintf(stderr, "bench_download: the sign-in did not succeed\n");
        return 1;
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

    constexpr int PACK_LANES = 4;  // as many as the catalog downloads at once
    std::vector<double> plainRates, concurrentRates, packRates, ratios;
    double worstFrameMs = 0;
    for (int round = 0; round < rounds; ++round) {
        // The plain GET's addresses are asked before its timing starts; the pack download asks its own.
        const std::vector<std::string> urls = SignedAddresses(keys, true);
        PlayFabClient::CloseIdleConnections();
        double plain = 0, concurrent = 0;
        auto timePlain = [&] {
            auto start = Clock::now();
            int64_t got = PlainGet(backend.BaseUrl(), urls);
            plain = Seconds(Clock::now() - start);
            start = Clock::now();
            got += PlainGetConcurrent(backend.BaseUrl(), urls, PACK_LANES);
            concurrent = Seconds(Clock::now() - start);
            if (got != 2 * totalBytes)
                std::fprintf(stderr, "bench_download: the plain GETs got %lld bytes\n",
                             static_cast<long long>(got));
        };
        PackRun pack;
        auto timePack = [&] {
            const fs::path cache = work / ("cache-" + std::to_string(round));
            pack = PackDownload(cache, published->catalogLocation);
            std::error_code ignored;
            fs::remove_all(
                cache, ignored);  // each round starts from an empty cache, with no pages left to write back
        };
        if (round % 2 == 0) {
            timePlain();
            timePack();
        } else {
            timePack();
            timePlain();
        }
        if (!pack.ok) return 1;
        plainRates.push_back(totalBytes / 1e6 / plain);
        concurrentRates.push_back(totalBytes / 1e6 / concurrent);
        packRates.push_back(totalBytes / 1e6 / pack.seconds);
        ratios.push_back(packRates.back() / plainRates.back());
        worstFrameMs = std::max(worstFrameMs, pack.longestFrameMs);
        std::printf(
            "round %d: plain GET %.1f MB/s (%d connections: %.1f MB/s), pack download %.1f MB/s, ratio %.2f,"
            " longest frame %.3f ms\n",
            round + 1, plainRates.back(), PACK_LANES, concurrentRates.back(), packRates.back(), ratios.back(),
            pack.longestFrameMs);
    }
    std::printf(
        "median: plain GET %.1f MB/s (%d connections: %.1f MB/s), pack download %.1f MB/s, ratio %.2f"
        " (target >= 0.80)\n",
        Median(plainRates), PACK_LANES, Median(concurrentRates), Median(packRates), Median(ratios));
    std::printf("longest main-thread frame during the downloads: %.3f ms (target <= 4 ms)\n", worstFrameMs);
    PrintPackCosts(keys, backend.BaseUrl(), work / "costs");
    PlayFabClient::Shutdown();
    backend.Stop();
    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}
