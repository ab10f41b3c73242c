/*
 * Times a callable from many threads at once and turns the timings into sorted latencies, and
 * supplies the HTTP calls the benchmarks time. Measure gives each thread its client index and
 * merges what the threads recorded once they have ended; Print reads the percentiles from that
 * result. SignIn runs before a measurement, since the measured calls of Post need its connections
 * and tickets.
 */
#include "LoadClient.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

namespace riffline::bench {

using Clock = std::chrono::steady_clock;

// Needs latenciesMs sorted ascending, as Measure leaves it. The index is truncated: with 5
// latencies, p = 0.5 gives 2.5 and so index 2, the middle one; p = 1 gives 5, which the cap brings
// back to 4.
double Measurement::PercentileMs(double p) const {
    if (latenciesMs.empty()) return 0.0;
    const auto index = static_cast<std::size_t>(p * static_cast<double>(latenciesMs.size()));
    return latenciesMs[std::min(latenciesMs.size() - 1, index)];
}

namespace {

// A call that throws (a failed sign-in, a refusal of the database) counts as unanswered; the
// measurement goes on.
bool Answered(const Call& call, int client, long iteration) {
    try {
        return call(client, iteration);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

Measurement Measure(int clients, double seconds, const Call& call) {
    // One list per thread, sized before the threads start, so each thread appends to its own
    // without a lock.
    std::vector<std::vector<double>> latencies(clients);
    std::atomic<long> unanswered{0};
    const auto started = Clock::now();
    const auto end = started + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    threads.reserve(clients);
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            for (long i = 0; Clock::now() < end; ++i) {
                const auto t0 = Clock::now();
                if (!Answered(call, c, i)) ++unanswered;
                // Unanswered calls are timed as well, so they count in requests, the percentiles
                // and the rate.
                latencies[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
        });
    }
    for (auto& t : threads) t.join();
    Measurement m;
    m.unanswered = unanswered;
    // Read after the joins, so the time the last calls ran past the end is part of the rate's
    // divisor.
    m.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    for (auto& l : latencies) m.latenciesMs.insert(m.latenciesMs.end(), l.begin(), l.end());
    m.requests = static_cast<long>(m.latenciesMs.size());
    std::sort(m.latenciesMs.begin(), m.latenciesMs.end());
    return m;
}

void Print(const std::string& label, const Measurement& m) {
    std::printf(
        "%-60s %8.0f req/s  p50 %7.3f ms  p99 %7.3f ms  max %8.3f ms  (%ld requests, %ld unanswered)\n",
        label.c_str(), m.PerSecond(), m.PercentileMs(0.50), m.PercentileMs(0.99), m.MaxMs(), m.requests,
        m.unanswered);
    std::fflush(stdout);
}

std::string EngineLabel(const std::string& engine, const std::string& what) {
    std::string label = engine;
    label.resize(std::max<std::size_t>(label.size(), 10), ' ');
    return label + " " + what;
}

std::unique_ptr<httplib::Client> KeepAliveClient(const std::string& host, int port) {
    auto client = std::make_unique<httplib::Client>(host, port);
    client->set_tcp_nodelay(true);
    client->set_keep_alive(true);
    client->set_connection_timeout(10, 0);
    client->set_read_timeout(10, 0);
    client->set_write_timeout(10, 0);
    return client;
}

SignedIn SignIn(const std::string& host, int port, int count, const std::string& prefix) {
    SignedIn players;
    for (int c = 0; c < count; ++c) {
        players.http.push_back(KeepAliveClient(host, port));
        const std::string body =
            nlohmann::json{{"CustomId", prefix + std::to_string(c)}, {"CreateAccount", true}}.dump();
        auto r = players.http.back()->Post("/Client/LoginWithCustomID", body, "application/json");
        // An empty result means no HTTP response came at all; it must be tested before status is
        // read.
        if (!r || r->status != 200) throw std::runtime_error("sign-in of " + prefix + " players failed");
        const nlohmann::json data = nlohmann::json::parse(r->body)["data"];
        players.tickets.push_back(data["SessionTicket"]);
        players.ids.push_back(data["PlayFabId"]);
    }
    return players;
}

bool Post(httplib::Client& client, const std::string& operation, const std::string& ticket,
          const std::string& body, std::string* answer) {
    httplib::Headers headers;
    if (!ticket.empty()) headers.emplace("X-Authorization", ticket);
    auto r = client.Post(("/Client/" + operation).c_str(), headers, body, "application/json");
    if (!r || r->status != 200) return false;
    // On failure the caller's string is left as it was.
    if (answer) *answer = std::move(r->body);
    return true;
}

}  // namespace riffline::bench
