/*
 * Claims the daily gems in three chained backend calls: RequestFreeGem reads the wallet, Claim
 * asks for the gems and Announce reads the wallet again to tell the difference. The first balance
 * travels through the callbacks as an argument, so the object keeps no state of a claim. A failed
 * wallet read only costs the exact number in the message, while a failed claim ends the chain with
 * a log entry.
 */
#include "store/DailyRewardManager.h"

#include <string>

#include "backend/BackendAPI.h"
#include "core/GameEvent.h"
#include "engine/app/Log.h"
#include "engine/ui/Text.h"
#include "ui/Localization.h"
#include "ui/PopupSpawner.h"
#include "ui/SimplePopupPanel.h"

DailyRewardManager* DailyRewardManager::instance_ = nullptr;

namespace {

// Stands for a balance that could not be read; a plain 0 would not do, because an empty wallet is
// a valid balance.
constexpr int64_t UNKNOWN = -1;

int64_t GemsOf(const PlayFabResult& r) {
    const nlohmann::json wallet = r.data.value("VirtualCurrency", nlohmann::json::object());
    if (!wallet.is_object() || !wallet.contains("GM") || !wallet["GM"].is_number_integer()) return UNKNOWN;
    return wallet["GM"].get<int64_t>();
}

void ShowMessage(const std::string& text) {
    PopupSpawner* spawner = PopupSpawner::Instance();
    if (!spawner) return;
    if (SimplePopupPanel* popup = spawner->SpawnSimplePopup())
        if (engine::Text* t = popup->contentText.Get()) t->text = text;
}

}  // namespace

void DailyRewardManager::Awake() {
    // The first manager to awake stays the instance; a later one does not replace it, and its
    // OnDestroy leaves the pointer alone.
    if (!instance_) instance_ = this;
}

void DailyRewardManager::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void DailyRewardManager::RequestFreeGem() {
    engine::Ref<DailyRewardManager> self(this);
    BackendAPI::GetUserInventory(
        [self](const PlayFabResult& r) {
            if (DailyRewardManager* m = self.Get()) m->Claim(GemsOf(r));
        },
        [self](const PlayFabError&) {
            // The claim goes ahead without a starting balance, and the message then names no
            // amount.
            if (DailyRewardManager* m = self.Get()) m->Claim(UNKNOWN);
        });
}

void DailyRewardManager::Claim(int64_t gemsBefore) {
    engine::Ref<DailyRewardManager> self(this);
    BackendAPI::GetDailyGems(
        [self, gemsBefore](const PlayFabResult&) {
            DailyRewardManager* m = self.Get();
            if (!m) return;
            if (m->gemsGrantedEvent) m->gemsGrantedEvent->Raise();
            m->Announce(gemsBefore);
        },
        [](const PlayFabError& error) {
            engine::Log::Info("GetDailyGems: Error");
            engine::Log::Error(error.GenerateErrorReport());
        });
}

void DailyRewardManager::Announce(int64_t gemsBefore) {
    BackendAPI::GetUserInventory(
        [gemsBefore](const PlayFabResult& r) {
            const int64_t after = GemsOf(r);
            // The amount is given only when both reads worked and the balance did not fall, as it
            // could if gems were spent in between. With 120 before and 125 after, the message says
            // 5.
            if (gemsBefore == UNKNOWN || after == UNKNOWN || after < gemsBefore) {
                ShowMessage(Localization::GetText(WordIDs::TOOLTIP_GEM_REWARDED));
                return;
            }
            ShowMessage(
                Localization::Format(WordIDs::TOOLTIP_GEMS_AWARDED, {std::to_string(after - gemsBefore)}));
        },
        [](const PlayFabError&) { ShowMessage(Localization::GetText(WordIDs::TOOLTIP_GEM_REWARDED)); });
}
