// The ad service's settings for the menu and the outcome of each ad as events: a rewarded video watched
// to the end raises rewardedVideoShownEvent; one that broke raises rewardedVideoErrorEvent; none to show
// raises rewardedVideoNotReadyEvent. Closing a video early raises nothing: no reward, no complaint.
#pragma once

#include <memory>

#include "engine/ads/AdShowResult.h"
#include "engine/runtime/Component.h"

namespace Quillon::SO {
class GameEvent;
}

class AdScript : public engine::Component {
public:
    static constexpr const char* interstitialPlacementId = "interstitial";
    static constexpr const char* rewardedVideoPlacementId = "GemRequest";

    // Authored.
    std::shared_ptr<Quillon::SO::GameEvent> interstitialAdShownEvent, interstitialNotReadyEvent,
        rewardedVideoShownEvent, rewardedVideoErrorEvent, rewardedVideoNotReadyEvent;
    bool debugMode = false;

    void Start() override;
    // Shows the rewarded video of rewardedVideoPlacementId; its outcome comes as one of the events.
    void ShowRewardedVideo();
    // The desktop has no full-screen ads between screens: always not ready.
    void ShowInterstitialAd();
    // Raises the event that belongs to `result`.
    void HandleShowResult(engine::AdShowResult result);

    bool showing() const { return showing_; }

private:
    bool showing_ = false;
};
