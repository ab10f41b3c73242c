#include "engine/audio/Limiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

Limiter::Limiter(int sampleRate, float ceiling, double releaseSeconds)
    : ceiling_(ceiling), releaseSeconds_(releaseSeconds) {
    SetSampleRate(sampleRate);
}

void Limiter::SetSampleRate(int sampleRate) {
    const double frames = std::max(1.0, releaseSeconds_ * std::max(1, sampleRate));
    releaseStep_ = 1.0 - std::exp(-1.0 / frames);
}

void Limiter::Process(float* stereo, int frames) {
    // The gain is kept in double precision: near unity a float's recovery steps would round to nothing.
    double g = gain_;
    for (int i = 0; i < frames; ++i) {
        float& l = stereo[2 * i];
        float& r = stereo[2 * i + 1];
        // Recover towards unity, snapping there once close so quiet passages are left exactly as mixed.
        if (g < 1) {
            g += (1 - g) * releaseStep_;
            if (g > 0.99999) g = 1;
        }
        const float peak = std::max(std::abs(l), std::abs(r));
        if (peak * g > ceiling_) g = ceiling_ / peak;
        if (g != 1) {
            const auto gf = static_cast<float>(g);
            l = std::clamp(l * gf, -ceiling_, ceiling_);
            r = std::clamp(r * gf, -ceiling_, ceiling_);
        }
    }
    gain_ = g;
}

}  // namespace engine
