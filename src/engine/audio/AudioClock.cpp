#include "engine/audio/AudioClock.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// The fitted clock closes its distance to the line over this much time.
constexpr double SLEW_SECONDS = 0.5;
// A fitted rate further than this from the platform clock's is noise (a burst), not a device's drift.
constexpr double MAX_RATE_DEVIATION = 0.05;
// A callback this much later than the line is a scheduling hiccup, not a sign of where the device is.
constexpr double LATE_CALLBACK_SECONDS = 0.001;
// A server's report lies within microseconds of the line unless its reply was held up between reading
// the position and stamping the time, which leaves it behind the line; beyond this it is left out.
constexpr double LATE_REPORT_SECONDS = 0.0001;
}  // namespace

void AudioClock::Configure(int sampleRate, int bufferFrames) {
    std::lock_guard lock(mutex_);
    sampleRate_ = sampleRate;
    bufferFrames_ = bufferFrames;
}

void AudioClock::Reset(int64_t framesHanded) {
    std::lock_guard lock(mutex_);
    callbackCount_ = 0;
    pointCount_ = 0;
    fitCount_ = 0;
    handed_ = framesHanded;
    startSeconds_ = static_cast<double>(framesHanded) / sampleRate_;
    lastRead_ = startSeconds_;
}

void AudioClock::SetMode(Mode mode) {
    std::lock_guard lock(mutex_);
    mode_ = mode;
    fitCount_ = 0;
}

AudioClock::Mode AudioClock::mode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

double AudioClock::LateBeyondSeconds() const {
    return mode_ == Mode::REPORTED ? LATE_REPORT_SECONDS : LATE_CALLBACK_SECONDS;
}

AudioClock::Segment AudioClock::FittedSegment(const Point& p, double cap) const {
    // Where the clock stands now, so the new segment continues it without a jump.
    const double current = ValueAt(segments_[(pointCount_ - 1) % HISTORY], p.time);
    // Least squares over the recent points: heard position (seconds) against platform time. A point can
    // only lie late (behind the line), never early, so a second pass leaves out those far behind the first.
    const size_t n = std::min(fitCount_, FIT_POINTS);
    double slope = 1.0, meanT = 0, meanY = 0;
    double cutoff = -1e9;  // residuals below this are left out
    for (int pass = 0; pass < 2; ++pass) {
        const double lineT = meanT, lineY = meanY, lineSlope = slope;
        const auto kept = [&](const Point& q) {
            return q.seconds - (lineY + lineSlope * (q.time - lineT)) >= cutoff;
        };
        double sumT = 0, sumY = 0;
        size_t used = 0;
        for (size_t i = 0; i < n; ++i) {
            const Point& q = points_[(pointCount_ - i) % HISTORY];
            if (pass > 0 && !kept(q)) continue;
            sumT += q.time;
            sumY += q.seconds;
            ++used;
        }
        if (used < MIN_FIT_POINTS) break;
        const double mT = sumT / static_cast<double>(used), mY = sumY / static_cast<double>(used);
        double stt = 0, sty = 0;
        for (size_t i = 0; i < n; ++i) {
            const Point& q = points_[(pointCount_ - i) % HISTORY];
            if (pass > 0 && !kept(q)) continue;
            const double dt = q.time - mT;
            stt += dt * dt;
            sty += dt * (q.seconds - mY);
        }
        meanT = mT;
        meanY = mY;
        slope = stt > 0 ? std::clamp(sty / stt, 1 - MAX_RATE_DEVIATION, 1 + MAX_RATE_DEVIATION) : 1.0;
        cutoff = -LateBeyondSeconds();
    }
    const double error = meanY + slope * (p.time - meanT) - current;
    if (std::abs(error) > RESET_BEYOND_SECONDS) return {0, 0, 0, -1};  // the caller starts again from p
    return {p.time, current, std::clamp(slope + error / SLEW_SECONDS, 0.5 * slope, 1.5 * slope), cap};
}

void AudioClock::AddPoint(const Point& p, double exactCap, double fittedCap) {
    points_[pointCount_ % HISTORY] = p;
    Segment segment{p.time, p.seconds, 1.0, exactCap};
    if (mode_ != Mode::EXACT) {
        fitCount_ = pointCount_ == 0 ? 1 : fitCount_ + 1;
        if (fitCount_ >= MIN_FIT_POINTS) {
            const Segment fitted = FittedSegment(p, fittedCap);
            if (fitted.cap >= 0) {
                segment = fitted;
            } else {
                fitCount_ = 1;  // too far off: the fit starts again from here
            }
        }
    }
    segments_[pointCount_ % HISTORY] = segment;
    ++pointCount_;
}

void AudioClock::OnCallback(double platformTime, int frames) {
    std::lock_guard lock(mutex_);
    if (callbackCount_ > 0) {
        // A callback stamped earlier than the previous one (clock noise) is taken as simultaneous.
        platformTime = std::max(platformTime, callbacks_[(callbackCount_ - 1) % HISTORY].time);
    }
    callbacks_[callbackCount_ % HISTORY] = Stamp{platformTime, handed_};
    ++callbackCount_;
    const double rate = sampleRate_;
    if (mode_ != Mode::REPORTED) {
        // However late the callbacks run, the fitted clock stays within two buffers of the frames handed.
        AddPoint({platformTime, static_cast<double>(handed_) / rate, false},
                 static_cast<double>(handed_ + frames) / rate,
                 static_cast<double>(handed_ + 2 * static_cast<int64_t>(frames)) / rate);
    } else if (pointCount_ > 0) {
        // The clock follows the reports up to the frames handed, which grow between two reports: a report
        // that comes late must not stop it at what had been handed when the last one came.
        Segment& newest = segments_[(pointCount_ - 1) % HISTORY];
        newest.cap = std::max(newest.cap, static_cast<double>(handed_ + frames) / rate);
    }
    handed_ += frames;
}

void AudioClock::OnReport(double platformTime, double framesHeard, bool continuous) {
    std::lock_guard lock(mutex_);
    if (mode_ != Mode::REPORTED) return;
    if (pointCount_ > 0) platformTime = std::max(platformTime, points_[(pointCount_ - 1) % HISTORY].time);
    if (!continuous) fitCount_ = 0;
    // Nothing can be heard that has not been handed yet.
    const double handedSeconds = static_cast<double>(handed_) / sampleRate_;
    const double seconds = std::min(framesHeard / sampleRate_, handedSeconds);
    AddPoint({platformTime, seconds, !continuous}, handedSeconds, handedSeconds);
}

double AudioClock::ValueAt(const Segment& s, double t) {
    return std::min(s.value + std::max(t - s.from, 0.0) * s.slope, s.cap);
}

const AudioClock::Segment& AudioClock::SegmentAt(double t) const {
    const size_t kept = std::min(pointCount_, HISTORY);
    // Newest segment begun at or before the instant; the oldest kept one answers anything earlier.
    for (size_t i = 0; i + 1 < kept; ++i) {
        const Segment& s = segments_[(pointCount_ - 1 - i) % HISTORY];
        if (s.from <= t) return s;
    }
    return segments_[(pointCount_ - kept) % HISTORY];
}

double AudioClock::DspTimeAt(double platformSeconds) const {
    std::lock_guard lock(mutex_);
    if (pointCount_ == 0) return startSeconds_;
    return ValueAt(SegmentAt(platformSeconds), platformSeconds);
}

double AudioClock::Read(double platformNow) {
    double v = DspTimeAt(platformNow);
    std::lock_guard lock(mutex_);
    lastRead_ = std::max(lastRead_, v);
    return lastRead_;
}

size_t AudioClock::CopyCallbacks(size_t since, std::vector<Stamp>& out) const {
    std::lock_guard lock(mutex_);
    const size_t oldestKept = callbackCount_ > HISTORY ? callbackCount_ - HISTORY : 0;
    for (size_t i = std::max(since, oldestKept); i < callbackCount_; ++i)
        out.push_back(callbacks_[i % HISTORY]);
    return callbackCount_;
}

size_t AudioClock::CopyReports(size_t since, std::vector<Report>& out) const {
    std::lock_guard lock(mutex_);
    if (mode_ != Mode::REPORTED) return 0;
    const size_t oldestKept = pointCount_ > HISTORY ? pointCount_ - HISTORY : 0;
    for (size_t i = std::max(since, oldestKept); i < pointCount_; ++i) {
        const Point& p = points_[i % HISTORY];
        out.push_back({p.time, p.seconds * sampleRate_, p.restart});
    }
    return pointCount_;
}

int64_t AudioClock::framesHanded() const {
    std::lock_guard lock(mutex_);
    return handed_;
}

}  // namespace engine
