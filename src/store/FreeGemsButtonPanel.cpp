/*
 * Keeps the free-gems button's count and label current and runs the two halves of a claim.
 * RequestFreeGem checks the tickets and starts the video; the backend claim is a separate call,
 * RequestFreeGemFromPlayFab, which does not look at the tickets itself. loadingPopup doubles as
 * the sign that a claim is running, so both tests of it depend on its being reset after the
 * answer. Label changes go through ShowLabel, which picks the text from the last count and fits
 * its size.
 */
#include "store/FreeGemsButtonPanel.h"

#include "backend/BackendAPI.h"
#include "core/GameEvent.h"
#include "engine/app/Log.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMetrics.h"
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

void FreeGemsButtonPanel::OnEnable() {
    // Follows the language only once, even if the panel is enabled again while still following.
    if (!follower_.following()) {
        engine::Ref<FreeGemsButtonPanel> self(this);
        follower_.Follow([self] {
            if (FreeGemsButtonPanel* panel = self.Get()) panel->Refresh();
        });
    }
    // The language may have changed while the button was hidden.
    if (started_) Refresh();
}

void FreeGemsButtonPanel::Start() {
    // OnEnable comes before Start the first time, so this flag leaves the first refresh to Start;
    // later enables refresh at once.
    started_ = true;
    Refresh();
}

void FreeGemsButtonPanel::OnDisable() {
    follower_.Stop();
}

void FreeGemsButtonPanel::OnDestroy() {
    follower_.Stop();
}

void FreeGemsButtonPanel::Refresh() {
    buttonLabel = Localization::GetText(buttonWord);
    ShowLabel();
}

void FreeGemsButtonPanel::ShowLabel() {
    engine::Text* t = buttonText.Get();
    if (!t) return;
    // Tickets that came back (recharged) after an empty count bring the button's own text back.
    const bool empty = shownCount_ && *shownCount_ <= 0;
    t->text = empty ? Localization::GetText(WordIDs::BUTTON_COME_BACK_TOMORROW) : buttonLabel;
    FitLabel(*t);
}

void FreeGemsButtonPanel::FitLabel(engine::Text& label) const {
    if (labelWidth <= 0 || labelFontSize <= 0) return;
    // Widths grow with the glyph size, so one measure at the full size gives the size that fits.
    const float width = engine::TextMetrics::Width(label.text, label.font, labelFontSize);
    // The size shrinks in proportion to the excess. With a label width of 200 and a size of 40, a
    // text measured at 250 is drawn at 40 * 200 / 250 = 32. A text that fits returns to the full
    // size, so an earlier reduction does not stick.
    label.fontSize = width > labelWidth ? labelFontSize * labelWidth / width : labelFontSize;
}

void FreeGemsButtonPanel::UpdateFreeGemTicketCount(int count) {
    freeGemTicket = count;
    // Kept apart from freeGemTicket, which has a value even before the first update and so cannot
    // tell "not known yet" from a real count.
    shownCount_ = count;
    if (engine::Text* t = gemCountText.Get()) t->text = count > 0 ? std::to_string(count) + "/3" : "";
    ShowLabel();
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
    // Shared by both outcomes and run first in each, so the loading popup is gone before the
    // message popup opens.
    auto closeLoading = [self] {
        FreeGemsButtonPanel* panel = self.Get();
        if (!panel) return;
        if (LoadingPopupPanel* popup = panel->loadingPopup.Get()) popup->Close();
        // Emptying the reference lets the next request through.
        panel->loadingPopup.Reset();
    };
    BackendAPI::GetDailyGems(
        [self, closeLoading](const PlayFabResult&) {
            closeLoading();
            // The event needs the panel, but the message does not: the player is told of the gems
            // even if the panel has gone.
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
