#include "engine/audio/AudioSettings.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"

namespace engine {

double AudioSettings::dspTime() {
    AudioSystem& audio = AudioSystem::Get();
    audio.Sync();
    AudioDevice& device = audio.device();
    return device.clock().Read(device.Now());
}

double AudioSettings::DspTimeAt(double platformSeconds) {
    AudioSystem& audio = AudioSystem::Get();
    audio.Sync();
    return audio.device().clock().DspTimeAt(platformSeconds);
}

void AudioSettings::GetDSPBufferSize(int& bufferLength, int& numBuffers) {
    AudioDevice& device = AudioSystem::Get().device();
    bufferLength = device.bufferFrames();
    numBuffers = device.numBuffers();
}

int AudioSettings::outputSampleRate() {
    return AudioSystem::Get().device().sampleRate();
}

}  // namespace engine
