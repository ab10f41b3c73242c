// The audio clock: which output frame is being heard, in seconds (frames ÷ sample rate), read at any
// platform time. Devices feed it what they know of the position; between those points the clock runs
// on the platform clock, and what it returns through Read never goes backwards.
//
// Three ways to follow a device (Mode):
// - EXACT (the default, for devices whose callbacks come when their frames are due: the headless device,
//   SDL's dummy and disk drivers): each callback (platform time its first frame is heard, frames handed
//   before it) restarts the clock at its own frame count; between callbacks it runs with the platform
//   clock but never beyond the next buffer's start;
// - SMOOTHED (a sound device seen only through its callbacks, which wander by a millisecond or more): a
//   least-squares line through the recent callbacks (position and rate) estimates the frame heard;
// - REPORTED (a sound server that says which frame it is playing: PulseAudioDevice): the same line, fitted
//   through the server's reports of the frame heard at an instant; callbacks only count the frames
//   handed, which the clock never passes.
// The fitted modes slew towards their line, so the clock neither jumps nor steps back, and start again
// from the points themselves when more than RESET_BEYOND_SECONDS away (a stalled or restarted device).
// A history of what the clock read lets input ask for an earlier instant: DspTimeAt(event time).
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace engine {

class AudioClock {
public:
    enum class Mode { EXACT, SMOOTHED, REPORTED };
    static constexpr double RESET_BEYOND_SECONDS = 0.05;

    void Configure(int sampleRate, int bufferFrames);
    // Forgets every callback and report; the next buffer is frame `framesHanded` (a device open that long
    // already), and until the first point the clock reads that frame.
    void Reset(int64_t framesHanded = 0);
    void SetMode(Mode mode);
    Mode mode() const;
    // The device is about to hand `frames` frames, at platform time `platformTime` (any thread).
    void OnCallback(double platformTime, int frames);
    // The server played frame `framesHeard` (fractional) at platform time `platformTime` (REPORTED mode;
    // any thread). `continuous` is false for the first report after the stream stopped or underran: the
    // line starts again from there instead of bending towards the new position.
    void OnReport(double platformTime, double framesHeard, bool continuous = true);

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
    // The same for the server's reports (REPORTED mode): (platform time, frame heard then, whether the
    // report was the first after a stop or an underrun).
    struct Report {
        double time;
        double frames;
        bool restart;
    };
    size_t CopyReports(size_t since, std::vector<Report>& out) const;
    int sampleRate() const { return sampleRate_; }
    int bufferFrames() const { return bufferFrames_; }

private:
    // A point the clock follows: at platform time `time` the frame heard was `seconds` × rate; `restart`
    // when the device said the stream had stopped before it.
    struct Point {
        double time;
        double seconds;
        bool restart;
    };
    // From platform time `from` the clock reads value + slope × (t − from), at most `cap`.
    struct Segment {
        double from;
        double value;
        double slope;
        double cap;
    };
    static constexpr size_t HISTORY = 256;
    static constexpr size_t FIT_POINTS = 128;
    static constexpr size_t MIN_FIT_POINTS = 8;
    static double ValueAt(const Segment& s, double t);
    const Segment& SegmentAt(double t) const;
    // Adds a point and the segment that follows it; `exactCap` bounds the clock when it starts again
    // from the point itself, `fittedCap` when it follows the line.
    void AddPoint(const Point& p, double exactCap, double fittedCap);
    // The segment towards the line through the recent points; from = 0 when the line is too far away.
    Segment FittedSegment(const Point& p, double cap) const;
    // Seconds a point may lie behind the line before it counts as late (a callback or a reply delayed).
    double LateBeyondSeconds() const;

    mutable std::mutex mutex_;
    int sampleRate_ = 48000;
    int bufferFrames_ = 512;
    Mode mode_ = Mode::EXACT;
    std::array<Stamp, HISTORY> callbacks_{};
    size_t callbackCount_ = 0;
    std::array<Point, HISTORY> points_{};
    std::array<Segment, HISTORY> segments_{};
    size_t pointCount_ = 0;  // points (and segments) recorded in total
    size_t fitCount_ = 0;    // points since the clock last started again from a point
    int64_t handed_ = 0;
    double startSeconds_ = 0;  // what the clock reads before its first point
    double lastRead_ = 0;
};

}  // namespace engine
