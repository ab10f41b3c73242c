// The master bus's peak limiter: no output sample ever leaves [−ceiling, ceiling]. The gain drops at once
// to what the loudest frame allows (no overshoot, no look-ahead latency) and recovers smoothly over the
// release time. Below the ceiling the signal passes untouched (gain exactly 1), so a mix with headroom
// is bit-for-bit what the voices summed to.
#pragma once

namespace engine {

class Limiter {
public:
    static constexpr float DEFAULT_CEILING = 1.0f;
    static constexpr double DEFAULT_RELEASE_SECONDS = 0.08;

    explicit Limiter(int sampleRate = 48000, float ceiling = DEFAULT_CEILING,
                     double releaseSeconds = DEFAULT_RELEASE_SECONDS);
    void SetSampleRate(int sampleRate);
    // Limits `frames` interleaved stereo frames in place.
    void Process(float* stereo, int frames);
    // The gain applied to the last frame (1 when nothing was limited).
    double gain() const { return gain_; }

private:
    float ceiling_;
    double releaseSeconds_;
    double releaseStep_ = 0;  // share of the distance to unity the gain recovers per frame
    double gain_ = 1;
};

}  // namespace engine
