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

struct Line {
    double meanT = 0, meanY = 0, slope = 1;
    double At(double t) const { return meanY + slope * (t - meanT); }
};

Line Fit(const std::vector<Stamp>& stamps, int rate) {
    Line l;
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
    // The first second settles the device and the fit; it is left out.
    const double from = reads.front().first + 1;
    const Line line = Fit(stamps, rate);
    std::vector<double> clockErrors, stampErrors, exactErrors;
    int backwards = 0;
    for (size_t i = 0; i < reads.size(); ++i) {
        if (i > 0 && reads[i].second < reads[i - 1].second) ++backwards;
        if (reads[i].first < from) continue;
        clockErrors.push_back(reads[i].second - line.At(reads[i].first));
        // What the exact method reads: the newest callback's frames plus the time since, up to a buffer.
        auto it = std::upper_bound(stamps.begin(), stamps.end(), reads[i].first,
                                   [](double t, const Stamp& s) { return t < s.time; });
        if (it == stamps.begin()) continue;
        const Stamp& s = *(it - 1);
        const double exact = static_cast<double>(s.frames) / rate +
                             std::min(reads[i].first - s.time, static_cast<double>(buffer) / rate);
        exactErrors.push_back(exact - line.At(reads[i].first));
    }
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
    for (const Stamp& s : stamps)
        if (s.time >= from) stampErrors.push_back(static_cast<double>(s.frames) / rate - line.At(s.time));
    std::printf(
        "{\"device\":\"%s\",\"seconds\":%.0f,\"callbacks\":%zu,\"reads\":%zu,\"smoothing\":%s,"
        "\"rate_vs_platform_clock_ppm\":%.1f,\"backwards\":%d}\n",
        device.c_str(), seconds, stamps.size(), reads.size(), smoothing ? "true" : "false",
        (line.slope - 1) * 1e6, backwards);
    riffline::bench::PrintSummary("clock_error", riffline::bench::Summarise(Centred(clockErrors)));
    riffline::bench::PrintSummary("callback_wander", riffline::bench::Summarise(Centred(stampErrors)));
    riffline::bench::PrintSummary("clock_error_following_each_callback",
                                  riffline::bench::Summarise(Centred(exactErrors)));
    return 0;
}
