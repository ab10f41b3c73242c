// The desktop platform's clock: seconds on SDL's high-resolution monotonic counter since first use,
// readable from any thread (the audio callback stamps its buffers with it). SDL event timestamps
// (whole milliseconds on the SDL_GetTicks base) convert onto it through an offset measured once.
#pragma once

#include <cstdint>

namespace engine {

class SdlClock {
public:
    // Seconds since the clock's epoch; never decreasing. Thread-safe.
    static double Now();
    // Finds where SDL's millisecond counter started on this clock, and the offset of SDL_GetTicks to Now
    // as a fallback (call once SDL is initialised; takes a few milliseconds).
    static void Calibrate();
    // The Now() time of an SDL event stamped `timestampMs`: the middle of the time SDL's counter read
    // that stamp (one millisecond, two once a second: SDL rounds its count unevenly), never later than
    // the present. Handles the 32-bit millisecond counter wrapping.
    static double FromEventTimestamp(uint32_t timestampMs);
    // Seconds to add to SDL_GetTicks64() / 1000 to get Now().
    static double ticksOffsetSeconds();
};

}  // namespace engine
