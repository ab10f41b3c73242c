// An audio device without hardware: its buffers are "consumed" as simulated time passes, at the times a
// real device would ask for them (every bufferFrames / sampleRate seconds, after an optional latency and
// with optional jitter), so the audio clock behaves like a real one. Time comes from the headless
// platform's frames, from the runtime's frame clock, or from a test calling AdvanceTo.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

class HeadlessPlatform;

struct HeadlessAudioSettings {
    int sampleRate = 48000;
    int bufferFrames = 512;
    int numBuffers = 2;
    // The first buffer is asked for this long after time 0.
    double latencySeconds = 0;
    // Each callback comes up to this much later than its nominal time (deterministic, from `seed`).
    double jitterSeconds = 0;
    uint32_t seed = 1;
    // The device has been open this long already: its clock starts at this many seconds of frames (for
    // checking that precision holds after hours of uptime).
    double uptimeSeconds = 0;
};

class HeadlessAudioDevice : public AudioDevice {
public:
    enum class ClockSource { MANUAL, PLATFORM, RUNTIME };

    explicit HeadlessAudioDevice(HeadlessAudioSettings settings = {});
    ~HeadlessAudioDevice() override;

    std::string Name() const override { return "Headless"; }
    bool Open(AudioMixer& mixer) override;
    void Close() override;
    double Now() const override { return now_; }
    void Sync() override;

    // Follows the platform's simulated clock (a frame listener), the runtime's frame clock, or AdvanceTo.
    void FollowPlatform(HeadlessPlatform& platform);
    void FollowRuntime() { source_ = ClockSource::RUNTIME; }
    ClockSource clockSource() const { return source_; }

    // Moves simulated time to `platformSeconds` (never back), consuming every buffer due by then.
    void AdvanceTo(double platformSeconds);
    int64_t buffersConsumed() const { return buffers_; }
    // Platform time at which the next buffer will be consumed.
    double nextCallbackTime() const { return nextCallback_; }
    // The frames of the most recent buffer (stereo interleaved), for tests of what was mixed.
    const std::vector<float>& lastBuffer() const { return buffer_; }

private:
    double NominalTime(int64_t k) const;
    HeadlessAudioSettings settings_;
    ClockSource source_ = ClockSource::MANUAL;
    std::shared_ptr<HeadlessAudioDevice*> alive_;  // lets a platform listener outlive the device safely
    std::vector<float> buffer_;
    double now_ = 0;
    double nextCallback_ = 0;
    int64_t buffers_ = 0;
    uint32_t rng_;
    bool open_ = false;
};

}  // namespace engine
