#include "engine/audio/AudioClock.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// The smoothed clock closes its distance to the fitted line over this much time.
constexpr double SLEW_SECONDS = 0.5;
// A fitted rate further than this from the platform clock's is noise (a burst), not a device's drift.
constexpr double MAX_RATE_DEVIATION = 0.05;
// A callback this much later than the fitted line is a scheduling hiccup, not a sign of where the device is.
constexpr double LATE_CALLBACK_SECONDS = 0.001;
}  // namespace

void AudioClock::Configure(int sampleRate, int bufferFrames) {
    std::lock_guard lock(mutex_);
    sampleRate_ = sampleRate;
    bufferFrames_ = bufferFrames;
}

void AudioClock::Reset(int64_t framesHanded) {
    std::lock_guard lock(mutex_);
    count_ = 0;
    fitCount_ = 0;
    handed_ = framesHanded;
    lastRead_ = static_cast<double>(framesHanded) / sampleRate_;
}

void AudioClock::SetSmoothing(bool on) {
    std::lock_guard lock(mutex_);
    smoothing_ = on;
    fitCount_ = 0;
}

AudioClock::Segment AudioClock::ExactSegment(double time, int64_t frames, int bufferFrames) const {
    const double base = static_cast<double>(frames) / sampleRate_;
    return {time, base, 1.0, base + static_cast<double>(bufferFrames) / sampleRate_};
}

AudioClock::Segment AudioClock::SmoothedSegment(double time, int64_t frames, int bufferFrames) {
    const double rate = sampleRate_;
    // Where the clock stands now, so the new segment continues it without a jump.
    const double current = ValueAt(segments_[(count_ - 1) % HISTORY], time);
    // Least squares over the recent callbacks: heard position (seconds) against platform time. A callback
    // can only come late, never early, so a second pass leaves out those far late of the first line.
    const size_t n = std::min(fitCount_, FIT_CALLBACKS);
    double slope = 1.0, meanT = 0, meanY = 0;
    double cutoff = -1e9;  // residuals below this are left out
    for (int pass = 0; pass < 2; ++pass) {
        double sumT = 0, sumY = 0;
        size_t used = 0;
        const double lineT = meanT, lineY = meanY, lineSlope = slope;
        const auto residual = [&](const Callback& c) {
            return static_cast<double>(c.frames) / rate - (lineY + lineSlope * (c.time - lineT));
        };
        for (size_t i = 0; i < n; ++i) {
            const Callback& c = callbacks_[(count_ - i) % HISTORY];
            if (pass > 0 && residual(c) < cutoff) continue;
            sumT += c.time;
            sumY += static_cast<double>(c.frames) / rate;
            ++used;
        }
        if (used < MIN_FIT_CALLBACKS) break;
        const double mT = sumT / static_cast<double>(used), mY = sumY / static_cast<double>(used);
        double stt = 0, sty = 0;
        for (size_t i = 0; i < n; ++i) {
            const Callback& c = callbacks_[(count_ - i) % HISTORY];
            if (pass > 0 && residual(c) < cutoff) continue;
            const double dt = c.time - mT;
            stt += dt * dt;
            sty += dt * (static_cast<double>(c.frames) / rate - mY);
        }
        meanT = mT;
        meanY = mY;
        slope = stt > 0 ? std::clamp(sty / stt, 1 - MAX_RATE_DEVIATION, 1 + MAX_RATE_DEVIATION) : 1.0;
        cutoff = -LATE_CALLBACK_SECONDS;
    }
    const double fitted = meanY + slope * (time - meanT);
    const double error = fitted - current;
    // However late the callbacks run, the clock stays within two buffers of the frames handed.
    const double cap = static_cast<double>(frames + 2 * static_cast<int64_t>(bufferFrames)) / rate;
    if (std::abs(error) > RESET_BEYOND_SECONDS) return {};  // the caller starts again from this callback
    return {time, current, std::clamp(slope + error / SLEW_SECONDS, 0.5 * slope, 1.5 * slope), cap};
}

void AudioClock::OnCallback(double platformTime, int frames) {
    std::lock_guard lock(mutex_);
    if (count_ > 0) {
        // A callback stamped earlier than the previous one (clock noise) is taken as simultaneous.
        platformTime = std::max(platformTime, callbacks_[(count_ - 1) % HISTORY].time);
    }
    callbacks_[count_ % HISTORY] = Callback{platformTime, handed_};
    Segment segment = ExactSegment(platformTime, handed_, frames);
    if (smoothing_ && count_ > 0) {
        ++fitCount_;
        if (fitCount_ >= MIN_FIT_CALLBACKS) {
            const Segment smoothed = SmoothedSegment(platformTime, handed_, frames);
            if (smoothed.cap > 0) {
                segment = smoothed;
            } else {
                fitCount_ = 1;  // too far off: the fit starts again from here
            }
        }
    } else if (smoothing_) {
        fitCount_ = 1;
    }
    segments_[count_ % HISTORY] = segment;
    ++count_;
    handed_ += frames;
}

double AudioClock::ValueAt(const Segment& s, double t) {
    return std::min(s.value + std::max(t - s.from, 0.0) * s.slope, s.cap);
}

const AudioClock::Segment& AudioClock::SegmentAt(double t) const {
    const size_t kept = std::min(count_, HISTORY);
    // Newest segment begun at or before the instant; the oldest kept one answers anything earlier.
    for (size_t i = 0; i + 1 < kept; ++i) {
        const Segment& s = segments_[(count_ - 1 - i) % HISTORY];
        if (s.from <= t) return s;
    }
    return segments_[(count_ - kept) % HISTORY];
}

double AudioClock::DspTimeAt(double platformSeconds) const {
    std::lock_guard lock(mutex_);
    if (count_ == 0) return static_cast<double>(handed_) / sampleRate_;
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
    const size_t oldestKept = count_ > HISTORY ? count_ - HISTORY : 0;
    for (size_t i = std::max(since, oldestKept); i < count_; ++i) {
        const Callback& c = callbacks_[i % HISTORY];
        out.push_back({c.time, c.frames});
    }
    return count_;
}

int64_t AudioClock::framesHanded() const {
    std::lock_guard lock(mutex_);
    return handed_;
}

}  // namespace engine
