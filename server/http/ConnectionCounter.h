// Open connections per client address, so that one address cannot hold every socket of the process.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

namespace riffline::server::http {

class ConnectionCounter {
public:
    explicit ConnectionCounter(int limitPerAddress) : limit(limitPerAddress) {}

    // Counts one more connection of `key`; false (nothing counted) when it already holds the limit.
    bool TryAcquire(const std::string& key);
    void Release(const std::string& key);

private:
    const int limit;  // 0: unlimited
    std::mutex mutex;
    std::unordered_map<std::string, int> open;
};

}  // namespace riffline::server::http
