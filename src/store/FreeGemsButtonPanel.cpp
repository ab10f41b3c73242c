#include "store/FreeGemsButtonPanel.h"

#include "backend/BackendAPI.h"
#include "core/GameEvent.h"
#include "engine/app/Log.h"
#include "engine/ui/Text.h"
#include "store/AdScript.h"
#include "ui/LoadingPopupPanel.h"
#include "ui/Localization.h"
#include "ui/PopupSpawner.h"
#include "ui/SimplePopupPanel.h"

namespace {

void ShowMessage(const std::string& text) {
    PopupSpawner* spawner = PopupSpawner::Instance();
    if (!spawner) return;
    if (SimplePopupPanel* popup = spawner->SpawnSimplePopup())
        if (engine::Text* t = popup->contentText.Get()) t->text = text;
}

}  // namespace

void FreeGemsButtonPanel::UpdateFreeGemTicketCount(int count) {
    freeGemTicket = count;
    if (engine::Text* t = gemCountText.Get()) t->text = std::to_string(count) + "/3";
    if (count <= 0) {
        if (engine::Text* t = buttonText.Get())
            t->text = Localization::GetText(WordIDs::BUTTON_COME_BACK_TOMORROW);
        if (engine::Text* t = gemCountText.Get()) t->text.clear();
    } else if (engine::Text* t = buttonText.Get()) {
        t->text = buttonLabel;  // tickets came back (recharged) after an empty count
    }
}

void FreeGemsButtonPanel::RequestFreeGem() {
    if (freeGemTicket.value() <= 0) {
        ShowMessage(Localization::GetText(WordIDs::TOOLTIP_COME_BACK_TOMORROW));
        return;
    }
    if (loadingPopup) return;  // a claim is on its way
    if (AdScript* ads = adScript.Get()) ads->ShowRewardedVideo();
}

void FreeGemsButtonPanel::RequestFreeGemFromPlayFab() {
    if (loadingPopup) return;  // one claim per video
    if (PopupSpawner* spawner = PopupSpawner::Instance()) loadingPopup = spawner->SpawnMiniLoadingPopup();
    engine::Ref<FreeGemsButtonPanel> self(this);
    auto closeLoading = [self] {
        FreeGemsButtonPanel* panel = self.Get();
        if (!panel) return;
        if (LoadingPopupPanel* popup = panel->loadingPopup.Get()) popup->Close();
        panel->loadingPopup.Reset();
    };
    BackendAPI::GetDailyGems(
        [self, closeLoading](const PlayFabResult&) {
            closeLoading();
            if (FreeGemsButtonPanel* panel = self.Get(); panel && panel->gemsGrantedEvent)
                panel->gemsGrantedEvent->Raise();
            ShowMessage(Localization::GetText(WordIDs::TOOLTIP_GEM_REWARDED));
        },
        [closeLoading](const PlayFabError& error) {
            closeLoading();
            engine::Log::Info("GetDailyGems: Error");
            engine::Log::Error(error.GenerateErrorReport());
            ShowMessage(Localization::GetText(WordIDs::ERROR) + " (" + std::to_string(error.Error) +
                        "): " + Localization::GetText(WordIDs::TOOLTIP_GEM_ERROR));
        });
}

void FreeGemsButtonPanel::HandleRewardedVideoErrorEvent() {
    ShowMessage(Localization::GetText(WordIDs::ERROR) + ": " +
                Localization::GetText(WordIDs::TOOLTIP_GEM_ERROR));
}
