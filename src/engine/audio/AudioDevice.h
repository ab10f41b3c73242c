// The interface every audio output fills (SDL on the desktop, the headless device for tests and scripted
// runs). A device pulls float stereo frames from the mixer in buffers; for each buffer the implementation
// calls Render, which stamps the audio clock and mixes. The platform clock is the one of Platform::Now.
#pragma once

#include <string>

#include "engine/audio/AudioClock.h"

namespace engine {

class AudioMixer;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual std::string Name() const = 0;
    // Starts pulling from `mixer` (borrowed until Close); false with a logged reason when it cannot.
    virtual bool Open(AudioMixer& mixer) = 0;
    virtual void Close() = 0;
    // The platform clock the device stamps its callbacks with, in seconds.
    virtual double Now() const = 0;
    // Lets a device driven by simulated time catch up before the clock is read (headless); no-op otherwise.
    virtual void Sync() {}

    int sampleRate() const { return sampleRate_; }
    int bufferFrames() const { return bufferFrames_; }
    int numBuffers() const { return numBuffers_; }
    AudioClock& clock() { return clock_; }
    const AudioClock& clock() const { return clock_; }

protected:
    // For one buffer handed at `platformTime`: records it on the clock and fills `out` (2 × frames floats).
    void Render(float* out, int frames, double platformTime);
    void SetFormat(int sampleRate, int bufferFrames, int numBuffers);
    AudioMixer* mixer_ = nullptr;

private:
    int sampleRate_ = 48000;
    int bufferFrames_ = 512;
    int numBuffers_ = 2;
    AudioClock clock_;
};

}  // namespace engine
