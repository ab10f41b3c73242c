// PurchaseItem under contention, beside its storage floor (the same checks, spend and grant run
// directly on the database in one transaction), for SQLite and, given an address (--postgres URL, or
// RIFFLINE_BENCH_POSTGRES / RIFFLINE_TEST_POSTGRES: an empty database it may fill), PostgreSQL:
//   many players   each client thread buys for its own player
//   one player     every client thread buys for the same player (all serialize on its row)
// Each client keeps its connection alive; the service runs its default number of worker threads
// (--threads to change), so that there are more connections than workers.
// Every measurement runs for a fixed time; nothing fails.
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "Arguments.h"
#include "BenchTitle.h"
#include "LoadClient.h"
#include "server/EmbeddedServer.h"
#include "server/admin/AdminService.h"
#include "server/api/ServiceContext.h"
#include "server/core/Clock.h"
#include "server/core/Crypto.h"
#include "server/economy/Purchases.h"
#include "server/storage/SqliteDatabase.h"

namespace {

using namespace riffline::server;
using namespace riffline::bench;
using nlohmann::json;
namespace fs = std::filesystem;

void RunEngine(const std::string& engine, int clients, int threads, double seconds,
               const std::string& database) {
    const auto dir = fs::temp_directory_path() / ("riffline-purchase-bench-" + RandomHex(6));
    ServerOptions options;
    options.dataDir = (dir / "data").string();
    options.database = database;
    options.seedTitleDir = WriteBenchTitle(dir / "title");
    options.threads = threads;
    options.playerRequestsPerMinute = 0;
    options.addressRequestsPerMinute = 0;
    EmbeddedServer server;
    const int port = server.Start(options);
    storage::Database& db = *server.Context().db;

    SignedIn players = SignIn("127.0.0.1", port, clients, "buyer-");
    for (const std::string& id : players.ids) admin::GrantCurrency(db, id, "GM", 2000000000);
    const std::string body =
        json{{"ItemId", "bench_token"}, {"Price", 1}, {"VirtualCurrency", "GM"}, {"StoreId", "bench_store"}}
            .dump();
    auto buyHttp = [&](int c, int player) {
        return Post(*players.http[c], "PurchaseItem", players.tickets[player], body);
    };
    const economy::PurchaseOrder order{"bench_token", std::string("bench_store"), "GM", 1};
    // As the operation does it: the catalog read first, then the write.
    auto buyDirect = [&](int player) {
        economy::PricedOrder priced;
        db.Read([&](storage::Session& s) { priced = economy::PriceOrder(s, order); });
        db.Write([&](storage::Session& s) {
            storage::LockPlayerRow(s, players.ids[player]);
            economy::Buy(s, players.ids[player], priced, NowMs());
        });
        return true;
    };
    const auto label = [&](const std::string& what) { return EngineLabel(engine, what); };
    Print(label("PurchaseItem, many players (HTTP)"),
          Measure(clients, seconds, [&](int c, long) { return buyHttp(c, c); }));
    Print(label("  floor: same transaction on the database"),
          Measure(clients, seconds, [&](int c, long) { return buyDirect(c); }));
    Print(label("PurchaseItem, one player hammered (HTTP)"),
          Measure(clients, seconds, [&](int c, long) { return buyHttp(c, 0); }));
    Print(label("  floor: same transaction on the database"),
          Measure(clients, seconds, [&](int, long) { return buyDirect(0); }));
    server.Stop();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace

int main(int argc, char** argv) {
    // As the server's own main does: the floors and in-process servers run as the service would.
    riffline::server::storage::SqliteDatabase::PrepareProcess();
    Arguments args(
        argc, argv,
        "usage: bench_purchase [--clients 8] [--threads 16] [--seconds 2] [--postgres URL]\n"
        "  PurchaseItem for many players and for one player, each beside the same transaction run\n"
        "  directly on the database; SQLite, then PostgreSQL when an address is given (or in\n"
        "  RIFFLINE_BENCH_POSTGRES / RIFFLINE_TEST_POSTGRES): an empty database it may fill.");
    const int clients = args.Number("--clients", 8, 1, 64);
    const int threads = args.Number("--threads", ServerOptions{}.threads, 1, 256);
    const double seconds = args.Number("--seconds", 2.0, 0.2, 60.0);
    const std::string postgres = args.Text("--postgres", PostgresFromEnvironment());
    args.RejectUnknown();
    std::printf(
        "riffline-server purchase benchmark: %d keep-alive client threads, %d worker threads, %.1f s per "
        "measurement, loopback\n",
        clients, threads, seconds);
    ForEachEngine(postgres, [&](const std::string& engine, const std::string& database) {
        RunEngine(engine, clients, threads, seconds, database);
    });
    return 0;
}
