#include "gameplay/replay/ReplayWatch.h"

#include <utility>

namespace Vellum::Music {

namespace {
std::shared_ptr<const Replay>& Pending() {
    static std::shared_ptr<const Replay> pending;
    return pending;
}
}  // namespace

void ReplayWatch::Request(std::shared_ptr<const Replay> replay) {
    Pending() = std::move(replay);
}

std::shared_ptr<const Replay> ReplayWatch::Take() {
    return std::exchange(Pending(), nullptr);
}

bool ReplayWatch::IsRequested() {
    return Pending() != nullptr;
}

}  // namespace Vellum::Music
