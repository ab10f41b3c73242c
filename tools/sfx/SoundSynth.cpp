#include "SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>

namespace sfx {

namespace {

constexpr int RATE = 48000;
constexpr double TAU = 2 * std::numbers::pi;

// A fixed noise source, so the sounds are the same on every build.
class Noise {
public:
    double Next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state_ >> 11) / static_cast<double>(1ULL << 53) * 2.0 - 1.0;
    }

private:
    uint64_t state_ = 0x5eed5eedULL;
};

// Fills `seconds` of sound from a mono sample function of time; a short fade at both ends avoids clicks.
content::Pcm Render(double seconds, const std::function<double(double)>& sample, double width = 0.0) {
    content::Pcm pcm;
    pcm.sampleRate = RATE;
    const auto frames = static_cast<size_t>(seconds * RATE);
    pcm.interleaved.resize(frames * 2);
    double peak = 1e-9;
    std::vector<double> mono(frames);
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double edge = std::min({1.0, t / 0.002, (seconds - t) / 0.004});
        mono[i] = sample(t) * edge;
        peak = std::max(peak, std::abs(mono[i]));
    }
    for (size_t i = 0; i < frames; ++i) {
        const double v = mono[i] / peak * 0.89;  // normalised a little below full scale
        const double delayed = i >= 240 ? mono[i - 240] / peak * 0.89 : 0.0;
        pcm.interleaved[2 * i] = static_cast<float>(v);
        pcm.interleaved[2 * i + 1] = static_cast<float>(v * (1 - width) + delayed * width);
    }
    return pcm;
}

double Drive(double x, double amount) {
    return std::tanh(x * amount) / std::tanh(amount);
}

// A rough, buzzing guitar-like wave: a saw with a little of its octave.
double Saw(double phase) {
    return 2.0 * (phase - std::floor(phase + 0.5));
}

content::Pcm Click() {
    Noise noise;
    return Render(0.07, [&](double t) {
        const double body = std::sin(TAU * 2300 * t) * std::exp(-t * 90);
        const double tick = noise.Next() * std::exp(-t * 400);
        return 0.7 * body + 0.5 * tick;
    });
}

content::Pcm Sweep(double from, double to, double seconds, double decay) {
    double phase = 0;
    return Render(
        seconds,
        [=](double t) mutable {
            const double f = from * std::pow(to / from, t / seconds);
            phase += f / RATE;
            const double env = std::min(1.0, t / 0.015) * std::exp(-t * decay);
            return Drive(0.6 * Saw(phase) + 0.4 * std::sin(TAU * phase * 2), 2.5) * env;
        },
        0.3);
}

content::Pcm Chord(const std::vector<double>& notes, double seconds, double drive, double decay,
                   double thump) {
    std::vector<double> phases(notes.size(), 0.0);
    Noise noise;
    double low = 0;
    return Render(
        seconds,
        [=](double t) mutable {
            double v = 0;
            for (size_t k = 0; k < notes.size(); ++k) {
                // A slight detune per voice thickens the stab the way two guitars would.
                phases[k] += notes[k] * (1 + 0.002 * static_cast<double>(k)) / RATE;
                v += Saw(phases[k]);
            }
            const double env = std::min(1.0, t / 0.006) * std::exp(-t * decay);
            double out = Drive(v / static_cast<double>(notes.size()), drive) * env;
            if (thump > 0) {
                const double kickFreq = 45 + 90 * std::exp(-t * 30);
                out += thump * std::sin(TAU * kickFreq * t) * std::exp(-t * 12);
                low += 0.05 * (noise.Next() - low);
                out += 0.3 * thump * low * std::exp(-t * 25);
            }
            return out;
        },
        0.4);
}

content::Pcm Whoosh() {
    Noise noise;
    double a = 0, b = 0;
    return Render(
        0.6,
        [&](double t) {
            // Noise through a two-pole low-pass whose cutoff rises and falls with the swell.
            const double swell = std::sin(std::numbers::pi * std::min(1.0, t / 0.6));
            const double k = 0.02 + 0.25 * swell * swell;
            a += k * (noise.Next() - a);
            b += k * (a - b);
            return b * swell;
        },
        0.6);
}

}  // namespace

std::vector<Sound> SynthesizeAll() {
    std::vector<Sound> sounds;
    sounds.push_back({"click", Click()});
    sounds.push_back({"open", Sweep(280, 900, 0.3, 9)});
    sounds.push_back({"close", Sweep(900, 240, 0.25, 11)});
    sounds.push_back({"popup", Chord({164.81, 246.94, 329.63}, 0.35, 4, 9, 0)});  // E5 power chord stab
    sounds.push_back({"whoosh", Whoosh()});
    sounds.push_back({"enter_game", Chord({82.41, 123.47, 164.81}, 1.2, 6, 3.2, 1.0)});  // low E with a kick
    sounds.push_back({"gate_slam", Chord({41.2, 61.7}, 0.8, 3, 6, 1.4)});
    // The special mode: stacked fifths on A, driven hard and left to ring.
    sounds.push_back({"special", Chord({110.0, 164.81, 220.0, 329.63, 440.0}, 1.4, 7, 2.2, 0.8)});
    return sounds;
}

}  // namespace sfx
