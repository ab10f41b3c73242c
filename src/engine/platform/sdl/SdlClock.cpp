#include "engine/platform/sdl/SdlClock.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <limits>

namespace engine {
namespace {

constexpr int64_t NS_PER_SECOND = 1000000000;
constexpr int64_t NS_PER_MS = 1000000;

struct Epoch {
    uint64_t start = SDL_GetPerformanceCounter();
    double secondsPerTick = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
};

const Epoch& TheEpoch() {
    static const Epoch epoch;
    return epoch;
}

double SecondsOf(int64_t counter) {
    const Epoch& e = TheEpoch();
    return static_cast<double>(counter - static_cast<int64_t>(e.start)) * e.secondsPerTick;
}

int64_t Counter() {
    return static_cast<int64_t>(SDL_GetPerformanceCounter());
}

// SDL 2's millisecond counter at `counter` (nanoseconds of the monotonic clock, which its performance
// counter reads when its frequency is 1 GHz) for a counter started at `start`. Seconds and nanoseconds
// are subtracted apart and the nanoseconds divided with truncation toward zero, so in the part of each
// second where that difference is negative the count runs one millisecond ahead of the elapsed time,
// and one count lasts two milliseconds where the difference crosses zero. Calibrating one offset in one
// part and converting a stamp taken in the other would misplace it by a millisecond.
int64_t SdlTicksAt(int64_t counter, int64_t start) {
    return (counter / NS_PER_SECOND - start / NS_PER_SECOND) * 1000 +
           (counter % NS_PER_SECOND - start % NS_PER_SECOND) / NS_PER_MS;
}

// The first counter value at which SDL's count reads `ticks` or more (the count never decreases).
int64_t FirstCounterAt(int64_t ticks, int64_t start) {
    int64_t low = start + (ticks - 3) * NS_PER_MS, high = start + (ticks + 3) * NS_PER_MS;
    while (low < high) {
        const int64_t middle = low + (high - low) / 2;
        if (SdlTicksAt(middle, start) >= ticks) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

// A tick-over of SDL's count seen with nothing between the two looks around it: the counter value
// halfway between them (within `maxGapNs` of the real instant) and the count it turned to.
struct TickOver {
    int64_t at = 0;
    int64_t before = 0, after = 0;
    int64_t ticks = 0;
};

bool FindTickOver(TickOver& found, int64_t maxGapNs) {
    const uint64_t first = SDL_GetTicks64();
    uint64_t ticks = first;
    int64_t before = Counter(), after = before;
    const int64_t giveUp = before + 3 * NS_PER_MS;
    while (ticks == first && after < giveUp) {
        before = after;
        ticks = SDL_GetTicks64();
        after = Counter();
    }
    // A look descheduled around the tick-over would place it late: such a one is not used.
    if (ticks == first || after - before > maxGapNs) return false;
    found = {before + (after - before) / 2, before, after, static_cast<int64_t>(ticks)};
    return true;
}

// Where SDL's count started, from a tick-over: the count there is the elapsed milliseconds or one more
// (see SdlTicksAt); the start that reproduces the count on both sides of the tick-over is the one.
// 0 when no such start is found or SDL's clocks are not the ones this models.
int64_t FindTicksStart() {
    if (SDL_GetPerformanceFrequency() != static_cast<Uint64>(NS_PER_SECOND)) return 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        TickOver tick;
        if (!FindTickOver(tick, 20000)) continue;
        int64_t start = 0;
        int matches = 0;
        for (int64_t ahead : {0, 1}) {
            const int64_t candidate = tick.at - (tick.ticks - ahead) * NS_PER_MS;
            if (SdlTicksAt(tick.after, candidate) == tick.ticks &&
                SdlTicksAt(tick.before, candidate) < tick.ticks) {
                start = candidate;
                ++matches;
            }
        }
        if (matches != 1) continue;
        // The model must predict SDL's count for a few later looks too, else it is not SDL's.
        bool agrees = true;
        for (int look = 0; look < 5 && agrees; ++look) {
            const int64_t before = Counter();
            const int64_t ticks = static_cast<int64_t>(SDL_GetTicks64());
            const int64_t after = Counter();
            agrees = SdlTicksAt(before, start) <= ticks && ticks <= SdlTicksAt(after, start);
        }
        if (agrees) return start;
    }
    return 0;
}

std::atomic<double> ticksOffset{0};
std::atomic<int64_t> ticksStart{0};  // counter value at which SDL's count started; 0: not modelled
std::atomic<bool> calibrated{false};

}  // namespace

double SdlClock::Now() {
    return SecondsOf(Counter());
}

void SdlClock::Calibrate() {
    ticksStart.store(FindTicksStart());
    // Without the model: the offset at a tick-over, where the count reads a whole millisecond. The
    // smallest of a few is kept, as a late look only ever makes it larger.
    double best = std::numeric_limits<double>::infinity();
    for (int kept = 0, attempt = 0; kept < 3 && attempt < 20; ++attempt) {
        TickOver tick;
        if (!FindTickOver(tick, 50000)) continue;
        best = std::min(best, SecondsOf(tick.after) - static_cast<double>(tick.ticks) / 1000.0);
        ++kept;
    }
    if (best == std::numeric_limits<double>::infinity())
        best = Now() - static_cast<double>(SDL_GetTicks64()) / 1000.0;
    ticksOffset.store(best);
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
    if (const int64_t start = ticksStart.load(); start != 0) {
        // The middle of the stretch during which SDL's count read the stamp.
        const int64_t ticks = static_cast<int64_t>(full);
        const int64_t from = FirstCounterAt(ticks, start), to = FirstCounterAt(ticks + 1, start);
        if (to > from) return std::min(SecondsOf(from + (to - from) / 2), Now());
    }
    const double t = offset + (static_cast<double>(full) + 0.5) / 1000.0;
    return std::min(t, Now());
}

}  // namespace engine
