#include "engine/audio/AudioDevice.h"

#include <algorithm>

#include "engine/audio/AudioMixer.h"

namespace engine {

void AudioDevice::SetFormat(int sampleRate, int bufferFrames, int numBuffers) {
    sampleRate_ = sampleRate;
    bufferFrames_ = bufferFrames;
    numBuffers_ = numBuffers;
    clock_.Configure(sampleRate, bufferFrames);
}

void AudioDevice::Render(float* out, int frames, double platformTime) {
    const int64_t first = clock_.framesHanded();
    clock_.OnCallback(platformTime, frames);
    if (mixer_) {
        mixer_->Mix(out, frames, first);
    } else {
        std::fill(out, out + 2 * frames, 0.0f);
    }
}

}  // namespace engine
