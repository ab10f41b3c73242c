// The menu's free-gems button: shows the free-gem tickets left ("2/3", or "come back tomorrow" at 0);
// pressed with a ticket it plays a rewarded video, and the video watched to the end claims the daily
// gems from the backend for one ticket. Its label follows a change of language while it is shown, drawn
// smaller when the language's text is wider than the button.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/ValueReference.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "ui/ILocalizationComponent.h"
#include "ui/LanguageFollower.h"
#include "ui/WordIDs.h"

namespace engine {
class Text;
}

namespace Quillon::SO {
class GameEvent;
}

class AdScript;
class LoadingPopupPanel;

class FreeGemsButtonPanel : public engine::Component, public ILocalizationComponent {
public:
    // Authored.
    Quillon::SO::IntReference freeGemTicket;
    engine::Ref<engine::Text> gemCountText, buttonText;
    WordIDs buttonWord = WordIDs::FREE_GEMS;  // the button's own text while tickets are left
    std::string buttonLabel;                  // that text in the current language
    float labelWidth = 0;     // the label's width in interface units; 0: texts are never made smaller
    float labelFontSize = 0;  // the label's size for a text that fits
    engine::Ref<AdScript> adScript;
    engine::Ref<LoadingPopupPanel> loadingPopup;
    // Raised after gems were granted, so the wallet is read again (the menu controller's refresh).
    std::shared_ptr<Quillon::SO::GameEvent> gemsGrantedEvent;

    void RequestFreeGem();
    void UpdateFreeGemTicketCount(int count);
    void RequestFreeGemFromPlayFab();
    void HandleRewardedVideoErrorEvent();

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Fetches the label again in the current language, keeping what the count shows.
    void Refresh() override;

private:
    void ShowLabel();
    void FitLabel(engine::Text& label) const;

    std::optional<int> shownCount_;  // none until the wallet has told the tickets
    LanguageFollower follower_;
    bool started_ = false;
};
