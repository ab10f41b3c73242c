// The audio clock: frames handed to the device divided by the sample rate, extrapolated between
// callbacks with the platform clock. Each callback records (platform time, frames handed before it);
// between callbacks the clock runs with the platform clock but never beyond the next buffer's start, and
// it never goes backwards. A short history lets input ask what the clock read at an earlier instant.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

namespace engine {

class AudioClock {
public:
    void Configure(int sampleRate, int bufferFrames);
    // Forgets every callback; the next buffer is frame `framesHanded` (a device open that long already).
    void Reset(int64_t framesHanded = 0);
    // The device is about to hand `frames` frames, at platform time `platformTime` (any thread).
    void OnCallback(double platformTime, int frames);

    // Seconds on the audio clock at platform time `platformSeconds` as the extrapolation gives it.
    // Not clamped by earlier reads: a past instant answers what the clock read then.
    double DspTimeAt(double platformSeconds) const;
    // DspTimeAt(now), and never less than any earlier value returned by this call.
    double Read(double platformNow);

    int64_t framesHanded() const;
    int sampleRate() const { return sampleRate_; }
    int bufferFrames() const { return bufferFrames_; }

private:
    struct Sample {
        double time;
        int64_t frames;  // handed before this callback
        int bufferFrames;
    };
    static constexpr size_t HISTORY = 256;
    double ValueAt(const Sample& s, double t) const;

    mutable std::mutex mutex_;
    int sampleRate_ = 48000;
    int bufferFrames_ = 512;
    std::array<Sample, HISTORY> history_{};
    size_t count_ = 0;  // samples recorded in total
    int64_t handed_ = 0;
    double lastRead_ = 0;
};

}  // namespace engine
