#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/TimeStretcher.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"

namespace engine {

namespace {
AudioMixer* MixerIfAny() {
    if (!Runtime::HasCurrent()) return nullptr;
    auto* audio = Runtime::Current().FindService<AudioSystem>();
    return audio ? &audio->mixer() : nullptr;
}
}  // namespace

AudioSource::~AudioSource() {
    if (voice_ >= 0)
        if (AudioMixer* mixer = MixerIfAny()) mixer->ReleaseVoice(voice_);
}

void AudioSource::Awake() {
    if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() {
    if (voice_ >= 0) Stop();
}

void AudioSource::OnDestroy() {
    if (voice_ >= 0)
        if (AudioMixer* mixer = MixerIfAny()) mixer->ReleaseVoice(voice_);
    voice_ = -1;
}

int AudioSource::EnsureVoice() {
    if (voice_ < 0) {
        voice_ = AudioSystem::Get().mixer().AcquireVoice();
        if (voice_ < 0)
            Log::Warning("No free audio voice for '" + gameObject().name() + "'; the sound is dropped");
        else
            AudioSystem::Get().mixer().SetRate(voice_, rate_);
    }
    return voice_;
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    if (voice_ >= 0) AudioSystem::Get().mixer().Stop(voice_);
    clip_ = std::move(clip);
    paused_ = false;
    startSeconds_ = 0;
}

int64_t AudioSource::FrameAt(double dspTime) {
    if (dspTime < 0) return AudioMixer::AS_SOON_AS_POSSIBLE;
    // The first frame heard at or after the instant (a hair of rounding is forgiven).
    const double frames = dspTime * AudioSystem::Get().mixer().outputSampleRate();
    return static_cast<int64_t>(std::ceil(frames - 1e-6));
}

double AudioSource::DspTimeOf(int64_t frame) {
    if (frame < 0) return -1;
    return static_cast<double>(frame) / AudioSystem::Get().mixer().outputSampleRate();
}

void AudioSource::Play() {
    PlayScheduled(-1);
}

double AudioSource::PlayScheduled(double dspTime) {
    if (!clip_) {
        Log::Warning("'" + gameObject().name() + "' was asked to play without a clip");
        return -1;
    }
    AudioSystem& audio = AudioSystem::Get();
    audio.Sync();
    if (EnsureVoice() < 0) return -1;
    AudioMixer& mixer = audio.mixer();
    const int64_t frame = mixer.Play(voice_, clip_.get(), startSeconds_ * clip_->frequency(), volume_, loop_,
                                     mixer.FindGroup(outputGroup_), FrameAt(dspTime));
    paused_ = false;
    startSeconds_ = 0;
    return DspTimeOf(frame);
}

void AudioSource::Pause() {
    PauseScheduled(-1);
}

double AudioSource::PauseScheduled(double dspTime) {
    if (voice_ < 0) return -1;
    AudioSystem& audio = AudioSystem::Get();
    audio.Sync();
    if (!audio.mixer().GetVoiceState(voice_).playing) return -1;
    paused_ = true;
    return DspTimeOf(audio.mixer().SetPaused(voice_, true, FrameAt(dspTime)));
}

void AudioSource::UnPause() {
    UnPauseScheduled(-1);
}

double AudioSource::UnPauseScheduled(double dspTime) {
    if (voice_ < 0 || !paused_) return -1;
    AudioSystem& audio = AudioSystem::Get();
    audio.Sync();
    paused_ = false;
    return DspTimeOf(audio.mixer().SetPaused(voice_, false, FrameAt(dspTime)));
}

void AudioSource::Stop() {
    paused_ = false;
    startSeconds_ = 0;
    if (voice_ < 0) return;
    if (AudioMixer* mixer = MixerIfAny()) mixer->Stop(voice_);
}

bool AudioSource::isPlaying() const {
    if (voice_ < 0) return false;
    AudioSystem& audio = AudioSystem::Get();
    audio.Sync();
    return audio.mixer().GetVoiceState(voice_).playing;
}

double AudioSource::time() const {
    if (!clip_) return 0;
    if (voice_ < 0) return startSeconds_;
    AudioSystem& audio = AudioSystem::Get();
    audio.Sync();
    AudioMixer::VoiceState s = audio.mixer().GetVoiceState(voice_);
    if (!s.playing && !s.paused && !s.finished) return startSeconds_;
    return s.positionFrames / clip_->frequency();
}

void AudioSource::SetTime(double seconds) {
    if (!clip_) return;
    seconds = std::max(0.0, std::min(seconds, clip_->length()));
    if (voice_ >= 0) {
        AudioMixer::VoiceState s = AudioSystem::Get().mixer().GetVoiceState(voice_);
        if (s.playing || s.paused) {
            AudioSystem::Get().mixer().SetPosition(voice_, seconds * clip_->frequency());
            return;
        }
    }
    startSeconds_ = seconds;
}

void AudioSource::SetVolume(float volume) {
    volume_ = volume;
    if (voice_ >= 0) AudioSystem::Get().mixer().SetVolume(voice_, volume);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (voice_ >= 0) AudioSystem::Get().mixer().SetLoop(voice_, loop);
}

void AudioSource::SetPlaybackRate(double rate) {
    if (!(rate > 0) || !std::isfinite(rate)) return;
    rate_ = std::clamp(rate, TimeStretcher::MIN_RATE, TimeStretcher::MAX_RATE);
    if (voice_ >= 0) AudioSystem::Get().mixer().SetRate(voice_, rate_);
}

void AudioSource::SetOutputGroup(std::string group) {
    outputGroup_ = std::move(group);
    if (voice_ >= 0) {
        AudioMixer& mixer = AudioSystem::Get().mixer();
        mixer.SetGroup(voice_, mixer.FindGroup(outputGroup_));
    }
}

}  // namespace engine
