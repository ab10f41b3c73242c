#include "engine/audio/HeadlessAudioDevice.h"

#include <algorithm>

#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/runtime/Runtime.h"

namespace engine {

HeadlessAudioDevice::HeadlessAudioDevice(HeadlessAudioSettings settings)
    : settings_(settings),
      alive_(std::make_shared<HeadlessAudioDevice*>(this)),
      rng_(settings.seed ? settings.seed : 1) {
    SetFormat(settings_.sampleRate, settings_.bufferFrames, settings_.numBuffers);
    clock().Reset(static_cast<int64_t>(settings_.uptimeSeconds * settings_.sampleRate));
    buffer_.resize(static_cast<size_t>(settings_.bufferFrames) * 2);
    nextCallback_ = NominalTime(0);
}

HeadlessAudioDevice::~HeadlessAudioDevice() {
    *alive_ = nullptr;
}

bool HeadlessAudioDevice::Open(AudioMixer& mixer) {
    mixer_ = &mixer;
    open_ = true;
    return true;
}

void HeadlessAudioDevice::Close() {
    mixer_ = nullptr;
    open_ = false;
}

void HeadlessAudioDevice::FollowPlatform(HeadlessPlatform& platform) {
    source_ = ClockSource::PLATFORM;
    now_ = std::max(now_, platform.Now());
    std::weak_ptr<HeadlessAudioDevice*> weak = alive_;
    platform.AddFrameListener([weak](double now, double) {
        if (auto alive = weak.lock(); alive && *alive && (*alive)->source_ == ClockSource::PLATFORM)
            (*alive)->AdvanceTo(now);
    });
}

void HeadlessAudioDevice::Sync() {
    if (source_ == ClockSource::RUNTIME && Runtime::HasCurrent()) AdvanceTo(Runtime::Current().time());
}

double HeadlessAudioDevice::NominalTime(int64_t k) const {
    return settings_.latencySeconds + static_cast<double>(k) * settings_.bufferFrames / settings_.sampleRate;
}

void HeadlessAudioDevice::AdvanceTo(double platformSeconds) {
    if (platformSeconds <= now_) return;
    now_ = platformSeconds;
    while (nextCallback_ <= now_) {
        if (open_) Render(buffer_.data(), settings_.bufferFrames, nextCallback_);
        ++buffers_;
        // The next request: its nominal time plus a deterministic delay up to the jitter, never earlier
        // than this one.
        double delay = 0;
        if (settings_.jitterSeconds > 0) {
            rng_ = rng_ * 1664525u + 1013904223u;
            delay = settings_.jitterSeconds * static_cast<double>(rng_ >> 8) / static_cast<double>(1u << 24);
        }
        nextCallback_ = std::max(nextCallback_, NominalTime(buffers_) + delay);
    }
}

}  // namespace engine
