// Claims the daily gems without a video, for one free-gem ticket, and tells the player how many gems
// arrived (the wallet read before and after the claim).
#pragma once

#include <memory>

#include "core/ValueReference.h"
#include "engine/runtime/Component.h"

namespace Quillon::SO {
class GameEvent;
}

class DailyRewardManager : public engine::Component {
public:
    static DailyRewardManager* Instance() { return instance_; }

    // Authored; not read by its operations.
    Quillon::SO::IntReference freeGemTicket;
    // Raised after gems were granted, so the wallet is read again.
    std::shared_ptr<Quillon::SO::GameEvent> gemsGrantedEvent;

    void Awake() override;
    void OnDestroy() override;
    void RequestFreeGem();

private:
    void Claim(int64_t gemsBefore);
    void Announce(int64_t gemsBefore);

    static DailyRewardManager* instance_;
};
