#include "gameplay/replay/LastPlay.h"

namespace Vellum::Music {

namespace {
struct Held {
    std::shared_ptr<const Replay> replay;
    std::vector<HitTiming> hits;
};
Held& TheHeld() {
    static Held held;
    return held;
}
}  // namespace

void LastPlay::Set(std::shared_ptr<const Replay> replay, std::vector<HitTiming> hits) {
    TheHeld().replay = std::move(replay);
    TheHeld().hits = std::move(hits);
}

void LastPlay::Clear() {
    TheHeld() = Held{};
}

std::shared_ptr<const Replay> LastPlay::TheReplay() {
    return TheHeld().replay;
}

const std::vector<HitTiming>& LastPlay::Hits() {
    return TheHeld().hits;
}

}  // namespace Vellum::Music
