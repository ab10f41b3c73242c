#include "engine/render/BurstEffect.h"

#include <algorithm>

#include "engine/time/Time.h"

namespace engine {

void BurstEffect::PlayEffect(int preset, Vector2 point) {
    if (preset < 1 || preset > static_cast<int>(presets.size())) return;
    if (bursts_.capacity() == 0) bursts_.reserve(32);
    bursts_.push_back({preset, point, Time::timeAsDouble()});
    ++played_;
}

void BurstEffect::Update() {
    const double now = Time::timeAsDouble();
    std::erase_if(bursts_, [&](const Burst& b) {
        return now - b.startTime > presets[static_cast<size_t>(b.preset - 1)].lifetimeSeconds;
    });
}

}  // namespace engine
