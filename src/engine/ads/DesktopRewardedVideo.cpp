#include "engine/ads/DesktopRewardedVideo.h"

#include "engine/ads/RewardedVideoPlayer.h"
#include "engine/app/Log.h"
#include "engine/app/MainThreadQueue.h"

namespace engine {

bool DesktopRewardedVideo::IsReady(const std::string&) const {
    return options_.available && !playing_;
}

void DesktopRewardedVideo::Show(const std::string& placementId, Completion onFinished) {
    if (!IsReady(placementId)) {
        Log::Info("Rewarded video: no video available for " + placementId);
        MainThreadQueue::Post([onFinished = std::move(onFinished)] {
            if (onFinished) onFinished(AdShowResult::NotReady);
        });
        return;
    }
    Log::Info("Rewarded video: showing " + placementId + (testMode ? " (test mode)" : ""));
    playing_ = RewardedVideoPlayer::Show(options_.seconds, std::move(onFinished));
}

}  // namespace engine
