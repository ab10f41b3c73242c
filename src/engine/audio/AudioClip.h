// A piece of sound shared by everyone who plays it: float PCM held in memory, a stream, or silence of a
// given length (headless runs). Clips never change once made; hold them as std::shared_ptr<const AudioClip>.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClipStream;

class AudioClip {
public:
    // Interleaved float samples (frames × channels).
    static std::shared_ptr<const AudioClip> Create(std::string name, int frequency, int channels,
                                                   std::vector<float> interleaved);
    // Silence lasting `seconds`, without sample data.
    static std::shared_ptr<const AudioClip> CreateSilent(std::string name, double seconds,
                                                         int frequency = 48000, int channels = 2);
    static std::shared_ptr<const AudioClip> CreateStreaming(std::string name, int frequency, int channels,
                                                            int64_t frames,
                                                            std::shared_ptr<AudioClipStream> stream);

    const std::string& name() const { return name_; }
    // Sample rate in Hz.
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    // Length in frames (one sample per channel each).
    int64_t samples() const { return samples_; }
    // Length in seconds.
    double length() const { return static_cast<double>(samples_) / frequency_; }
    bool streaming() const { return stream_ != nullptr; }
    // Made by CreateSilent: no sample data at all.
    bool silent() const { return data_.empty() && !stream_; }

    // Interleaved frames from `startFrame`; outside the clip: zeros. Safe on the audio thread.
    void ReadFrames(int64_t startFrame, float* out, int frames) const;

    AudioClip(std::string name, int frequency, int channels, int64_t frames, std::vector<float> data,
              std::shared_ptr<AudioClipStream> stream);

private:
    std::string name_;
    int frequency_;
    int channels_;
    int64_t samples_;
    std::vector<float> data_;
    std::shared_ptr<AudioClipStream> stream_;
};

}  // namespace engine
