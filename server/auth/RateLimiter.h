// A token-bucket rate limit per key (a player id or a client address), kept in memory.
// A bucket holds up to one minute's allowance and refills continuously.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace riffline::server {

class RateLimiter {
public:
    explicit RateLimiter(int requestsPerMinute) : perMinute(requestsPerMinute) {}

    // Takes one request from `key`'s allowance at `nowMs`. Returns 0 when allowed, otherwise the whole
    // number of seconds (at least 1) after which the next request will be allowed.
    int Take(const std::string& key, std::int64_t nowMs);

private:
    struct Bucket {
        double tokens;
        std::int64_t lastMs;
    };
    const int perMinute;
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
};

}  // namespace riffline::server
