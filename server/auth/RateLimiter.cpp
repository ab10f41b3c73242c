#include "server/auth/RateLimiter.h"

#include <cmath>

namespace riffline::server {

int RateLimiter::Take(const std::string& key, std::int64_t nowMs) {
    if (perMinute <= 0) return 0;
    const double capacity = perMinute;
    const double perMs = perMinute / 60000.0;
    std::lock_guard lock(mutex);
    if (buckets.size() > 200000) {
        // Forget buckets that have refilled completely: they behave exactly like new ones.
        for (auto it = buckets.begin(); it != buckets.end();) {
            if (it->second.tokens + (nowMs - it->second.lastMs) * perMs >= capacity) it = buckets.erase(it);
            else ++it;
        }
    }
    auto [it, inserted] = buckets.try_emplace(key, Bucket{capacity, nowMs});
    Bucket& bucket = it->second;
    if (!inserted) {
        bucket.tokens = std::min(capacity, bucket.tokens + std::max<std::int64_t>(0, nowMs - bucket.lastMs) * perMs);
        bucket.lastMs = nowMs;
    }
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return 0;
    }
    const double waitMs = (1.0 - bucket.tokens) / perMs;
    return std::max(1, static_cast<int>(std::ceil(waitMs / 1000.0)));
}

}  // namespace riffline::server
