#include "engine/audio/AudioClock.h"

#include <algorithm>

namespace engine {

void AudioClock::Configure(int sampleRate, int bufferFrames) {
    std::lock_guard lock(mutex_);
    sampleRate_ = sampleRate;
    bufferFrames_ = bufferFrames;
}

void AudioClock::Reset(int64_t framesHanded) {
    std::lock_guard lock(mutex_);
    count_ = 0;
    handed_ = framesHanded;
    lastRead_ = static_cast<double>(framesHanded) / sampleRate_;
}

void AudioClock::OnCallback(double platformTime, int frames) {
    std::lock_guard lock(mutex_);
    if (count_ > 0) {
        // A callback stamped earlier than the previous one (clock noise) is taken as simultaneous.
        platformTime = std::max(platformTime, history_[(count_ - 1) % HISTORY].time);
    }
    history_[count_ % HISTORY] = Sample{platformTime, handed_, frames};
    ++count_;
    handed_ += frames;
}

double AudioClock::ValueAt(const Sample& s, double t) const {
    const double base = static_cast<double>(s.frames) / sampleRate_;
    const double span = static_cast<double>(s.bufferFrames) / sampleRate_;
    return base + std::clamp(t - s.time, 0.0, span);
}

double AudioClock::DspTimeAt(double platformSeconds) const {
    std::lock_guard lock(mutex_);
    if (count_ == 0) return static_cast<double>(handed_) / sampleRate_;
    const size_t kept = std::min(count_, HISTORY);
    // Newest sample at or before the instant; the oldest kept one answers anything earlier.
    for (size_t i = 0; i < kept; ++i) {
        const Sample& s = history_[(count_ - 1 - i) % HISTORY];
        if (s.time <= platformSeconds || i + 1 == kept) return ValueAt(s, platformSeconds);
    }
    return 0;
}

double AudioClock::Read(double platformNow) {
    double v = DspTimeAt(platformNow);
    std::lock_guard lock(mutex_);
    lastRead_ = std::max(lastRead_, v);
    return lastRead_;
}

int64_t AudioClock::framesHanded() const {
    std::lock_guard lock(mutex_);
    return handed_;
}

}  // namespace engine
