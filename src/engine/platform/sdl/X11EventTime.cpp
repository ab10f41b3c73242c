#include "engine/platform/sdl/X11EventTime.h"

#include <SDL_syswm.h>
#include <time.h>

#include <algorithm>

#include "engine/app/Log.h"
#include "engine/platform/sdl/SdlClock.h"

namespace engine {
namespace {

constexpr double REMEASURE_EVERY_SECONDS = 1.0;
// A press reaches the poll at most this long after it happened (a frame of a stalled game, with room).
constexpr double MAX_AGE_SECONDS = 1.0;
// And it cannot have happened after the poll saw it (the X stamp is whole milliseconds: one of slack).
constexpr double MAX_AHEAD_SECONDS = 0.002;
constexpr int IMPLAUSIBLE_BEFORE_GIVING_UP = 3;

double MonotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

bool X11EventTime::Enable(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    enabled_ = window && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11;
    if (enabled_) {
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        Remeasure(SdlClock::Now());
        Log::Info("Input timestamps: the X server's event time");
    } else {
        Log::Info("Input timestamps: SDL's event time when polled (no X11 window)");
    }
    return enabled_;
}

double X11EventTime::ServerTimeToMonotonic(uint32_t serverMs, double monotonicNow) {
    const auto nowMs = static_cast<uint64_t>(monotonicNow * 1000.0);
    // The stamp is at most a little in the past: the 32-bit difference back from now is its age.
    const uint64_t full = nowMs - static_cast<uint32_t>(static_cast<uint32_t>(nowMs) - serverMs);
    return (static_cast<double>(full) + 0.5) / 1000.0;
}

void X11EventTime::Remeasure(double platformNow) {
    // Read the two clocks back to back; the pair's spread is well under a microsecond.
    const double before = SdlClock::Now();
    const double mono = MonotonicSeconds();
    const double after = SdlClock::Now();
    monotonicToPlatform_ = (before + after) / 2 - mono;
    lastMeasured_ = platformNow;
}

X11EventTime::Kind X11EventTime::KindOf(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
            return Kind::KEY_DOWN;
        case SDL_KEYUP:
            return Kind::KEY_UP;
        case SDL_MOUSEBUTTONDOWN:
            return Kind::BUTTON_DOWN;
        case SDL_MOUSEBUTTONUP:
            return Kind::BUTTON_UP;
        default:
            return Kind::NONE;
    }
}

void X11EventTime::OnSysWmEvent(const SDL_Event& e) {
    if (!enabled_ || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    switch (x.type) {
        case KeyPress:
            pendingKind_ = Kind::KEY_DOWN;
            pendingServerMs_ = static_cast<uint32_t>(x.xkey.time);
            return;
        case KeyRelease:
            pendingKind_ = Kind::KEY_UP;
            pendingServerMs_ = static_cast<uint32_t>(x.xkey.time);
            return;
        case ButtonPress:
            pendingKind_ = Kind::BUTTON_DOWN;
            pendingServerMs_ = static_cast<uint32_t>(x.xbutton.time);
            return;
        case ButtonRelease:
            pendingKind_ = Kind::BUTTON_UP;
            pendingServerMs_ = static_cast<uint32_t>(x.xbutton.time);
            return;
        default:
            return;
    }
}

std::optional<double> X11EventTime::TimeFor(const SDL_Event& e, double pollTime) {
    const Kind kind = KindOf(e);
    if (!enabled_ || kind == Kind::NONE) return std::nullopt;
    const bool matches = pendingKind_ == kind;
    pendingKind_ = Kind::NONE;  // one X event stamps one SDL event
    if (!matches) return std::nullopt;
    const double now = SdlClock::Now();
    if (lastMeasured_ < 0 || now - lastMeasured_ >= REMEASURE_EVERY_SECONDS) Remeasure(now);
    const double t = ServerTimeToMonotonic(pendingServerMs_, MonotonicSeconds()) + monotonicToPlatform_;
    if (t > now + MAX_AHEAD_SECONDS || t < pollTime - MAX_AGE_SECONDS) {
        if (++implausibleInARow_ >= IMPLAUSIBLE_BEFORE_GIVING_UP) {
            enabled_ = false;
            SDL_EventState(SDL_SYSWMEVENT, SDL_IGNORE);
            Log::Warning(
                "The X server's event times do not follow this machine's clock (a remote display?); input "
                "timestamps: SDL's event time when polled");
        }
        return std::nullopt;
    }
    implausibleInARow_ = 0;
    return std::min(t, now);
}

}  // namespace engine
