// The runtime's audio: the mixer, the device that pulls from it, and the clock they share. Without a
// device set explicitly, the first use opens a HeadlessAudioDevice that follows the runtime's frame clock
// (which the headless frame loop keeps equal to the platform clock). Platforms hand their own with SetDevice.
#pragma once

#include <memory>

#include "engine/audio/AudioMixer.h"
#include "engine/runtime/RuntimeService.h"

namespace engine {

class AudioDevice;

class AudioSystem : public RuntimeService {
public:
    AudioSystem();
    ~AudioSystem() override;

    // The service of the current runtime (created on first use).
    static AudioSystem& Get();

    // Closes the current device and opens `device` on the mixer; false (and no device) when it fails,
    // logged as an error unless the caller has another device to try (`fallbackFollows`).
    bool SetDevice(std::unique_ptr<AudioDevice> device, bool fallbackFollows = false);
    AudioDevice& device();
    AudioMixer& mixer() { return mixer_; }

    // Brings a simulated device up to date; called before any read of the clock or of voice positions.
    void Sync();

    void BeforeUpdate() override { Sync(); }

private:
    AudioMixer mixer_;
    std::unique_ptr<AudioDevice> device_;
};

}  // namespace engine
