#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/audio/AudioClip.h"

namespace engine {

namespace {
// Clip frames one block can need: the block at the highest supported rate ratio, plus interpolation room.
constexpr int MAX_RATE_RATIO = 8;
constexpr int MAX_CLIP_CHANNELS = 8;
constexpr int SCRATCH_FRAMES = AudioMixer::BLOCK_FRAMES * MAX_RATE_RATIO + 2;
}  // namespace

AudioMixer::AudioMixer(int outputSampleRate)
    : outputSampleRate_(outputSampleRate), limiter_(outputSampleRate) {
    groups_.reserve(MAX_GROUPS);
    groups_.push_back({"Master", -1, "SETTING_MASTER_VOLUME", 0});
    groups_.push_back({"Music", MASTER, "SETTING_MUSIC_VOLUME", 0});
    groups_.push_back({"SFX", MASTER, "SETTING_SFX_VOLUME", 0});
    scratch_.resize(static_cast<size_t>(SCRATCH_FRAMES) * MAX_CLIP_CHANNELS);
    rates_.fill(1.0);
}

void AudioMixer::SetOutputSampleRate(int hz) {
    std::lock_guard lock(mutex_);
    outputSampleRate_ = hz;
    limiter_.SetSampleRate(hz);
}

int AudioMixer::AddGroup(std::string name, int parent, std::string exposedParameter) {
    std::lock_guard lock(mutex_);
    assert(groups_.size() < MAX_GROUPS && "The mixer holds at most MAX_GROUPS groups.");
    assert(parent >= 0 && parent < static_cast<int>(groups_.size()) && "A group's parent must exist first.");
    groups_.push_back({std::move(name), parent, std::move(exposedParameter), 0});
    return static_cast<int>(groups_.size()) - 1;
}

int AudioMixer::FindGroup(std::string_view name) const {
    for (size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool AudioMixer::SetFloat(std::string_view parameter, float dB) {
    std::lock_guard lock(mutex_);
    for (auto& g : groups_) {
        if (g.parameter == parameter) {
            g.dB = dB;
            return true;
        }
    }
    return false;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& dB) const {
    std::lock_guard lock(mutex_);
    for (const auto& g : groups_) {
        if (g.parameter == parameter) {
            dB = g.dB;
            return true;
        }
    }
    return false;
}

float AudioMixer::GainToDb(float gain) {
    // 20·log10 has no value at 0: a silent slider is the mixer's floor, not minus infinity.
    if (!(gain > 0.0f)) return MIN_DB;
    return std::max(MIN_DB, 20.0f * std::log10(gain));
}

float AudioMixer::DbToGain(float dB) {
    return dB <= MIN_DB ? 0.0f : std::pow(10.0f, dB / 20.0f);
}

float AudioMixer::EffectiveGain(int group) const {
    float gain = 1;
    for (int g = group; g >= 0; g = groups_[static_cast<size_t>(g)].parent)
        gain *= DbToGain(groups_[static_cast<size_t>(g)].dB);
    return gain;
}

void AudioMixer::Mix(float* out, int frames) {
    Mix(out, frames, nextFrame());
}

void AudioMixer::Mix(float* out, int frames, int64_t firstFrame) {
    std::fill(out, out + 2 * frames, 0.0f);
    std::lock_guard lock(mutex_);
    if (firstFrame != nextFrame_) Renumber(firstFrame - nextFrame_);
    for (size_t g = 0; g < groups_.size(); ++g) gainScratch_[g] = EffectiveGain(static_cast<int>(g));
    for (auto& v : voices_) {
        if (!v.used || !v.playing || !v.clip) continue;
        MixScheduled(v, out, frames, firstFrame, v.volume * gainScratch_[static_cast<size_t>(v.group)]);
    }
    limiter_.Process(out, frames);
    nextFrame_ = firstFrame + frames;
}

void AudioMixer::Renumber(int64_t shift) {
    // Another device (or the same one reopened) counts from elsewhere: schedules keep their distance
    // from the next frame.
    for (auto& v : voices_) {
        v.startAt += shift;
        if (v.pauseAt != NEVER) v.pauseAt += shift;
        if (v.resumeAt != NEVER) v.resumeAt += shift;
    }
}

int64_t AudioMixer::nextFrame() const {
    std::lock_guard lock(mutex_);
    return nextFrame_;
}

void AudioMixer::MixScheduled(Voice& v, float* out, int frames, int64_t first, float gain) {
    const int64_t end = first + frames;
    // The voice sounds over [startAt, pauseAt) and again from resumeAt on.
    const auto mixRange = [&](int64_t from, int64_t to) {
        from = std::max(from, first);
        to = std::min(to, end);
        if (from < to && v.playing) MixVoice(v, out + 2 * (from - first), static_cast<int>(to - from), gain);
    };
    mixRange(v.startAt, v.pauseAt);
    if (v.resumeAt != NEVER) {
        mixRange(v.resumeAt, NEVER);
        if (v.resumeAt <= end) {
            v.pauseAt = NEVER;  // the pause is over: one running span again
            v.resumeAt = NEVER;
        }
    }
}

void AudioMixer::MixStretched(Voice& v, float* out, int frames, float gain) {
    const AudioClip& clip = *v.clip;
    const auto length = static_cast<double>(clip.samples());
    const double step = v.stretcher->step();
    int done = 0;
    while (done < frames) {
        if (!v.stretcherStarted) {
            v.stretcher->Start(clip, v.position);
            v.stretcherStarted = true;
        }
        int n = frames - done;
        const double framesToEnd = (length - v.position) / step;
        if (framesToEnd < n) n = std::max(0, static_cast<int>(std::ceil(framesToEnd)));
        if (n > 0) {
            // Silence stretched is silence: only the place moves on.
            if (!clip.silent()) v.stretcher->Render(clip, out + 2 * done, n, gain);
            v.position += n * step;
            done += n;
        }
        if (v.position >= length - 1e-9) {
            if (!v.loop) {
                v.position = length;
                v.playing = false;
                v.finished = true;
                return;
            }
            v.position = std::fmod(std::max(v.position - length, 0.0), length);
            v.stretcherStarted = false;
        }
    }
}

void AudioMixer::MixVoice(Voice& v, float* out, int frames, float gain) {
    if (v.stretcher) {
        MixStretched(v, out, frames, gain);
        return;
    }
    const AudioClip& clip = *v.clip;
    const int channels = clip.channels();
    const double step = static_cast<double>(clip.frequency()) / outputSampleRate_;
    const auto length = static_cast<double>(clip.samples());
    if (step > MAX_RATE_RATIO || length <= 0 || clip.channels() > MAX_CLIP_CHANNELS) {
        v.playing = false;
        v.finished = true;
        v.position = length;
        return;
    }
    int done = 0;
    while (done < frames) {
        // Output frames until the block ends or the clip does.
        int n = std::min(frames - done, BLOCK_FRAMES);
        const double framesToEnd = (length - v.position) / step;
        if (framesToEnd < n) n = std::max(0, static_cast<int>(std::ceil(framesToEnd)));
        if (n > 0) {
            const auto first = static_cast<int64_t>(std::floor(v.position));
            const int need =
                static_cast<int>(std::floor(v.position + n * step)) - static_cast<int>(first) + 2;
            clip.ReadFrames(first, scratch_.data(), std::min(need, SCRATCH_FRAMES));
            // The clip's data is read per channel count; it is laid out with the clip's own channels.
            const int stride = clip.channels();
            for (int j = 0; j < n; ++j) {
                const double p = v.position + j * step - static_cast<double>(first);
                const int i = static_cast<int>(p);
                const auto f = static_cast<float>(p - i);
                const float* a = &scratch_[static_cast<size_t>(i) * static_cast<size_t>(stride)];
                const float* b = a + stride;
                float l = a[0] + (b[0] - a[0]) * f;
                float r = channels > 1 ? a[1] + (b[1] - a[1]) * f : l;
                out[2 * (done + j)] += l * gain;
                out[2 * (done + j) + 1] += r * gain;
            }
            v.position += n * step;
            done += n;
        }
        if (v.position >= length - 1e-9) {
            if (v.loop) {
                v.position = std::fmod(std::max(v.position - length, 0.0), length);
            } else {
                v.position = length;
                v.playing = false;
                v.finished = true;
                return;
            }
        }
    }
}

int AudioMixer::AcquireVoice() {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < voices_.size(); ++i) {
        if (!voices_[i].used) {
            voices_[i] = Voice{};
            voices_[i].used = true;
            rates_[i] = 1.0;
            return static_cast<int>(i);
        }
    }
    return -1;
}

void AudioMixer::ReleaseVoice(int voice) {
    if (voice < 0) return;
    Voice gone;  // its stretcher is freed after the lock is let go
    std::lock_guard lock(mutex_);
    std::swap(gone, voices_[static_cast<size_t>(voice)]);
    rates_[static_cast<size_t>(voice)] = 1.0;
}

std::unique_ptr<TimeStretcher> AudioMixer::MakeStretcher(int voice, const AudioClip* clip) const {
    const double rate = rates_[static_cast<size_t>(voice)];
    if (rate == 1.0 || !clip) return nullptr;
    return std::make_unique<TimeStretcher>(clip->frequency(), clip->channels(), outputSampleRate_, rate);
}

void AudioMixer::SetRate(int voice, double rate) {
    if (voice < 0 || !(rate > 0)) return;
    rate = std::clamp(rate, TimeStretcher::MIN_RATE, TimeStretcher::MAX_RATE);
    if (rates_[static_cast<size_t>(voice)] == rate) return;
    rates_[static_cast<size_t>(voice)] = rate;
    const AudioClip* clip = nullptr;
    {
        std::lock_guard lock(mutex_);
        clip = voices_[static_cast<size_t>(voice)].clip;
    }
    std::unique_ptr<TimeStretcher> stretcher = MakeStretcher(voice, clip);
    std::lock_guard lock(mutex_);
    Voice& v = voices_[static_cast<size_t>(voice)];
    std::swap(v.stretcher, stretcher);  // the old one is freed after the lock is let go
    v.stretcherStarted = false;
}

double AudioMixer::rate(int voice) const {
    return voice < 0 ? 1.0 : rates_[static_cast<size_t>(voice)];
}

int64_t AudioMixer::Play(int voice, const AudioClip* clip, double startFrame, float volume, bool loop,
                         int group, int64_t atOutputFrame) {
    if (voice < 0) return -1;
    // Made before the lock is taken: building a stretcher allocates and takes a while. One that fits is
    // kept (only the main thread changes which stretcher a voice has, so it may look without the lock).
    const TimeStretcher* current = voices_[static_cast<size_t>(voice)].stretcher.get();
    const bool keep = current && clip && current->rate() == rates_[static_cast<size_t>(voice)] &&
                      current->Fits(*clip, outputSampleRate_);
    std::unique_ptr<TimeStretcher> stretcher = keep ? nullptr : MakeStretcher(voice, clip);
    std::lock_guard lock(mutex_);
    Voice& v = voices_[static_cast<size_t>(voice)];
    if (!keep) std::swap(v.stretcher, stretcher);
    v.stretcherStarted = false;
    v.clip = clip;
    v.position = std::max(0.0, startFrame);
    v.volume = volume;
    v.loop = loop;
    v.group = group >= 0 && group < static_cast<int>(groups_.size()) ? group : MASTER;
    v.paused = false;
    v.startAt = std::max(atOutputFrame, nextFrame_);
    v.pauseAt = NEVER;
    v.resumeAt = NEVER;
    v.finished = clip == nullptr || v.position >= static_cast<double>(clip->samples());
    v.playing = !v.finished;
    if (v.finished && clip) v.position = static_cast<double>(clip->samples());
    return v.startAt;
}

int64_t AudioMixer::SetPaused(int voice, bool paused, int64_t atOutputFrame) {
    if (voice < 0) return -1;
    std::lock_guard lock(mutex_);
    Voice& v = voices_[static_cast<size_t>(voice)];
    if (v.paused == paused) return -1;
    v.paused = paused;
    const int64_t at = std::max(atOutputFrame, nextFrame_);
    if (paused) {
        // Paused again before the resume was mixed: the resume is called off and the pause goes on.
        if (v.resumeAt != NEVER && v.resumeAt >= nextFrame_) {
            v.resumeAt = NEVER;
            return v.pauseAt;
        }
        v.pauseAt = std::max(at, v.startAt);
        v.resumeAt = NEVER;
        return v.pauseAt;
    }
    v.resumeAt = std::max(at, v.pauseAt);
    return v.resumeAt;
}

void AudioMixer::Stop(int voice) {
    if (voice < 0) return;
    std::lock_guard lock(mutex_);
    Voice& v = voices_[static_cast<size_t>(voice)];
    v.clip = nullptr;  // its owner may now let it go
    v.playing = false;
    v.paused = false;
    v.pauseAt = NEVER;
    v.resumeAt = NEVER;
    v.finished = false;
    v.position = 0;
}

void AudioMixer::SetPosition(int voice, double clipFrame) {
    if (voice < 0) return;
    std::lock_guard lock(mutex_);
    Voice& v = voices_[static_cast<size_t>(voice)];
    double length = v.clip ? static_cast<double>(v.clip->samples()) : 0;
    v.position = std::clamp(clipFrame, 0.0, length);
    v.stretcherStarted = false;  // a stretched voice starts over from its new place
}

void AudioMixer::SetVolume(int voice, float volume) {
    if (voice < 0) return;
    std::lock_guard lock(mutex_);
    voices_[static_cast<size_t>(voice)].volume = volume;
}

void AudioMixer::SetLoop(int voice, bool loop) {
    if (voice < 0) return;
    std::lock_guard lock(mutex_);
    voices_[static_cast<size_t>(voice)].loop = loop;
}

void AudioMixer::SetGroup(int voice, int group) {
    if (voice < 0) return;
    std::lock_guard lock(mutex_);
    voices_[static_cast<size_t>(voice)].group =
        group >= 0 && group < static_cast<int>(groups_.size()) ? group : MASTER;
}

AudioMixer::VoiceState AudioMixer::GetVoiceState(int voice) const {
    if (voice < 0) return {};
    std::lock_guard lock(mutex_);
    const Voice& v = voices_[static_cast<size_t>(voice)];
    return {v.playing && !v.paused, v.paused, v.finished, v.position, v.startAt};
}

}  // namespace engine
