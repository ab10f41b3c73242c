// The platform's rewarded videos: a full-screen video for a placement, whose outcome arrives once, on
// the main thread, when it has ended. One service is current per process (none: no video is ever ready).
//   if (auto* ads = RewardedVideoService::Current())
//       ads->Show("GemRequest", [](AdShowResult r) { if (r == AdShowResult::Finished) … reward … });
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/ads/AdShowResult.h"

namespace engine {

class RewardedVideoService {
public:
    using Completion = std::function<void(AdShowResult)>;

    virtual ~RewardedVideoService() = default;
    virtual bool IsReady(const std::string& placementId) const = 0;
    // Shows the video, or answers NotReady (on a later frame) when there is none.
    virtual void Show(const std::string& placementId, Completion onFinished) = 0;
    // The test mode of the ad network: test videos, no revenue.
    bool testMode = false;

    static RewardedVideoService* Current();
    static void SetCurrent(std::shared_ptr<RewardedVideoService> service);
};

}  // namespace engine
