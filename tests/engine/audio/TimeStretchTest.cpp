#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

using namespace engine;

namespace {

constexpr int RATE = 48000;

std::shared_ptr<const AudioClip> StereoClip(const std::vector<float>& mono, int frequency = RATE) {
    std::vector<float> data;
    data.reserve(mono.size() * 2);
    for (float s : mono) {
        data.push_back(s);
        data.push_back(s);
    }
    return AudioClip::Create("test", frequency, 2, std::move(data));
}

// A tone with a fundamental and two weaker partials, as an instrument's note has.
std::vector<float> Tone(double hz, double seconds, int frequency = RATE) {
    std::vector<float> mono(static_cast<size_t>(seconds * frequency));
    for (size_t i = 0; i < mono.size(); ++i) {
        const double t = static_cast<double>(i) / frequency;
        mono[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * t) +
                                     0.2 * std::sin(2 * std::numbers::pi * 2 * hz * t) +
                                     0.1 * std::sin(2 * std::numbers::pi * 3 * hz * t));
    }
    return mono;
}

// The mixer's left channel for `frames` output frames of `clip` played at `rate` from clip frame `start`.
std::vector<float> Render(const std::shared_ptr<const AudioClip>& clip, double rate, int frames,
                          double start = 0) {
    AudioMixer mixer(RATE);
    const int voice = mixer.AcquireVoice();
    mixer.SetRate(voice, rate);
    mixer.Play(voice, clip.get(), start, 1, false, AudioMixer::MASTER);
    std::vector<float> stereo(static_cast<size_t>(2 * frames));
    // Device-sized buffers, as the callback asks for them.
    for (int done = 0; done < frames; done += 512)
        mixer.Mix(stereo.data() + 2 * done, std::min(512, frames - done));
    std::vector<float> left(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) left[static_cast<size_t>(i)] = stereo[2 * static_cast<size_t>(i)];
    return left;
}

// The frequency of the strongest spectral line between `low` and `high` Hz, in 0.1 Hz steps (Goertzel
// over a Hann-windowed stretch of `samples`).
double SpectrumPeakHz(const std::vector<float>& samples, size_t from, size_t count, double low, double high) {
    double bestHz = 0, best = -1;
    for (double hz = low; hz <= high; hz += 0.1) {
        const double w = 2 * std::numbers::pi * hz / RATE;
        const double coeff = 2 * std::cos(w);
        double s1 = 0, s2 = 0;
        for (size_t i = 0; i < count; ++i) {
            const double hann =
                0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / (count - 1));
            const double s = samples[from + i] * hann + coeff * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
        if (power > best) {
            best = power;
            bestHz = hz;
        }
    }
    return bestHz;
}

// Where the sound's energy is centred, in frames (a stretcher smears an attack a little either way, but
// keeps a burst centred where it belongs).
double EnergyCentre(const std::vector<float>& samples) {
    double weighted = 0, total = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double e = static_cast<double>(samples[i]) * samples[i];
        weighted += e * static_cast<double>(i);
        total += e;
    }
    return total > 0 ? weighted / total : 0;
}

}  // namespace

TEST(TimeStretchTest, SlowerOrFasterMusicKeepsItsPitch) {
    const auto clip = StereoClip(Tone(220, 4));
    const std::vector<float> plain = Render(clip, 1.0, RATE * 2);
    const double plainHz = SpectrumPeakHz(plain, RATE / 2, 16384, 150, 300);
    EXPECT_NEAR(plainHz, 220, 0.5);
    for (double rate : {0.5, 0.75, 1.5}) {
        const std::vector<float> stretched = Render(clip, rate, RATE * 2);
        const double hz = SpectrumPeakHz(stretched, RATE / 2, 16384, 150, 300);
        EXPECT_NEAR(hz, plainHz, plainHz * 0.01) << "at " << rate << "x";
    }
}

TEST(TimeStretchTest, TheMusicSoundsWhereTheRateSaysFromAnyStart) {
    // Silence with one 50 ms burst centred on clip second 1.025: at rate r from clip second s it must be
    // heard (1.025 − s) / r seconds after the start.
    std::vector<float> mono(static_cast<size_t>(RATE * 3), 0.0f);
    const auto burst = Tone(1000, 0.05);
    std::copy(burst.begin(), burst.end(), mono.begin() + RATE);
    const auto clip = StereoClip(mono);
    struct Case {
        double rate, startSeconds;
    };
    for (Case c :
         {Case{1.0, 0}, Case{0.75, 0}, Case{0.5, 0.5}, Case{0.6, 0}, Case{1.1, 0.7}, Case{1.5, 0.5}}) {
        const std::vector<float> out = Render(clip, c.rate, RATE * 3, c.startSeconds * RATE);
        const double heardSeconds = EnergyCentre(out) / RATE;
        // As recorded the mixer is exact; a stretcher's windows smear a sound by a few milliseconds.
        const double tolerance = c.rate == 1.0 ? 0.0001 : 0.005;
        EXPECT_NEAR(heardSeconds, (1.025 - c.startSeconds) / c.rate, tolerance)
            << "at " << c.rate << "x from " << c.startSeconds << " s";
    }
}

TEST(TimeStretchTest, AStretchedClipLastsItsLengthOverTheRateAndThenEnds) {
    const auto clip = StereoClip(Tone(220, 1));
    for (double rate : {0.5, 0.75, 1.5}) {
        AudioMixer mixer(RATE);
        const int voice = mixer.AcquireVoice();
        mixer.SetRate(voice, rate);
        mixer.Play(voice, clip.get(), 0, 1, false, AudioMixer::MASTER);
        std::vector<float> buffer(2 * 480);
        int frames = 0;
        while (mixer.GetVoiceState(voice).playing && frames < RATE * 4) {
            mixer.Mix(buffer.data(), 480);
            frames += 480;
        }
        EXPECT_TRUE(mixer.GetVoiceState(voice).finished);
        EXPECT_NEAR(frames, RATE / rate, 480) << "at " << rate << "x";
    }
}
