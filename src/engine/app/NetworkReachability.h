// Whether this device can reach a network at all: an interface other than loopback is up with an
// address. It says nothing about a particular server (a service on loopback needs no network); the
// answer can be fixed for tests and for the headless runs.
//   if (!engine::NetworkReachability::IsReachable()) { /* say so, and offer to play offline */ }
#pragma once

#include <optional>

namespace engine {

class NetworkReachability {
public:
    static bool IsReachable();
    // Fixes the answer (nullopt: ask the system again).
    static void SetOverride(std::optional<bool> reachable);
};

}  // namespace engine
