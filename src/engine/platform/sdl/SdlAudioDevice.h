// The desktop audio output: an SDL2 audio device (48 kHz float stereo, a small buffer) whose callback
// runs the mixer through AudioDevice::Render, stamping each buffer on the platform clock (SdlClock).
//
// Output latency: each buffer is stamped with the time its first frame will be heard — the callback's
// time plus outputLatencySeconds — so dspTime, and DspTimeAt for input events, read what is being heard
// and the play clock needs no correction of its own. A constant shift keeps the clock monotonic; a
// change of the setting takes effect at the next callback and the clock still never steps back (it holds
// until the new stamps catch up). Default: the device's reported buffer length; zero on SDL's dummy and
// disk drivers, which output nothing.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace engine {

struct SdlAudioSettings {
    int sampleRate = 48000;
    int bufferFrames = 512;  // asked for; the device may grant another size (logged)
    // Seconds; negative = the default described above.
    double outputLatencySeconds = -1;
    // When no sound device opens, use SDL's silent dummy device rather than failing.
    bool fallbackToSilentDevice = true;
};

class SdlAudioDevice : public AudioDevice {
public:
    explicit SdlAudioDevice(SdlAudioSettings settings = {});
    ~SdlAudioDevice() override;

    std::string Name() const override;
    bool Open(AudioMixer& mixer) override;
    void Close() override;
    double Now() const override;

    // Seconds added to each callback's time to give the instant its frames are heard (>= 0).
    void SetOutputLatencySeconds(double seconds);
    double outputLatencySeconds() const { return latencySeconds_.load(); }
    // What the default would be for the open device.
    double defaultOutputLatencySeconds() const;

    bool isOpen() const { return id_ != 0; }
    // SDL's audio driver ("pulseaudio", "alsa", "dummy"…); empty before Open.
    const std::string& driverName() const { return driver_; }
    // Frames the device has taken from the mixer, and the number of callbacks (audio thread counts).
    int64_t framesConsumed() const { return framesConsumed_.load(); }
    int64_t callbackCount() const { return callbacks_.load(); }

private:
    static void Callback(void* self, Uint8* stream, int bytes);
    SdlAudioSettings settings_;
    SDL_AudioDeviceID id_ = 0;
    std::string driver_;
    std::atomic<double> latencySeconds_{0};
    std::atomic<int64_t> framesConsumed_{0};
    std::atomic<int64_t> callbacks_{0};
    bool subsystemStarted_ = false;
};

}  // namespace engine
