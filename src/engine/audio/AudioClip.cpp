#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "engine/audio/AudioClipStream.h"

namespace engine {

AudioClip::AudioClip(std::string name, int frequency, int channels, int64_t frames, std::vector<float> data,
                     std::shared_ptr<AudioClipStream> stream)
    : name_(std::move(name)),
      frequency_(frequency),
      channels_(channels),
      samples_(frames),
      data_(std::move(data)),
      stream_(std::move(stream)) {
    assert(frequency > 0 && channels > 0 && "A clip needs a positive sample rate and channel count.");
}

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, int frequency, int channels,
                                                   std::vector<float> interleaved) {
    int64_t frames = static_cast<int64_t>(interleaved.size()) / channels;
    return std::make_shared<const AudioClip>(std::move(name), frequency, channels, frames,
                                             std::move(interleaved), nullptr);
}

std::shared_ptr<const AudioClip> AudioClip::CreateSilent(std::string name, double seconds, int frequency,
                                                         int channels) {
    auto frames = static_cast<int64_t>(seconds * frequency + 0.5);
    return std::make_shared<const AudioClip>(std::move(name), frequency, channels,
                                             std::max<int64_t>(frames, 0), std::vector<float>{}, nullptr);
}

std::shared_ptr<const AudioClip> AudioClip::CreateStreaming(std::string name, int frequency, int channels,
                                                            int64_t frames,
                                                            std::shared_ptr<AudioClipStream> stream) {
    return std::make_shared<const AudioClip>(std::move(name), frequency, channels, frames,
                                             std::vector<float>{}, std::move(stream));
}

void AudioClip::ReadFrames(int64_t startFrame, float* out, int frames) const {
    const size_t total = static_cast<size_t>(frames) * static_cast<size_t>(channels_);
    if (stream_) {
        stream_->ReadFrames(startFrame, out, frames);
        return;
    }
    std::fill(out, out + total, 0.0f);
    if (data_.empty()) return;  // silent clip
    int64_t from = std::max<int64_t>(startFrame, 0);
    int64_t to = std::min<int64_t>(startFrame + frames, samples_);
    if (to <= from) return;
    std::memcpy(out + (from - startFrame) * channels_, data_.data() + from * channels_,
                static_cast<size_t>((to - from) * channels_) * sizeof(float));
}

}  // namespace engine
