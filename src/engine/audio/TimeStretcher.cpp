#include "engine/audio/TimeStretcher.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"

namespace engine {

namespace {
using RubberBand::RubberBandStretcher;
// Real time (one stream), no threads of its own (it runs inside the mixer's callback), the finer engine
// (it keeps a stretched sound within about 4 ms of where the ratio puts it; the faster one drifts to 7),
// the ratio held strictly, and crisp transients for drums.
constexpr RubberBandStretcher::Options OPTIONS =
    RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionThreadingNever |
    RubberBandStretcher::OptionEngineFiner | RubberBandStretcher::OptionStretchPrecise |
    RubberBandStretcher::OptionTransientsCrisp | RubberBandStretcher::OptionPitchHighConsistency;
}  // namespace

TimeStretcher::TimeStretcher(int clipFrequency, int clipChannels, int outputSampleRate, double rate)
    : rate_(std::clamp(rate, MIN_RATE, MAX_RATE)),
      step_(rate_ * clipFrequency / outputSampleRate),
      clipFrequency_(clipFrequency),
      clipChannels_(std::max(1, clipChannels)),
      outputSampleRate_(outputSampleRate) {
    // The stretcher works at the clip's rate; its output is played at the mixer's. Stretching time by
    // 1 / step and scaling the pitch by clip / output rate makes it resample as well.
    stretcher_ =
        std::make_unique<RubberBandStretcher>(static_cast<size_t>(clipFrequency), 2, OPTIONS, 1.0 / step_,
                                              static_cast<double>(clipFrequency) / outputSampleRate);
    stretcher_->setMaxProcessSize(CHUNK_FRAMES);
    interleaved_.resize(static_cast<size_t>(CHUNK_FRAMES) * static_cast<size_t>(clipChannels_));
    left_.resize(CHUNK_FRAMES);
    right_.resize(CHUNK_FRAMES);
}

TimeStretcher::~TimeStretcher() = default;

bool TimeStretcher::Fits(const AudioClip& clip, int outputSampleRate) const {
    return clip.frequency() == clipFrequency_ && std::max(1, clip.channels()) == clipChannels_ &&
           outputSampleRate == outputSampleRate_;
}

void TimeStretcher::Start(const AudioClip& clip, double startFrame) {
    stretcher_->reset();
    // The stretcher wants some input before the first frame it should align; the clip's own frames
    // before the start serve (silence before the clip's beginning), so a section starts seamlessly.
    const auto pad = static_cast<int64_t>(stretcher_->getPreferredStartPad());
    inputFrame_ = static_cast<int64_t>(std::llround(startFrame)) - pad;
    for (int64_t left = pad; left > 0;) {
        const int n = static_cast<int>(std::min<int64_t>(left, CHUNK_FRAMES));
        Feed(clip, n);
        left -= n;
    }
    toDiscard_ = stretcher_->getStartDelay();
}

void TimeStretcher::Feed(const AudioClip& clip, int frames) {
    clip.ReadFrames(inputFrame_, interleaved_.data(), frames);
    const int stride = clipChannels_;
    for (int i = 0; i < frames; ++i) {
        const float* frame = &interleaved_[static_cast<size_t>(i) * static_cast<size_t>(stride)];
        left_[static_cast<size_t>(i)] = frame[0];
        right_[static_cast<size_t>(i)] = stride > 1 ? frame[1] : frame[0];
    }
    const float* channels[2] = {left_.data(), right_.data()};
    stretcher_->process(channels, static_cast<size_t>(frames), false);
    inputFrame_ += frames;
}

void TimeStretcher::Discard() {
    float* channels[2] = {left_.data(), right_.data()};
    while (toDiscard_ > 0) {
        const int ready = stretcher_->available();
        if (ready <= 0) return;
        const size_t n =
            std::min({toDiscard_, static_cast<size_t>(ready), static_cast<size_t>(CHUNK_FRAMES)});
        toDiscard_ -= stretcher_->retrieve(channels, n);
    }
}

void TimeStretcher::Render(const AudioClip& clip, float* out, int frames, float gain) {
    float* channels[2] = {left_.data(), right_.data()};
    int done = 0;
    // A stretcher that gives nothing for plenty of input has failed: the rest of the buffer stays silent
    // rather than the audio thread spinning.
    constexpr int MAX_FEEDS_WITHOUT_OUTPUT = 64;
    int feedsWithoutOutput = 0;
    while (done < frames) {
        Discard();
        const int want = std::min(frames - done, CHUNK_FRAMES);
        if (toDiscard_ > 0 || stretcher_->available() < want) {
            if (++feedsWithoutOutput > MAX_FEEDS_WITHOUT_OUTPUT) return;
            // More input: as much as the stretcher asks for its next block (at least a little).
            const size_t required = stretcher_->getSamplesRequired();
            Feed(clip, static_cast<int>(std::clamp<size_t>(required, 64, CHUNK_FRAMES)));
            continue;
        }
        feedsWithoutOutput = 0;
        const auto got = static_cast<int>(stretcher_->retrieve(channels, static_cast<size_t>(want)));
        for (int i = 0; i < got; ++i) {
            out[2 * (done + i)] += left_[static_cast<size_t>(i)] * gain;
            out[2 * (done + i) + 1] += right_[static_cast<size_t>(i)] * gain;
        }
        done += got;
    }
}

}  // namespace engine
