// The mixer that runs inside the audio device's callback: a fixed set of voices (one per playing
// AudioSource) summed into float stereo frames through groups Master <- Music, SFX, then through the
// master bus's limiter, so the output never clips. Each group's volume is an exposed parameter in dB
// ("SETTING_MASTER_VOLUME", "SETTING_MUSIC_VOLUME", "SETTING_SFX_VOLUME": the
// names of the volume settings that drive them). Mix never allocates.
//
// Output frames are numbered as the device's clock numbers them (frames handed since the device opened),
// so a voice can start, pause and resume on an exact output frame: Play, SetPaused and the scheduled
// forms return the frame at which the change is heard, never earlier than the next frame to be mixed.
// The clock reads frame F at dspTime F / rate, so a caller knows exactly when sample 0 sounds.
// Voices are controlled from the main thread; a short lock guards the shared voice table.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Limiter.h"
#include "engine/audio/TimeStretcher.h"

namespace engine {

class AudioClip;

class AudioMixer {
public:
    static constexpr int MAX_VOICES = 64;
    static constexpr int MAX_GROUPS = 8;
    static constexpr int BLOCK_FRAMES = 256;
    // At or below this level a group is silent.
    static constexpr float MIN_DB = -80.0f;
    static constexpr int MASTER = 0;

    explicit AudioMixer(int outputSampleRate = 48000);

    int outputSampleRate() const { return outputSampleRate_; }
    void SetOutputSampleRate(int hz);

    // Groups. "Master", "Music", "SFX" exist from the start; names compare exactly.
    int AddGroup(std::string name, int parent, std::string exposedParameter);
    int FindGroup(std::string_view name) const;
    const std::string& groupName(int group) const { return groups_[static_cast<size_t>(group)].name; }
    // Exposed parameters, in dB.
    bool SetFloat(std::string_view parameter, float dB);
    bool GetFloat(std::string_view parameter, float& dB) const;
    // Linear gain of a group including its parents.
    float EffectiveGain(int group) const;
    static float DbToGain(float dB);
    // The level of a linear gain (a volume slider's value): 20·log10(gain), and MIN_DB (silence) at 0.
    static float GainToDb(float gain);

    // Mixes output frames [firstFrame, firstFrame + frames) of every playing voice into `out`
    // (2 × frames floats, overwritten). The device passes its clock's frames handed before the buffer.
    void Mix(float* out, int frames, int64_t firstFrame);
    // The same, continuing right after the previous buffer.
    void Mix(float* out, int frames);
    // The first output frame of the next buffer to be mixed: the earliest a change can be heard.
    int64_t nextFrame() const;

    // Voices, main thread. A voice plays `clip` (kept alive by its caller) from `startFrame` of the clip.
    struct VoiceState {
        bool playing = false;  // advancing (not paused, not finished)
        bool paused = false;
        bool finished = false;      // reached the clip's end without loop
        double positionFrames = 0;  // in clip frames
        int64_t startFrame = -1;    // output frame at which the last Play is (or will be) heard
    };
    static constexpr int64_t AS_SOON_AS_POSSIBLE = -1;
    int AcquireVoice();
    void ReleaseVoice(int voice);
    // Plays from clip frame `startFrame`, heard from output frame `atOutputFrame` on (or the next frame
    // mixed, if that is later). Returns the output frame at which `startFrame` is heard.
    int64_t Play(int voice, const AudioClip* clip, double startFrame, float volume, bool loop, int group,
                 int64_t atOutputFrame = AS_SOON_AS_POSSIBLE);
    // Pauses (the voice falls silent and keeps its place) or resumes at output frame `atOutputFrame`, or the
    // next frame mixed if that is later; never before the voice has started or its pause began. Returns
    // the output frame at which the change is heard; −1 when nothing changes (already in that state).
    // A pause asked for before a scheduled resume has been mixed calls the resume off and returns the
    // frame the standing pause began at.
    int64_t SetPaused(int voice, bool paused, int64_t atOutputFrame = AS_SOON_AS_POSSIBLE);
    void Stop(int voice);
    void SetPosition(int voice, double clipFrame);
    void SetVolume(int voice, float volume);
    void SetLoop(int voice, bool loop);
    void SetGroup(int voice, int group);
    // Plays the voice `rate` times as fast with its pitch kept (time-stretched; 1 = as recorded). Takes
    // effect at the next Play, or at once from the voice's place when it is playing. Main thread.
    void SetRate(int voice, double rate);
    double rate(int voice) const;
    VoiceState GetVoiceState(int voice) const;

private:
    struct Group {
        std::string name;
        int parent = -1;
        std::string parameter;
        float dB = 0;
    };
    static constexpr int64_t NEVER = INT64_MAX;
    struct Voice {
        bool used = false;
        const AudioClip* clip = nullptr;
        bool playing = false;
        bool paused = false;  // as asked; takes effect at pauseAt
        int64_t startAt = 0;  // output frames: first one heard, pause begins, play resumes
        int64_t pauseAt = NEVER;
        int64_t resumeAt = NEVER;
        bool finished = false;
        bool loop = false;
        float volume = 1;
        int group = MASTER;
        double position = 0;
        // Time-stretched voices: the stretcher, and whether it has been started at `position`.
        std::unique_ptr<TimeStretcher> stretcher;
        bool stretcherStarted = false;
    };
    void MixVoice(Voice& v, float* out, int frames, float gain);
    void MixStretched(Voice& v, float* out, int frames, float gain);
    // A stretcher for `clip` at the voice's rate, made outside the lock (null at rate 1).
    std::unique_ptr<TimeStretcher> MakeStretcher(int voice, const AudioClip* clip) const;
    // Mixes the parts of [first, first + frames) in which the voice sounds.
    void Renumber(int64_t shift);
    void MixScheduled(Voice& v, float* out, int frames, int64_t first, float gain);

    int outputSampleRate_;
    mutable std::mutex mutex_;
    std::vector<Group> groups_;
    std::array<Voice, MAX_VOICES> voices_{};
    std::array<double, MAX_VOICES> rates_{};  // main thread only: each voice's rate as asked
    std::array<float, MAX_GROUPS> gainScratch_{};
    std::vector<float> scratch_;  // clip frames of one block, sized at construction
    int64_t nextFrame_ = 0;
    Limiter limiter_;
};

}  // namespace engine
