// Real key presses into the real "Game" scene on the desktop path, measured end to end: a second X
// connection injects lane keys through XTest at known platform times while the game runs at 30, 60 and
// 144 frames per second; each hit's judged press time is compared with the track time at the instant the
// key was injected. Prints one JSON line per frame rate (p50, p99, max of the judged error in ms).
// Needs an X display (run it under xvfb-run; scripts/bench-timing does). Frame rates to run:
// RIFFLINE_BENCH_FPS (comma-separated, default 30,60,144); presses per rate: RIFFLINE_BENCH_PRESSES;
// RIFFLINE_BENCH_POLL_TIMES=1 judges with SDL's poll-time stamps instead (what the X times replace);
// RIFFLINE_BENCH_TRACE=1 prints every press. The error is the judged press time's distance from the
// span in which the X server took the key in (from just before XTestFakeKeyEvent to the XSync reply).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DesktopPlay.h"
#include "TimingStats.h"
#include "engine/audio/AudioSettings.h"
#include "engine/platform/sdl/SdlClock.h"

// Last: Xlib defines macros (Bool, Status…) that clash with the game's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using riffline::bench::DesktopPlay;

constexpr double FIRST_NOTE_SECONDS = 2.0;
constexpr double KEY_DOWN_SECONDS = 0.04;
const KeySym LANE_KEYS[] = {XK_d, XK_f, XK_space, XK_j, XK_k};

struct Press {
    int lane;
    double noteSeconds;
};

// Notes whose spacing never lines up with a frame: 0.2 s apart plus a spread of 0–37 ms.
std::vector<Press> MakePresses(int count) {
    std::vector<Press> presses;
    double t = FIRST_NOTE_SECONDS;
    for (int i = 0; i < count; ++i) {
        presses.push_back({i % 5, t});
        t += 0.2 + 0.001 * ((i * 37) % 38);
    }
    return presses;
}

std::string ChartText(const std::vector<Press>& presses) {
    std::ostringstream s;
    s << "{\"identifier\":\"timing\",\"notes\":[";
    for (size_t i = 0; i < presses.size(); ++i)
        s << (i ? "," : "") << "{\"offsetSeconds\":" << presses[i].noteSeconds
          << ",\"lane\":" << presses[i].lane << ",\"noteType\":\"short\"}";
    s << "]}";
    return s.str();
}

void SleepUntil(double platformTime) {
    for (;;) {
        const double left = platformTime - engine::SdlClock::Now();
        if (left <= 0) return;
        if (left > 0.002)
            std::this_thread::sleep_for(std::chrono::duration<double>(left - 0.001));
        else
            std::this_thread::yield();
    }
}

// Presses and releases each note's lane key at the platform time the published track zero gives it.
class Injector {
public:
    Injector(const std::vector<Press>& presses) : presses_(presses) {}
    ~Injector() { Join(); }

    bool Start() {
        display_ = XOpenDisplay(nullptr);
        if (!display_) return false;
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) return false;
        thread_ = std::thread([this] { Run(); });
        return true;
    }
    void Join() {
        if (thread_.joinable()) thread_.join();
        if (display_) XCloseDisplay(display_);
        display_ = nullptr;
    }
    void PointAt(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, 0);
        XFlush(display_);
    }
    // Platform time at which the track time is 0, published by the game's thread every frame.
    std::atomic<double> trackZero{-1};
    std::atomic<bool> done{false};
    // Platform times between which each press reached the X server, in order.
    struct Span {
        double before, after;
    };
    std::vector<Span> TakeInjected() {
        std::lock_guard lock(mutex_);
        std::vector<Span> out;
        out.swap(injected_);
        return out;
    }

private:
    void Send(int lane, bool down) {
        const KeyCode code = XKeysymToKeycode(display_, LANE_KEYS[lane]);
        const double before = engine::SdlClock::Now();
        XTestFakeKeyEvent(display_, code, down ? True : False, 0);
        // A round trip: when it returns, the server has taken the key in (and stamped it).
        XSync(display_, False);
        const double after = engine::SdlClock::Now();
        if (down) {
            std::lock_guard lock(mutex_);
            injected_.push_back({before, after});
        }
    }
    void Run() {
        while (trackZero.load() < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (const Press& p : presses_) {
            SleepUntil(trackZero.load() + p.noteSeconds);
            Send(p.lane, true);
            SleepUntil(trackZero.load() + p.noteSeconds + KEY_DOWN_SECONDS);
            Send(p.lane, false);
        }
        done = true;
    }

    std::vector<Press> presses_;
    Display* display_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Span> injected_;
};

std::vector<int> FrameRates() {
    const char* env = std::getenv("RIFFLINE_BENCH_FPS");
    std::vector<int> rates;
    std::stringstream s(env ? env : "30,60,144");
    for (std::string item; std::getline(s, item, ',');)
        if (int fps = std::atoi(item.c_str()); fps > 0) rates.push_back(fps);
    return rates;
}

bool RunAt(int fps, int count) {
    const std::vector<Press> presses = MakePresses(count);
    const double audioSeconds = presses.back().noteSeconds + 3;
    // RIFFLINE_BENCH_POLL_TIMES=1 measures SDL's own event times instead, for comparison.
    DesktopPlay play(ChartText(presses), engine::AudioClip::CreateSilent("audio_timing", audioSeconds), fps,
                     {}, std::getenv("RIFFLINE_BENCH_POLL_TIMES") == nullptr);
    if (!play.ok()) {
        std::fprintf(stderr, "no window (run under xvfb-run)\n");
        return false;
    }
    Injector injector(presses);
    if (!injector.Start()) {
        std::fprintf(stderr, "no X display with the XTest extension\n");
        return false;
    }
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(play.platform().window(), &x, &y);
    SDL_GetWindowSize(play.platform().window(), &w, &h);
    injector.PointAt(x + w / 2, y + h / 2);  // the keyboard follows the pointer without a window manager
    SDL_RaiseWindow(play.platform().window());
    SDL_SetWindowInputFocus(play.platform().window());

    // Track times at the start and the end of each press's way into the X server.
    std::vector<Injector::Span> expected;
    double measuredFps = 0;
    int64_t frames = 0;
    const double startedAt = engine::SdlClock::Now();
    while (!injector.done.load() || engine::SdlClock::Now() < startedAt + 1) {
        play.Frame();
        ++frames;
        auto* c = DesktopPlay::conductor();
        if (!c || !c->isStartedTrack) continue;
        const double now = engine::SdlClock::Now();
        injector.trackZero = c->DspTimeOfTrackSeconds(0) + now - engine::AudioSettings::dspTime();
        for (const Injector::Span& t : injector.TakeInjected())
            expected.push_back({c->TrackTimeAt(t.before), c->TrackTimeAt(t.after)});
        if (injector.done.load() && measuredFps == 0)
            measuredFps = static_cast<double>(frames) / (now - startedAt);
    }
    for (int i = 0; i < 10; ++i) play.Frame();  // the last releases
    auto* c = DesktopPlay::conductor();
    const auto& hits = c->HitTimings();
    // The error is the judged time's distance from the span in which the server took the press in.
    std::vector<double> errors, spans;
    const bool trace = std::getenv("RIFFLINE_BENCH_TRACE") != nullptr;
    for (size_t i = 0; i < hits.size() && i < expected.size(); ++i) {
        const double judged = hits[i].noteSeconds + hits[i].offsetSeconds;
        const double inside = std::clamp(judged, expected[i].before, expected[i].after);
        errors.push_back((judged - inside) * 1000.0);
        spans.push_back((expected[i].after - expected[i].before) * 1000.0);
        if (trace)
            std::fprintf(
                stderr, "press %zu lane %d note %.3f judged %+.3f ms, span %.3f ms, error %+.3f ms\n", i,
                hits[i].lane, hits[i].noteSeconds, hits[i].offsetSeconds * 1000, spans.back(), errors.back());
    }
    std::printf("{\"fps\":%d,\"measured_fps\":%.1f,\"presses\":%zu,\"hits\":%zu,\"x_server_times\":%s}\n",
                fps, measuredFps, expected.size(), hits.size(),
                play.platform().pressTimesFromXServer() ? "true" : "false");
    riffline::bench::PrintSummary("judged_error_at_" + std::to_string(fps) + "fps",
                                  riffline::bench::Summarise(errors));
    riffline::bench::PrintSummary("injection_round_trip_at_" + std::to_string(fps) + "fps",
                                  riffline::bench::Summarise(spans));
    injector.Join();
    return true;
}

}  // namespace

int main() {
    const char* presses = std::getenv("RIFFLINE_BENCH_PRESSES");
    const int count = presses ? std::max(10, std::atoi(presses)) : 150;
    for (int fps : FrameRates())
        if (!RunAt(fps, count)) return 1;
    return 0;
}
