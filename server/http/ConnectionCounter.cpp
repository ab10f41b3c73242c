#include "server/http/ConnectionCounter.h"

namespace riffline::server::http {

bool ConnectionCounter::TryAcquire(const std::string& key) {
    std::lock_guard lock(mutex);
    int& count = open[key];
    if (limit > 0 && count >= limit) {
        if (count == 0) open.erase(key);
        return false;
    }
    ++count;
    return true;
}

void ConnectionCounter::Release(const std::string& key) {
    std::lock_guard lock(mutex);
    auto it = open.find(key);
    if (it != open.end() && --it->second <= 0) open.erase(it);
}

}  // namespace riffline::server::http
