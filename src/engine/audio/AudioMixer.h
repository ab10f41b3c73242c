// The mixer that runs inside the audio device's callback: a fixed set of voices (one per playing
// AudioSource) summed into float stereo frames through groups Master <- Music, SFX. Each group's volume
// is an exposed parameter in dB ("MasterVolume", "MusicVolume", "SFXVolume"). Mix never allocates.
// Voices are controlled from the main thread; a short lock guards the shared voice table.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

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
    void SetOutputSampleRate(int hz) { outputSampleRate_ = hz; }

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

    // Adds `frames` stereo frames of every playing voice into `out` (2 × frames floats, overwritten).
    void Mix(float* out, int frames);

    // Voices, main thread. A voice plays `clip` (kept alive by its caller) from `startFrame` of the clip.
    struct VoiceState {
        bool playing = false;  // advancing (not paused, not finished)
        bool paused = false;
        bool finished = false;      // reached the clip's end without loop
        double positionFrames = 0;  // in clip frames
    };
    int AcquireVoice();
    void ReleaseVoice(int voice);
    void Play(int voice, const AudioClip* clip, double startFrame, float volume, bool loop, int group);
    void SetPaused(int voice, bool paused);
    void Stop(int voice);
    void SetPosition(int voice, double clipFrame);
    void SetVolume(int voice, float volume);
    void SetLoop(int voice, bool loop);
    void SetGroup(int voice, int group);
    VoiceState GetVoiceState(int voice) const;

private:
    struct Group {
        std::string name;
        int parent = -1;
        std::string parameter;
        float dB = 0;
    };
    struct Voice {
        bool used = false;
        const AudioClip* clip = nullptr;
        bool playing = false;
        bool paused = false;
        bool finished = false;
        bool loop = false;
        float volume = 1;
        int group = MASTER;
        double position = 0;
    };
    void MixVoice(Voice& v, float* out, int frames, float gain);

    int outputSampleRate_;
    mutable std::mutex mutex_;
    std::vector<Group> groups_;
    std::array<Voice, MAX_VOICES> voices_{};
    std::array<float, MAX_GROUPS> gainScratch_{};
    std::vector<float> scratch_;  // clip frames of one block, sized at construction
};

}  // namespace engine
