#include "engine/app/NetworkReachability.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <atomic>

namespace engine {

namespace {
std::atomic<int> overrideState{-1};  // -1: ask the system, 0: unreachable, 1: reachable
}

bool NetworkReachability::IsReachable() {
    if (const int fixed = overrideState.load(); fixed >= 0) return fixed == 1;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return true;  // cannot tell: let the connection attempt decide
    bool reachable = false;
    for (const ifaddrs* a = list; a && !reachable; a = a->ifa_next) {
        const bool up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
        reachable = up && !(a->ifa_flags & IFF_LOOPBACK) && a->ifa_addr;
    }
    freeifaddrs(list);
    return reachable;
}

void NetworkReachability::SetOverride(std::optional<bool> reachable) {
    overrideState.store(reachable ? (*reachable ? 1 : 0) : -1);
}

}  // namespace engine
