// The desktop's rewarded videos: a short full-screen animation with its own music and a countdown,
// played by a RewardedVideoPlayer over the active scene. Watching to the end answers Finished; its
// close button answers Skipped. With `available` false (no fill) every request answers NotReady.
#pragma once

#include "engine/ads/RewardedVideoService.h"
#include "engine/runtime/Object.h"

namespace engine {

class RewardedVideoPlayer;

class DesktopRewardedVideo : public RewardedVideoService {
public:
    struct Options {
        double seconds = 6;     // length of the video on the frame clock
        bool available = true;  // false: "no video available"
    };

    explicit DesktopRewardedVideo(Options options) : options_(options) {}

    bool IsReady(const std::string& placementId) const override;
    void Show(const std::string& placementId, Completion onFinished) override;

    void SetAvailable(bool available) { options_.available = available; }
    // The video being shown, else null.
    RewardedVideoPlayer* Playing() const { return playing_.Get(); }

private:
    Options options_;
    Ref<RewardedVideoPlayer> playing_;
};

}  // namespace engine
