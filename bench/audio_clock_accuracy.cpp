// How well the play clock follows the frames the sound server actually plays: a play of a silent track
// (150 s by default, RIFFLINE_BENCH_SECONDS) in the real "Game" scene on the desktop platform's audio
// output — meant for a PulseAudio null sink, which scripts/bench-timing starts.
//
// The truth: the frame the sink is playing at an instant, as the server reports it (the frames the
// sink has taken from the stream less those it still holds before its output; the server reads both at
// one moment and stamps it). A null sink plays at a steady rate of its own timer, so those reports lie
// on straight lines; one is fitted per 10 s window (once more without the reports left behind by a held-up
// reply), and every clock read of the play (one per frame) is compared with the line at its time — no
// constant is taken out, the clock has to name the frame being played. An underrun the server reports
// ends a line: the reports after it get their own (with the rate of the line before while they are too
// few to fit), and the reads between the last report before it and the first after are not measured
// (what was heard then is not known; they are counted). A window where ten or more reports stray over 2 ms
// from their line holds a disturbance the server did not report and is counted apart. The longest run's rate
// is checked against that of the frames written meanwhile: what the server took is what it played.
//
// With the SDL output (RIFFLINE_AUDIO_BACKEND=sdl) there are no reports: the line through the device's
// callbacks stands in, less its median (the measure used before the server's reports were followed).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "DesktopPlay.h"
#include "TimingStats.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/sdl/PulseAudioDevice.h"
#include "engine/platform/sdl/SdlClock.h"

namespace {

using riffline::bench::DesktopPlay;

constexpr double WINDOW_SECONDS = 10;
constexpr double STRAY_SECONDS = 0.002;
constexpr long STRAY_POINTS = 10;
// Reports come every 10 ms; one lost now and then leaves a gap of twenty.
constexpr double MAX_REPORT_GAP = 0.025;

// A point of the truth: at platform time `time` frame `frames` was played (or handed, for callbacks).
struct Point {
    double time;
    double frames;
    bool restart = false;  // the first report after an underrun
};

struct Line {
    double meanT = 0, meanY = 0, slope = 1;
    double At(double t) const { return meanY + slope * (t - meanT); }
};

Line Fit(const std::vector<Point>& points, int rate) {
    Line l;
    if (points.size() < 2) return l;
    for (const Point& p : points) {
        l.meanT += p.time;
        l.meanY += p.frames / rate;
    }
    l.meanT /= static_cast<double>(points.size());
    l.meanY /= static_cast<double>(points.size());
    double stt = 0, sty = 0;
    for (const Point& p : points) {
        stt += (p.time - l.meanT) * (p.time - l.meanT);
        sty += (p.time - l.meanT) * (p.frames / rate - l.meanY);
    }
    l.slope = sty / stt;
    return l;
}

// A line through `points`, fitted again without those more than `lateSeconds` behind the first fit.
Line FitWithoutLate(const std::vector<Point>& points, int rate, double lateSeconds) {
    Line line = Fit(points, rate);
    std::vector<Point> kept;
    for (const Point& p : points)
        if (p.frames / rate - line.At(p.time) > -lateSeconds) kept.push_back(p);
    return kept.size() >= 16 ? Fit(kept, rate) : line;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double one = 0;
    in >> one;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", one);
    return text;
}

}  // namespace

int main() {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 0);
    const double seconds =
        std::getenv("RIFFLINE_BENCH_SECONDS") ? std::atof(std::getenv("RIFFLINE_BENCH_SECONDS")) : 150;
    const std::string loadBefore = LoadAverage();
    std::vector<engine::AudioClock::Stamp> callbacks;
    std::vector<engine::AudioClock::Report> reports;
    std::vector<std::pair<double, double>> reads;  // (platform time, dspTime) every frame
    int rate = 48000;
    std::string device;
    int64_t underruns = 0;
    bool reported = false;
    {
        DesktopPlay play(R"({"identifier":"timing","notes":[]})",
                         engine::AudioClip::CreateSilent("audio_timing", seconds + 1), 144);
        if (!play.ok()) return 1;
        engine::AudioDevice& d = engine::AudioSystem::Get().device();
        rate = d.sampleRate();
        device = d.Name();
        reported = d.clock().mode() == engine::AudioClock::Mode::REPORTED;
        size_t callbacksCopied = 0, reportsCopied = 0;
        double startedAt = -1;
        while (startedAt < 0 || engine::SdlClock::Now() < startedAt + seconds) {
            play.Frame();
            auto* c = DesktopPlay::conductor();
            if (!c || !c->isStartedTrack) continue;
            const double now = engine::SdlClock::Now();
            // From the first frame heard: a null sink just loaded plays out its own idle buffer first.
            if (startedAt < 0 && engine::AudioSettings::dspTime() <= 0) continue;
            if (startedAt < 0) startedAt = now;
            reads.emplace_back(now, engine::AudioSettings::dspTime());
            callbacksCopied = d.clock().CopyCallbacks(callbacksCopied, callbacks);
            reportsCopied = d.clock().CopyReports(reportsCopied, reports);
        }
        if (auto* pulse = dynamic_cast<engine::PulseAudioDevice*>(&d)) underruns = pulse->underrunCount();
    }
    std::vector<Point> truth, handed;
    for (const auto& c : callbacks) handed.push_back({c.time, static_cast<double>(c.frames), false});
    if (reported) {
        for (const auto& r : reports) truth.push_back({r.time, r.frames, r.restart});
    } else {
        truth = handed;
    }
    // The server's replies can only be held up (a report behind its line); callbacks only come late.
    const double late = reported ? 0.0001 : 0.001;

    std::vector<double> clockErrors, clockErrorsAll, truthResiduals, callbackWander;
    int backwards = 0, windows = 0, disturbed = 0, unfitted = 0;
    for (size_t i = 1; i < reads.size(); ++i)
        if (reads[i].second < reads[i - 1].second) ++backwards;
    // The first second settles.
    const double first = reads.front().first + 1, last = reads.back().first;
    for (double w = first; w + WINDOW_SECONDS <= last + 1e-9; w += WINDOW_SECONDS) {
        ++windows;
        const double end = w + WINDOW_SECONDS;
        std::vector<Point> in;
        for (const Point& p : truth)
            if (p.time >= w && p.time < end) in.push_back(p);
        // An underrun ends a run of reports: after it the sink plays the stream's frames on another line.
        std::vector<std::vector<Point>> runs(1);
        for (const Point& p : in) {
            if (p.restart && !runs.back().empty()) runs.emplace_back();
            runs.back().push_back(p);
        }
        bool windowStrays = false;
        std::optional<Line> previous;
        std::vector<double> c, residuals, wander;
        for (size_t r = 0; r < runs.size(); ++r) {
            // Between a run's last report and the next run's first the stream stalled somewhere: what was
            // heard there is not known, and those reads are not measured.
            const double from = r == 0 ? w : runs[r].front().time;
            const double to = r + 1 < runs.size()
                                  ? std::min(runs[r + 1].front().time, runs[r].back().time + MAX_REPORT_GAP)
                                  : end;
            const double next = r + 1 < runs.size() ? runs[r + 1].front().time : end;
            unfitted += static_cast<int>(std::count_if(reads.begin(), reads.end(), [&](const auto& read) {
                return read.first >= to && read.first < next;
            }));
            const auto during = [&](double t) { return t >= from && t < to; };
            Line line;
            if (runs[r].size() >= 16) {
                line = FitWithoutLate(runs[r], rate, late);
            } else if (previous) {
                // Too few reports for a line of their own: the rate is the run's before, the offset theirs.
                line = *previous;
                std::vector<double> offsets;
                for (const Point& p : runs[r]) offsets.push_back(p.frames / rate - previous->At(p.time));
                line.meanY += Median(offsets);
            } else {
                unfitted += static_cast<int>(std::count_if(
                    reads.begin(), reads.end(), [&](const auto& read) { return during(read.first); }));
                continue;
            }
            previous = line;
            // A reply held up now and then lies far behind the line on its own; a run whose line moves
            // (an underrun the server did not report) strays for every report after it.
            const auto strayCount = std::count_if(runs[r].begin(), runs[r].end(), [&](const Point& p) {
                return std::abs(p.frames / rate - line.At(p.time)) > STRAY_SECONDS;
            });
            windowStrays |= strayCount >= STRAY_POINTS;
            for (const auto& [t, dsp] : reads)
                if (during(t)) c.push_back((dsp - line.At(t)) * 1e3);
            for (const Point& p : runs[r]) residuals.push_back((p.frames / rate - line.At(p.time)) * 1e3);
            for (const Point& p : handed)
                if (during(p.time)) wander.push_back((p.frames / rate - line.At(p.time)) * 1e3);
        }
        if (!reported) {
            // The callbacks' line runs a constant (the output latency) ahead of what is heard.
            const double median = Median(c);
            for (double& e : c) e -= median;
        }
        const double wanderMedian = Median(wander);
        for (double& e : wander) e -= wanderMedian;
        clockErrorsAll.insert(clockErrorsAll.end(), c.begin(), c.end());
        if (windowStrays) {
            ++disturbed;
            continue;
        }
        clockErrors.insert(clockErrors.end(), c.begin(), c.end());
        truthResiduals.insert(truthResiduals.end(), residuals.begin(), residuals.end());
        callbackWander.insert(callbackWander.end(), wander.begin(), wander.end());
    }
    // The rate of what the server played against that of what it took over the longest run of reports
    // without an underrun, both on the platform clock: the same, when the reports count what was consumed.
    double runFrom = first, runTo = first, longest = -1;
    for (size_t i = 0, start = 0; i <= truth.size(); ++i) {
        if (i < truth.size() && !truth[i].restart) continue;
        if (i > start && truth[i - 1].time - truth[start].time > longest) {
            longest = truth[i - 1].time - truth[start].time;
            runFrom = std::max(first, truth[start].time);
            runTo = std::min(last, truth[i - 1].time);
        }
        start = i;
    }
    const auto span = [&](const std::vector<Point>& points) {
        std::vector<Point> in;
        for (const Point& p : points)
            if (p.time >= runFrom && p.time <= runTo) in.push_back(p);
        return in;
    };
    const Line whole = FitWithoutLate(span(truth), rate, late);
    const double writtenRate = Fit(span(handed), rate).slope;
    if (const char* dump = std::getenv("RIFFLINE_BENCH_DUMP")) {
        // Every read, report and callback against the whole run's line, for a closer look.
        if (FILE* f = std::fopen(dump, "w")) {
            for (const auto& r : reads)
                std::fprintf(f, "read %.6f %.6f\n", r.first, (r.second - whole.At(r.first)) * 1e3);
            for (const Point& p : truth)
                std::fprintf(f, "truth %.6f %.6f\n", p.time, (p.frames / rate - whole.At(p.time)) * 1e3);
            for (const Point& p : handed)
                std::fprintf(f, "callback %.6f %.6f\n", p.time, (p.frames / rate - whole.At(p.time)) * 1e3);
            std::fclose(f);
        }
    }
    std::vector<double> signedErrors = clockErrors;
    std::printf(
        "{\"device\":\"%s\",\"truth\":\"%s\",\"seconds\":%.0f,\"reports\":%zu,\"callbacks\":%zu,\"reads\":%"
        "zu,"
        "\"backwards\":%d,\"windows\":%d,\"disturbed_windows\":%d,\"reads_in_underruns_unmeasured\":%d,"
        "\"rate_run_seconds\":%.0f,"
        "\"underruns\":%lld,\"clock_bias_ms\":%.4f,"
        "\"played_rate_ppm\":%.1f,\"written_rate_ppm\":%.1f,\"load_before\":%s,\"load_after\":%s}\n",
        device.c_str(), reported ? "server_reports" : "callbacks", seconds, reports.size(), callbacks.size(),
        reads.size(), backwards, windows, disturbed, unfitted, runTo - runFrom,
        static_cast<long long>(underruns), Median(signedErrors), (whole.slope - 1) * 1e6,
        (writtenRate - 1) * 1e6, loadBefore.c_str(), LoadAverage().c_str());
    riffline::bench::PrintSummary("clock_error", riffline::bench::Summarise(clockErrors));
    riffline::bench::PrintSummary("clock_error_all_windows", riffline::bench::Summarise(clockErrorsAll));
    if (reported)
        riffline::bench::PrintSummary("report_residual", riffline::bench::Summarise(truthResiduals));
    riffline::bench::PrintSummary("callback_wander", riffline::bench::Summarise(callbackWander));
    return 0;
}
