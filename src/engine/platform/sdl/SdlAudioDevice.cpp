#include "engine/platform/sdl/SdlAudioDevice.h"

#include <algorithm>
#include <cstdio>

#include "engine/app/Log.h"
#include "engine/audio/AudioMixer.h"
#include "engine/platform/sdl/SdlClock.h"

namespace engine {

SdlAudioDevice::SdlAudioDevice(SdlAudioSettings settings) : settings_(settings) {
    SetFormat(settings_.sampleRate, settings_.bufferFrames, 2);
}

SdlAudioDevice::~SdlAudioDevice() {
    Close();
}

std::string SdlAudioDevice::Name() const {
    return driver_.empty() ? "SDL" : "SDL (" + driver_ + ")";
}

double SdlAudioDevice::Now() const {
    return SdlClock::Now();
}

double SdlAudioDevice::defaultOutputLatencySeconds() const {
    if (driver_ == "dummy" || driver_ == "disk") return 0;
    return static_cast<double>(bufferFrames()) / sampleRate();
}

void SdlAudioDevice::SetOutputLatencySeconds(double seconds) {
    latencySeconds_.store(std::max(0.0, seconds));
}

bool SdlAudioDevice::Open(AudioMixer& mixer) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Error(std::string("The audio system couldn't start: ") + SDL_GetError());
        return false;
    }
    subsystemStarted_ = true;
    SdlClock::Now();  // fixes the clock's epoch before the first callback

    SDL_AudioSpec want{};
    want.freq = settings_.sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(std::clamp(settings_.bufferFrames, 64, 8192));
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Format, channels and buffer size stay as asked (SDL converts and re-buffers if the hardware differs);
    // only the rate may change. SDL 2.26 with SDL_AUDIO_ALLOW_SAMPLES_CHANGE corrupts its heap when asked
    // for a buffer that is not a power of two (480 frames), so the size is never left to the driver.
    id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    const char* first = SDL_GetCurrentAudioDriver();
    if (id_ == 0 && settings_.fallbackToSilentDevice && !(first && std::string(first) == "dummy")) {
        // No sound card (a server, a container): SDL's silent device still consumes frames at the real
        // rate, so the audio clock keeps running the play.
        Log::Warning(std::string("No sound device (") + SDL_GetError() + "); playing on a silent device");
        SDL_AudioQuit();
        if (SDL_AudioInit("dummy") == 0)
            id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    }
    if (id_ == 0) {
        Log::Error(std::string("No audio device could be opened: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted_ = false;
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    driver_ = driver ? driver : "";
    SetFormat(have.freq, have.samples, 2);
    clock().Reset();
    // A sound server's callbacks wander around their due times: the clock follows a fitted line. The
    // dummy and disk drivers sleep in bursts that no line fits; their clock follows the frames as handed.
    clock().SetMode(driver_ != "dummy" && driver_ != "disk" ? AudioClock::Mode::SMOOTHED
                                                            : AudioClock::Mode::EXACT);
    framesConsumed_.store(0);
    callbacks_.store(0);
    mixer.SetOutputSampleRate(have.freq);
    mixer_ = &mixer;
    SetOutputLatencySeconds(settings_.outputLatencySeconds >= 0 ? settings_.outputLatencySeconds
                                                                : defaultOutputLatencySeconds());

    char line[256];
    std::snprintf(line, sizeof line,
                  "Buffer length: %d frames, %d buffers (%.2f ms each) at %d Hz, float stereo, driver %s "
                  "(asked for %d frames); output latency %.2f ms",
                  have.samples, numBuffers(), 1000.0 * have.samples / have.freq, have.freq, driver_.c_str(),
                  static_cast<int>(want.samples), 1000.0 * outputLatencySeconds());
    Log::Info(line);
    SDL_PauseAudioDevice(id_, 0);
    return true;
}

void SdlAudioDevice::Close() {
    if (id_ != 0) {
        // Waits for a running callback to finish; none starts afterwards.
        SDL_CloseAudioDevice(id_);
        id_ = 0;
    }
    mixer_ = nullptr;
    if (subsystemStarted_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted_ = false;
    }
}

void SdlAudioDevice::Callback(void* userdata, Uint8* stream, int bytes) {
    auto* self = static_cast<SdlAudioDevice*>(userdata);
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    const double heardAt = SdlClock::Now() + self->latencySeconds_.load(std::memory_order_relaxed);
    self->Render(reinterpret_cast<float*>(stream), frames, heardAt);
    self->framesConsumed_.fetch_add(frames, std::memory_order_relaxed);
    self->callbacks_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace engine
