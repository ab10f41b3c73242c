#include "engine/audio/AudioSystem.h"

#include "engine/app/Log.h"
#include "engine/audio/HeadlessAudioDevice.h"
#include "engine/runtime/Runtime.h"

namespace engine {

AudioSystem::AudioSystem() = default;

AudioSystem::~AudioSystem() {
    if (device_) device_->Close();
}

AudioSystem& AudioSystem::Get() {
    return Runtime::Current().Service<AudioSystem>();
}

bool AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device, bool fallbackFollows) {
    if (device_) device_->Close();
    device_.reset();
    if (!device) return false;
    mixer_.SetOutputSampleRate(device->sampleRate());
    if (!device->Open(mixer_)) {
        if (!fallbackFollows) Log::Error("The audio device '" + device->Name() + "' couldn't be opened");
        return false;
    }
    device_ = std::move(device);
    return true;
}

AudioDevice& AudioSystem::device() {
    if (!device_) {
        // The runtime's frame clock equals the headless platform's clock when the frame loop drives both
        // from the start, and needs no platform to exist (tests that only step the runtime).
        auto headless = std::make_unique<HeadlessAudioDevice>();
        headless->FollowRuntime();
        SetDevice(std::move(headless));
    }
    return *device_;
}

void AudioSystem::Sync() {
    device().Sync();
}

}  // namespace engine
