// PurchaseItem under contention, beside its storage floor (the same checks, spend and grant run
// directly on the database in one transaction), for SQLite and, given an address (--postgres URL, or
// RIFFLINE_BENCH_POSTGRES / RIFFLINE_TEST_POSTGRES: an empty database it may fill), PostgreSQL:
//   many players   each client thread buys for its own player
//   one player     every client thread buys for the same player (all serialize on its row)
// Each client keeps its connection alive; the service runs its default number of worker threads
// (--threads to change), so that there are more connections than workers.
// Every measurement runs for a fixed time; nothing fails.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "server/EmbeddedServer.h"
#include "server/admin/AdminService.h"
#include "server/api/ServiceContext.h"
#include "server/core/Clock.h"
#include "server/core/Crypto.h"
#include "server/economy/Purchases.h"

namespace {

using namespace riffline::server;
using nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Measurement {
    long requests = 0;
    long refused = 0;
    double seconds = 0;
    std::vector<double> latenciesMs;
};

Measurement Measure(int clients, double seconds, const std::function<bool(int)>& call) {
    std::vector<std::vector<double>> latencies(clients);
    std::atomic<long> total{0}, refused{0};
    const auto started = Clock::now();
    const auto end = started + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            while (Clock::now() < end) {
                const auto t0 = Clock::now();
                if (!call(c)) ++refused;
                latencies[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                ++total;
            }
        });
    }
    for (auto& t : threads) t.join();
    Measurement m;
    m.requests = total;
    m.refused = refused;
    m.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    for (auto& l : latencies) m.latenciesMs.insert(m.latenciesMs.end(), l.begin(), l.end());
    std::sort(m.latenciesMs.begin(), m.latenciesMs.end());
    return m;
}

void Print(const std::string& engine, const std::string& what, const Measurement& m) {
    auto pct = [&](double p) {
        if (m.latenciesMs.empty()) return 0.0;
        return m.latenciesMs[std::min(m.latenciesMs.size() - 1, static_cast<std::size_t>(p * m.latenciesMs.size()))];
    };
    std::printf("%-10s %-44s %9.0f purchases/s   p50 %7.3f ms   p99 %7.3f ms   (%ld, %ld refused)\n", engine.c_str(), what.c_str(),
                m.seconds > 0 ? (m.requests - m.refused) / m.seconds : 0.0, pct(0.50), pct(0.99), m.requests, m.refused);
    std::fflush(stdout);
}

// The demo title plus a repeatable one-gem item sold in its own store.
std::string BenchTitle(const fs::path& dir) {
    fs::create_directories(dir);
    for (const auto& file : fs::directory_iterator(RIFFLINE_TITLE_DIR)) {
        if (file.is_regular_file()) fs::copy_file(file.path(), dir / file.path().filename(), fs::copy_options::overwrite_existing);
    }
    json catalog = json::parse(std::ifstream(dir / "catalog.json"));
    catalog["items"].push_back({{"itemId", "bench_token"}, {"itemClass", "bench"}, {"virtualPrices", {{"GM", 1}}}});
    std::ofstream(dir / "catalog.json") << catalog.dump();
    json stores = json::parse(std::ifstream(dir / "stores.json"));
    stores["stores"].push_back({{"storeId", "bench_store"}, {"items", json::array({{{"itemId", "bench_token"}}})}});
    std::ofstream(dir / "stores.json") << stores.dump();
    return dir.string();
}

void RunEngine(const std::string& engine, int clients, int threads, double seconds, const std::string& database) {
    const auto dir = fs::temp_directory_path() / ("riffline-purchase-bench-" + RandomHex(6));
    ServerOptions options;
    options.dataDir = (dir / "data").string();
    options.database = database;
    options.seedTitleDir = BenchTitle(dir / "title");
    options.threads = threads;
    options.playerRequestsPerMinute = 0;
    options.addressRequestsPerMinute = 0;
    EmbeddedServer server;
    const int port = server.Start(options);
    storage::Database& db = *server.Context().db;

    std::vector<std::unique_ptr<httplib::Client>> http;
    std::vector<std::string> tickets, ids;
    for (int c = 0; c < clients; ++c) {
        http.push_back(std::make_unique<httplib::Client>("127.0.0.1", port));
        http.back()->set_tcp_nodelay(true);
        http.back()->set_keep_alive(true);
        auto r = http.back()->Post("/Client/LoginWithCustomID",
                                   json{{"CustomId", "buyer-" + std::to_string(c)}, {"CreateAccount", true}}.dump(), "application/json");
        json data = json::parse(r->body)["data"];
        tickets.push_back(data["SessionTicket"]);
        ids.push_back(data["PlayFabId"]);
        admin::GrantCurrency(db, ids.back(), "GM", 2000000000);
    }
    const std::string body = json{{"ItemId", "bench_token"}, {"Price", 1}, {"VirtualCurrency", "GM"}, {"StoreId", "bench_store"}}.dump();
    auto buyHttp = [&](int c, int player) {
        auto r = http[c]->Post("/Client/PurchaseItem", {{"X-Authorization", tickets[player]}}, body, "application/json");
        return r && r->status == 200;
    };
    const economy::PurchaseOrder order{"bench_token", std::string("bench_store"), "GM", 1};
    // As the operation does it: the catalog read first, then the write.
    auto buyDirect = [&](int player) {
        economy::PricedOrder priced;
        db.Read([&](storage::Session& s) { priced = economy::PriceOrder(s, order); });
        db.Write([&](storage::Session& s) {
            storage::LockPlayerRow(s, ids[player]);
            economy::Buy(s, ids[player], priced, NowMs());
        });
        return true;
    };
    Print(engine, "PurchaseItem, many players (HTTP)", Measure(clients, seconds, [&](int c) { return buyHttp(c, c); }));
    Print(engine, "  floor: same transaction on the database", Measure(clients, seconds, [&](int c) { return buyDirect(c); }));
    Print(engine, "PurchaseItem, one player hammered (HTTP)", Measure(clients, seconds, [&](int c) { return buyHttp(c, 0); }));
    Print(engine, "  floor: same transaction on the database", Measure(clients, seconds, [&](int) { return buyDirect(0); }));
    server.Stop();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace

int main(int argc, char** argv) {
    int clients = 8;
    int threads = ServerOptions{}.threads;
    double seconds = 2.0;
    std::string postgres;
    if (const char* url = std::getenv("RIFFLINE_BENCH_POSTGRES")) postgres = url;
    else if (const char* test = std::getenv("RIFFLINE_TEST_POSTGRES")) postgres = test;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--seconds") seconds = std::clamp(std::atof(value.c_str()), 0.2, 60.0);
        else if (name == "--clients") clients = std::clamp(std::atoi(value.c_str()), 1, 64);
        else if (name == "--postgres") postgres = value;
        else if (name == "--threads") threads = std::clamp(std::atoi(value.c_str()), 1, 256);
    }
    std::printf("riffline-server purchase benchmark: %d keep-alive client threads, %d worker threads, %.1f s per measurement, loopback\n",
                clients, threads, seconds);
    try {
        RunEngine("SQLite", clients, threads, seconds, "");
    } catch (const std::exception& e) {
        std::printf("SQLite     not measured: %s\n", e.what());
    }
    if (postgres.empty()) {
        std::printf("PostgreSQL not measured: give --postgres URL (an empty database it may fill)\n");
        return 0;
    }
    try {
        RunEngine("PostgreSQL", clients, threads, seconds, postgres);
    } catch (const std::exception& e) {
        std::printf("PostgreSQL not measured: %s\n", e.what());
    }
    return 0;
}
