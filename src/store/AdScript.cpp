/*
 * Passes a rewarded-video request to the current ad service and turns the result it calls back
 * with into game events. showing_ goes up before Show and comes down in HandleShowResult, and
 * requests made in between are ignored. An event that was left unassigned is skipped.
 */
#include "store/AdScript.h"

#include "core/GameEvent.h"
#include "engine/ads/RewardedVideoService.h"
#include "engine/app/Log.h"
#include "engine/runtime/Object.h"

namespace {
void Raise(const std::shared_ptr<Quillon::SO::GameEvent>& event) {
    if (event) event->Raise();
}
}  // namespace

void AdScript::Start() {
    if (engine::RewardedVideoService* ads = engine::RewardedVideoService::Current())
        ads->testMode = debugMode;
}

void AdScript::ShowRewardedVideo() {
    if (showing_) return;  // one video at a time
    engine::RewardedVideoService* ads = engine::RewardedVideoService::Current();
    if (!ads || !ads->IsReady(rewardedVideoPlacementId)) {
        engine::Log::Info("AdScript: no rewarded video is ready");
        Raise(rewardedVideoNotReadyEvent);
        return;
    }
    // Set before Show, so a result delivered from inside that call still clears the flag; set
    // afterwards, it would stay up and block later videos.
    showing_ = true;
    engine::Ref<AdScript> self(this);
    ads->Show(rewardedVideoPlacementId, [self](engine::AdShowResult result) {
        if (AdScript* script = self.Get()) script->HandleShowResult(result);
    });
}

void AdScript::ShowInterstitialAd() {
    Raise(interstitialNotReadyEvent);
}

void AdScript::HandleShowResult(engine::AdShowResult result) {
    // Cleared before an event is raised, so a listener may start the next video from its handler.
    showing_ = false;
    engine::Log::Info("AdScript: rewarded video " + std::string(engine::ToName(result)));
    switch (result) {
        case engine::AdShowResult::Finished:
            Raise(rewardedVideoShownEvent);
            break;
        case engine::AdShowResult::Failed:
            Raise(rewardedVideoErrorEvent);
            break;
        case engine::AdShowResult::NotReady:
            Raise(rewardedVideoNotReadyEvent);
            break;
        case engine::AdShowResult::Skipped:
            break;  // closed early: no reward
    }
}
