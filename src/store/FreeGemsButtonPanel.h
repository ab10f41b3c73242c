// The menu's free-gems button: shows the free-gem tickets left ("2/3", or "come back tomorrow" at 0);
// pressed with a ticket it plays a rewarded video, and the video watched to the end claims the daily
// gems from the backend for one ticket.
#pragma once

#include <memory>
#include <string>

#include "core/ValueReference.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"

namespace engine {
class Text;
}

namespace Quillon::SO {
class GameEvent;
}

class AdScript;
class LoadingPopupPanel;

class FreeGemsButtonPanel : public engine::Component {
public:
    // Authored.
    Quillon::SO::IntReference freeGemTicket;
    engine::Ref<engine::Text> gemCountText, buttonText;
    std::string buttonLabel;  // the button's own text while tickets are left
    engine::Ref<AdScript> adScript;
    engine::Ref<LoadingPopupPanel> loadingPopup;
    // Raised after gems were granted, so the wallet is read again (the menu controller's refresh).
    std::shared_ptr<Quillon::SO::GameEvent> gemsGrantedEvent;

    void RequestFreeGem();
    void UpdateFreeGemTicketCount(int count);
    void RequestFreeGemFromPlayFab();
    void HandleRewardedVideoErrorEvent();
};
