// Plays a clip faster or slower with its pitch kept: a real-time stretcher (Rubber Band) between the
// clip's frames and the mixer's output. After Start(clip, s), output frame n carries the clip's sound at
// clip frame s + n·step, step = rate × clip rate / output rate, with the stretcher's own delay taken off,
// so the music sounds where a clock running at `rate` says it is. Render runs on the audio thread and
// never allocates; construction does (make one on the main thread).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace RubberBand {
class RubberBandStretcher;
}

namespace engine {

class AudioClip;

class TimeStretcher {
public:
    static constexpr double MIN_RATE = 0.25;
    static constexpr double MAX_RATE = 4.0;

    // A stretcher for clips of `clipFrequency` Hz and `clipChannels` channels mixed at `outputSampleRate`.
    TimeStretcher(int clipFrequency, int clipChannels, int outputSampleRate, double rate);
    ~TimeStretcher();
    TimeStretcher(const TimeStretcher&) = delete;
    TimeStretcher& operator=(const TimeStretcher&) = delete;

    double rate() const { return rate_; }
    // Clip frames that pass per output frame.
    double step() const { return step_; }
    bool Fits(const AudioClip& clip, int outputSampleRate) const;

    // Starts over from clip frame `startFrame`: the frames before it prime the stretcher, and the first
    // frame rendered next is the one heard at `startFrame`.
    void Start(const AudioClip& clip, double startFrame);
    // Adds `frames` stereo output frames, times `gain`, into `out` (interleaved).
    void Render(const AudioClip& clip, float* out, int frames, float gain);

private:
    static constexpr int CHUNK_FRAMES = 1024;
    void Feed(const AudioClip& clip, int frames);
    void Discard();

    double rate_;
    double step_;
    int clipFrequency_;
    int clipChannels_;
    int outputSampleRate_;
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher_;
    int64_t inputFrame_ = 0;  // next clip frame to feed
    size_t toDiscard_ = 0;    // output frames of the stretcher's delay still to drop
    std::vector<float> interleaved_;
    std::vector<float> left_, right_;
};

}  // namespace engine
