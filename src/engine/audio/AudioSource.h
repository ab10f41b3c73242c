// A player of one clip on a scene object. Play starts from `time` as set while stopped (0 by default);
// Pause keeps the position and UnPause resumes it; Stop returns to 0. Position and isPlaying follow the
// frames the device has consumed: a clip that reaches its end stops, and its time stays at its length.
//
// Every start, pause and resume lands on an output sample frame. The scheduled forms take an audio clock
// time (AudioSettings::dspTime seconds) and return the clock time at which the change is heard, exact to
// the frame: the next buffer's first frame when the time asked for has already been mixed.
//   const double zero = source->PlayScheduled(AudioSettings::dspTime());  // clip start heard at `zero`
#pragma once

#include <memory>
#include <string>

#include "engine/runtime/Component.h"

namespace engine {

class AudioClip;

class AudioSource : public Component {
public:
    AudioSource() = default;
    ~AudioSource() override;

    // Replacing the clip stops the source.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }

    void Play();
    void Pause();
    void UnPause();
    // Returns the audio clock time at which the clip's start position is heard (−1 without a clip/voice).
    double PlayScheduled(double dspTime);
    // Return the audio clock time at which the voice falls silent / sounds again; −1 when nothing changes.
    double PauseScheduled(double dspTime);
    double UnPauseScheduled(double dspTime);
    void Stop();

    // Playing and not paused, and the clip has not reached its end.
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Playback position in seconds of the clip.
    double time() const;
    void SetTime(double seconds);

    float volume() const { return volume_; }
    void SetVolume(float volume);
    // Only 1 is supported for now: clips play at their own rate.
    float pitch = 1;
    // How many times as fast the clip plays, with its pitch kept (time-stretched); 1 = as recorded.
    // time() counts clip seconds, so it advances `rate` clip seconds per second of the audio clock.
    double playbackRate() const { return rate_; }
    void SetPlaybackRate(double rate);
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    // Name of the mixer group ("Music", "SFX", "Master"); unknown names play through Master.
    const std::string& outputGroup() const { return outputGroup_; }
    void SetOutputGroup(std::string group);
    bool playOnAwake = false;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    int EnsureVoice();
    static int64_t FrameAt(double dspTime);
    static double DspTimeOf(int64_t frame);
    std::shared_ptr<const AudioClip> clip_;
    float volume_ = 1;
    bool loop_ = false;
    std::string outputGroup_ = "Master";
    int voice_ = -1;
    bool paused_ = false;
    double startSeconds_ = 0;  // where Play starts from
    double rate_ = 1;
};

}  // namespace engine
