// How well the play clock follows the sound device: a play of a silent track (150 s by default,
// RIFFLINE_BENCH_SECONDS) in the real "Game" scene on SDL's audio driver of the environment — meant for a
// PulseAudio null sink (scripts/bench-timing starts one), whose consumption runs at its exact rate. The
// frames consumed are a straight line in time; the line is fitted through every callback of the run, and
// the clock as the play read it every frame is compared with it (a constant distance, the output latency,
// is taken out). Prints the clock's error (p50/p99/max, ms), how often it went backwards, the callbacks'
// own wander around the line, and what following each callback's stamp alone would have given.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DesktopPlay.h"
#include "TimingStats.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/sdl/SdlClock.h"

namespace {

using riffline::bench::DesktopPlay;
using Stamp = engine::AudioClock::Stamp;

constexpr double WINDOW_SECONDS = 10;

struct Line {
    double meanT = 0, meanY = 0, slope = 1;
    double At(double t) const { return meanY + slope * (t - meanT); }
};

Line Fit(const std::vector<Stamp>& stamps, int rate) {
    Line l;
    if (stamps.size() < 2) return l;
    for (const Stamp& s : stamps) {
        l.meanT += s.time;
        l.meanY += static_cast<double>(s.frames) / rate;
    }
    l.meanT /= static_cast<double>(stamps.size());
    l.meanY /= static_cast<double>(stamps.size());
    double stt = 0, sty = 0;
    for (const Stamp& s : stamps) {
        stt += (s.time - l.meanT) * (s.time - l.meanT);
        sty += (s.time - l.meanT) * (static_cast<double>(s.frames) / rate - l.meanY);
    }
    l.slope = sty / stt;
    return l;
}

// Errors against the line, less their median (the constant output latency).
std::vector<double> Centred(std::vector<double> errors) {
    std::vector<double> sorted = errors;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    const double median = sorted[sorted.size() / 2];
    for (double& e : errors) e = (e - median) * 1000.0;
    return errors;
}

}  // namespace

int main() {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 0);
    const double seconds =
        std::getenv("RIFFLINE_BENCH_SECONDS") ? std::atof(std::getenv("RIFFLINE_BENCH_SECONDS")) : 150;
    std::vector<Stamp> stamps;
    std::vector<std::pair<double, double>> reads;  // (platform time, dspTime) every frame
    int rate = 48000, buffer = 512;
    std::string device;
    bool smoothing = false;
    {
        DesktopPlay play(R"({"identifier":"timing","notes":[]})",
                         engine::AudioClip::CreateSilent("audio_timing", seconds + 1), 144);
        if (!play.ok()) return 1;
        engine::AudioDevice& d = engine::AudioSystem::Get().device();
        rate = d.sampleRate();
        buffer = d.bufferFrames();
        device = d.Name();
        smoothing = d.clock().smoothing();
        size_t copied = 0;
        double startedAt = -1;
        while (startedAt < 0 || engine::SdlClock::Now() < startedAt + seconds) {
            play.Frame();
            auto* c = DesktopPlay::conductor();
            if (!c || !c->isStartedTrack) continue;
            const double now = engine::SdlClock::Now();
            if (startedAt < 0) startedAt = now;
            reads.emplace_back(now, engine::AudioSettings::dspTime());
            copied = d.clock().CopyCallbacks(copied, stamps);
        }
    }
    // The consumed frames are a straight line while the device runs steadily; an underrun (the server
    // plays silence of its own) moves the line. So the line is fitted per window of WINDOW_SECONDS, once
    // more without the callbacks over 1 ms late of the first fit, and a window whose callbacks stray more
    // than 20 ms from its line (a disturbance) is counted and left out. The first second settles.
    std::vector<double> clockErrors, stampErrors, exactErrors;
    int backwards = 0, windows = 0, disturbed = 0;
    for (size_t i = 1; i < reads.size(); ++i)
        if (reads[i].second < reads[i - 1].second) ++backwards;
    const double first = reads.front().first + 1, last = reads.back().first;
    for (double w = first; w + WINDOW_SECONDS <= last + 1e-9; w += WINDOW_SECONDS) {
        ++windows;
        std::vector<Stamp> in;
        for (const Stamp& s : stamps)
            if (s.time >= w && s.time < w + WINDOW_SECONDS) in.push_back(s);
        if (in.size() < 16) continue;
        Line line = Fit(in, rate);
        std::vector<Stamp> early;
        for (const Stamp& s : in)
            if (static_cast<double>(s.frames) / rate - line.At(s.time) > -0.001) early.push_back(s);
        if (early.size() >= 16) line = Fit(early, rate);
        bool strays = false;
        for (const Stamp& s : in)
            strays |= std::abs(static_cast<double>(s.frames) / rate - line.At(s.time)) > 0.02;
        if (strays) {
            ++disturbed;
            continue;
        }
        std::vector<double> c, e, x;
        for (const auto& [t, dsp] : reads) {
            if (t < w || t >= w + WINDOW_SECONDS) continue;
            c.push_back(dsp - line.At(t));
            // What following each callback alone reads: its frames plus the time since, up to a buffer.
            auto it = std::upper_bound(stamps.begin(), stamps.end(), t,
                                       [](double v, const Stamp& s) { return v < s.time; });
            if (it == stamps.begin()) continue;
            const Stamp& s = *(it - 1);
            x.push_back(static_cast<double>(s.frames) / rate +
                        std::min(t - s.time, static_cast<double>(buffer) / rate) - line.At(t));
        }
        for (const Stamp& s : in) e.push_back(static_cast<double>(s.frames) / rate - line.At(s.time));
        for (double v : Centred(c)) clockErrors.push_back(v);
        for (double v : Centred(e)) stampErrors.push_back(v);
        for (double v : Centred(x)) exactErrors.push_back(v);
    }
    const Line line = Fit(stamps, rate);
    if (const char* dump = std::getenv("RIFFLINE_BENCH_DUMP")) {
        // Every read and every callback against the line, for a closer look.
        if (FILE* f = std::fopen(dump, "w")) {
            for (const auto& r : reads)
                std::fprintf(f, "read %.6f %.6f\n", r.first, (r.second - line.At(r.first)) * 1e3);
            for (const Stamp& s : stamps)
                std::fprintf(f, "callback %.6f %.6f\n", s.time,
                             (static_cast<double>(s.frames) / rate - line.At(s.time)) * 1e3);
            std::fclose(f);
        }
    }
    std::printf(
        "{\"device\":\"%s\",\"seconds\":%.0f,\"callbacks\":%zu,\"reads\":%zu,\"smoothing\":%s,"
        "\"backwards\":%d,\"windows\":%d,\"disturbed_windows\":%d}\n",
        device.c_str(), seconds, stamps.size(), reads.size(), smoothing ? "true" : "false", backwards,
        windows, disturbed);
    riffline::bench::PrintSummary("clock_error", riffline::bench::Summarise(clockErrors));
    riffline::bench::PrintSummary("callback_wander", riffline::bench::Summarise(stampErrors));
    riffline::bench::PrintSummary("clock_error_following_each_callback",
                                  riffline::bench::Summarise(exactErrors));
    return 0;
}
