#include "engine/platform/sdl/SdlClock.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>

namespace engine {
namespace {

struct Epoch {
    uint64_t start = SDL_GetPerformanceCounter();
    double secondsPerTick = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
};

const Epoch& TheEpoch() {
    static const Epoch epoch;
    return epoch;
}

std::atomic<double> ticksOffset{0};
std::atomic<bool> calibrated{false};

}  // namespace

double SdlClock::Now() {
    const Epoch& e = TheEpoch();
    return static_cast<double>(SDL_GetPerformanceCounter() - e.start) * e.secondsPerTick;
}

void SdlClock::Calibrate() {
    // Wait for the millisecond counter to tick over: at that instant it reads a whole millisecond exactly.
    const uint64_t first = SDL_GetTicks64();
    uint64_t ticks = first;
    double now = Now();
    const double giveUp = now + 0.005;
    while (ticks == first && now < giveUp) {
        ticks = SDL_GetTicks64();
        now = Now();
    }
    ticksOffset.store(now - static_cast<double>(ticks) / 1000.0);
    calibrated.store(true);
}

double SdlClock::ticksOffsetSeconds() {
    if (!calibrated.load()) Calibrate();
    return ticksOffset.load();
}

double SdlClock::FromEventTimestamp(uint32_t timestampMs) {
    const double offset = ticksOffsetSeconds();
    // Widen the 32-bit stamp with the present 64-bit count (events are never 49 days old).
    const uint64_t now64 = SDL_GetTicks64();
    const uint64_t full = now64 - static_cast<uint32_t>(static_cast<uint32_t>(now64) - timestampMs);
    const double t = offset + (static_cast<double>(full) + 0.5) / 1000.0;
    return std::min(t, Now());
}

}  // namespace engine
