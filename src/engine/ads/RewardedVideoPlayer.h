// One desktop rewarded video on screen: a full-screen animation (pulsing equalizer bars, a title, a
// progress line), its own riff through the "SFX" group, a countdown to the reward and a close button.
// It answers once: Finished when the countdown ends, Skipped when closed (or taken down with its scene).
#pragma once

#include <functional>
#include <vector>

#include "engine/ads/AdShowResult.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"

namespace engine {

class AudioClip;
class AudioSource;
class Button;
class Image;
class Text;
class GameObject;

class RewardedVideoPlayer : public Component {
public:
    static constexpr int SORTING_ORDER = 110;  // above every screen, popup and store sheet

    Ref<Text> countdownText;
    Ref<Button> closeButton;
    Ref<Image> progress;
    Ref<AudioSource> sound;

    // Builds the video as a root of the active scene and starts it.
    static RewardedVideoPlayer* Show(double seconds, std::function<void(AdShowResult)> onFinished);
    // The video's music: `seconds` of a distorted riff, 48 kHz stereo.
    static std::shared_ptr<const AudioClip> MakeRiff(double seconds);

    void Update() override;
    void Close();
    void OnDestroy() override;

    double elapsedSeconds() const { return elapsed_; }
    double lengthSeconds() const { return seconds_; }

private:
    // Countdown, progress line and bars for the time elapsed.
    void Refresh();
    void Finish(AdShowResult result);

    std::vector<Ref<GameObject>> bars_;
    std::vector<Ref<Image>> barImages_;
    std::function<void(AdShowResult)> onFinished_;
    double seconds_ = 0, elapsed_ = 0;
    bool answered_ = false;
};

}  // namespace engine
