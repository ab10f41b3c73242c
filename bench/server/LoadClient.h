// The load client the service benchmarks share: keep-alive HTTP clients, each on its own connection,
// driven by one thread each for a fixed time, with every call timed into p50/p99/max latency and
// requests per second, and every call that got no 200 answer counted ("unanswered").
//
//   SignedIn players = SignIn("127.0.0.1", port, 64, "bench-");
//   Print("GetTitleData, 64 clients", Measure(64, 10.0, [&](int c, long) {
//       return Post(*players.http[c], "GetTitleData", players.tickets[c], "{}");
//   }));
#pragma once

#include <httplib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace riffline::bench {

struct Measurement {
    long requests = 0;
    long unanswered = 0;
    double seconds = 0;
    std::vector<double> latenciesMs;  // sorted

    // The latency below which a share `p` (0..1) of the calls finished, in milliseconds.
    double PercentileMs(double p) const;
    double MaxMs() const { return latenciesMs.empty() ? 0.0 : latenciesMs.back(); }
    double PerSecond() const { return seconds > 0 ? static_cast<double>(requests) / seconds : 0.0; }
};

// One call of client `client`, the `iteration`-th of that client; true when it was answered 200 (or,
// for work run directly on the database, when it succeeded). A call that throws counts as unanswered.
using Call = std::function<bool(int client, long iteration)>;

// Runs `call` on `clients` threads, each in a loop, until `seconds` have passed; the last calls finish
// first, so the whole takes `seconds` plus one call.
Measurement Measure(int clients, double seconds, const Call& call);

// Prints one line in the format every benchmark of the service shares.
void Print(const std::string& label, const Measurement& m);

// "SQLite     what": the label of a measurement on one storage engine, the engines' names aligned.
std::string EngineLabel(const std::string& engine, const std::string& what);

// A client on its own keep-alive connection (TCP_NODELAY, 10 s to connect, read or write) to host:port.
std::unique_ptr<httplib::Client> KeepAliveClient(const std::string& host, int port);

// Keep-alive clients, each signed in as its own player.
struct SignedIn {
    std::vector<std::unique_ptr<httplib::Client>> http;
    std::vector<std::string> tickets, ids;
};

// Signs in `count` players by custom id `prefix` + index (made when missing), each on its own
// keep-alive connection. Throws std::runtime_error when a sign-in is not answered 200.
SignedIn SignIn(const std::string& host, int port, int count, const std::string& prefix);

// Posts `body` to /Client/`operation` with the session ticket; true when answered 200. `answer`, when
// given, receives the body of the answer.
bool Post(httplib::Client& client, const std::string& operation, const std::string& ticket,
          const std::string& body, std::string* answer = nullptr);

}  // namespace riffline::bench
