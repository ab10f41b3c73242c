// The audio clock: which output frame is being heard, in seconds (frames ÷ sample rate), read at any
// platform time. Each device callback records (platform time its first frame is heard, frames handed
// before it). Between callbacks the clock runs on the platform clock; it never goes backwards.
//
// Two ways to follow the callbacks:
// - exact (the default, for devices whose callbacks come when their frames are due: the headless device,
//   SDL's dummy and disk drivers): each callback restarts the clock at its own frame count, and between
//   callbacks it runs with the platform clock but never beyond the next buffer's start;
// - smoothed (real sound devices, whose callbacks wander by a millisecond or more): a least-squares line
//   through the recent callbacks (position and rate) estimates the frame heard; the clock slews towards
//   that line, so it neither jumps nor steps back, and starts again from the callbacks themselves when
//   it is more than 50 ms away (a stalled or restarted device).
// A history of what the clock read lets input ask for an earlier instant: DspTimeAt(event time).
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace engine {

class AudioClock {
public:
    static constexpr double RESET_BEYOND_SECONDS = 0.05;

    void Configure(int sampleRate, int bufferFrames);
    // Forgets every callback; the next buffer is frame `framesHanded` (a device open that long already).
    void Reset(int64_t framesHanded = 0);
    void SetSmoothing(bool on);
    bool smoothing() const { return smoothing_; }
    // The device is about to hand `frames` frames, at platform time `platformTime` (any thread).
    void OnCallback(double platformTime, int frames);

    // Seconds on the audio clock at platform time `platformSeconds`, as the clock read (or reads) then.
    // Not clamped by earlier reads: a past instant answers what the clock read then.
    double DspTimeAt(double platformSeconds) const;
    // DspTimeAt(now), and never less than any earlier value returned by this call.
    double Read(double platformNow);

    int64_t framesHanded() const;
    // The callbacks recorded after the first `since` (as many as are still kept), for measurements:
    // appends (stamp, frames handed before) pairs to `out` and returns the number recorded in total.
    struct Stamp {
        double time;
        int64_t frames;
    };
    size_t CopyCallbacks(size_t since, std::vector<Stamp>& out) const;
    int sampleRate() const { return sampleRate_; }
    int bufferFrames() const { return bufferFrames_; }

private:
    struct Callback {
        double time;
        int64_t frames;  // handed before this callback
    };
    // From platform time `from` the clock reads value + slope × (t − from), at most `cap`.
    struct Segment {
        double from;
        double value;
        double slope;
        double cap;
    };
    static constexpr size_t HISTORY = 256;
    static constexpr size_t FIT_CALLBACKS = 128;
    static constexpr size_t MIN_FIT_CALLBACKS = 8;
    static double ValueAt(const Segment& s, double t);
    const Segment& SegmentAt(double t) const;
    Segment ExactSegment(double time, int64_t frames, int bufferFrames) const;
    Segment SmoothedSegment(double time, int64_t frames, int bufferFrames);

    mutable std::mutex mutex_;
    int sampleRate_ = 48000;
    int bufferFrames_ = 512;
    bool smoothing_ = false;
    std::array<Callback, HISTORY> callbacks_{};
    std::array<Segment, HISTORY> segments_{};
    size_t count_ = 0;     // callbacks recorded in total
    size_t fitCount_ = 0;  // callbacks since the clock last started again from the callbacks
    int64_t handed_ = 0;
    double lastRead_ = 0;
};

}  // namespace engine
