// Press times from the X server. SDL stamps its events when they are polled (once per frame), so a
// press would wait up to a frame for its time. The X server stamps every key and button event itself, in
// milliseconds of the machine's monotonic clock; SDL hands those events over as SDL_SYSWMEVENT right
// before the SDL event made from each. This keeps the last one's stamp and gives it, mapped onto the
// platform clock, to the SDL event that follows. The offset between the monotonic clock and the platform
// clock is re-measured every second. A stamp that cannot be the press's time (a remote display whose
// clock is not this machine's) falls back to SDL's time; after a few in a row the source is given up.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

namespace engine {

class X11EventTime {
public:
    // Turns SDL_SYSWMEVENT on when `window` is an X11 window. Logs which source press times come from.
    bool Enable(SDL_Window* window);
    bool enabled() const { return enabled_; }

    // Call for every SDL_SYSWMEVENT; keeps the stamp of a key or button event.
    void OnSysWmEvent(const SDL_Event& e);
    // The platform time of the SDL key or button event `e`, from the X event before it, when there is one
    // for the same kind of event; `pollTime` is SDL's own stamp, the fallback and the plausibility bound.
    std::optional<double> TimeFor(const SDL_Event& e, double pollTime);

    // Seconds on the monotonic clock of an X server stamp `serverMs`, widened to 64 bits with the
    // present monotonic time `monotonicNow` (X time wraps every 49.7 days): the middle of its millisecond.
    static double ServerTimeToMonotonic(uint32_t serverMs, double monotonicNow);

private:
    enum class Kind { NONE, KEY_DOWN, KEY_UP, BUTTON_DOWN, BUTTON_UP };
    static Kind KindOf(const SDL_Event& e);
    void Remeasure(double platformNow);

    bool enabled_ = false;
    Kind pendingKind_ = Kind::NONE;
    uint32_t pendingServerMs_ = 0;
    double monotonicToPlatform_ = 0;  // platform time − monotonic time
    double lastMeasured_ = -1;
    int implausibleInARow_ = 0;
};

}  // namespace engine
