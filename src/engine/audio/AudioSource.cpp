#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/app/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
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
    }
    return voice_;
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    if (voice_ >= 0) AudioSystem::Get().mixer().Stop(voice_);
    clip_ = std::move(clip);
    paused_ = false;
    startSeconds_ = 0;
}

void AudioSource::Play() {
    if (!clip_) {
        Log::Warning("'" + gameObject().name() + "' was asked to play without a clip");
        return;
    }
    AudioSystem& audio = AudioSystem::Get();
    audio.Sync();
    if (EnsureVoice() < 0) return;
    AudioMixer& mixer = audio.mixer();
    mixer.Play(voice_, clip_.get(), startSeconds_ * clip_->frequency(), volume_, loop_,
               mixer.FindGroup(outputGroup_));
    paused_ = false;
    startSeconds_ = 0;
}

void AudioSource::Pause() {
    if (voice_ < 0) return;
    AudioSystem& audio = AudioSystem::Get();
    audio.Sync();
    if (!audio.mixer().GetVoiceState(voice_).playing) return;
    audio.mixer().SetPaused(voice_, true);
    paused_ = true;
}

void AudioSource::UnPause() {
    if (voice_ < 0 || !paused_) return;
    AudioSystem& audio = AudioSystem::Get();
    audio.Sync();
    audio.mixer().SetPaused(voice_, false);
    paused_ = false;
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

void AudioSource::SetOutputGroup(std::string group) {
    outputGroup_ = std::move(group);
    if (voice_ >= 0) {
        AudioMixer& mixer = AudioSystem::Get().mixer();
        mixer.SetGroup(voice_, mixer.FindGroup(outputGroup_));
    }
}

}  // namespace engine
