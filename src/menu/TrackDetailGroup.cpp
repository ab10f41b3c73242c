#include "menu/TrackDetailGroup.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "backend/BackendAPI.h"
#include "backend/PlayFabError.h"
#include "content/BackgroundMusicManager.h"
#include "content/ContentIds.h"
#include "core/SaveData.h"
#include "core/Stats.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/audio/AudioSource.h"
#include "engine/catalog/AssetResolver.h"
#include "engine/runtime/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "gameplay/replay/ReplayLibrary.h"
#include "records/Track.h"
#include "menu/MenuUIController.h"
#include "menu/TrackListItem.h"
#include "menu/TrackListPanel.h"
#include "menu/TrackLock.h"
#include "ui/GradeBadge.h"
#include "ui/Localization.h"
#include "ui/PopupSpawner.h"
#include "ui/SimplePopupPanel.h"
#include "ui/TrackInfoPopupPanel.h"
#include "ui/UnlockPopupPanel.h"

namespace {

constexpr int INSUFFICIENT_FUNDS = 1059;

void SetActive(engine::Component* c, bool active) {
    if (c) c->gameObject().SetActive(active);
}

void ShowMessage(const std::string& content) {
    PopupSpawner* spawner = PopupSpawner::Instance();
    if (!spawner) return;
    if (SimplePopupPanel* popup = spawner->SpawnSimplePopup()) {
        if (engine::Text* t = popup->titleText.Get()) t->text.clear();
        if (engine::Text* t = popup->contentText.Get()) t->text = content;
    }
}

std::string ThresholdText(const nlohmann::json* dict, const char* key) {
    if (!dict || !dict->contains(key)) return "> ";
    const nlohmann::json& value = (*dict)[key];
    return "> " + (value.is_string() ? value.get<std::string>() : value.dump());
}

}  // namespace

void TrackDetailGroup::OnDestroy() {
    excerptLoad_.Release();
}

void TrackDetailGroup::SetDetail(std::shared_ptr<const Track> track, bool previewAtOnce) {
    if (!track) return;
    selectedTrack = std::move(track);
    FadeOutExcerpt();
    ++selectionSerial_;
    previewCountdown_ = previewAtOnce ? 0 : previewDelaySeconds;
    if (previewAtOnce) StartExcerptLoad();
    HidePlayButton();

    if (TrackLock::IsPlayable(*selectedTrack)) {
        if (!TrackLock::IsFreeWorld(selectedTrack->world.get()))
            selectedTrackSalePrice = selectedTrackListPrice = -1;
        ShowPlayButton();
    } else {
        const UnlockTrackRecord record = TrackLock::Record(*selectedTrack);
        selectedTrackSalePrice = record.salePrice;
        selectedTrackListPrice = record.listPrice;
        if (engine::Text* t = listPriceText.Get()) t->text = std::to_string(record.listPrice);
        const bool onSale = record.listPrice != record.salePrice;
        if (onSale) {
            if (engine::Text* t = salePriceText.Get()) t->text = std::to_string(record.salePrice);
        }
        SetActive(salePriceText.Get(), onSale);
        SetActive(priceCross.Get(), onSale);
        // Prices below 0 mean the store has not answered yet: there is nothing to pay.
        if (engine::Button* b = unlockButton.Get())
            b->interactable = record.salePrice >= 0 && !purchaseInFlight_;
    }

    if (engine::Text* t = trackTitleText.Get()) t->text = selectedTrack->title;
    if (engine::Text* t = artistText.Get()) t->text = selectedTrack->artist;
    if (engine::Image* a = artworkImage.Get()) a->sprite = selectedTrack->artworkSprite;
    if (engine::Text* t = difficultyText.Get())
        t->text = TrackListItem::DifficultyStars(selectedTrack->difficulty);

    const Stats best =
        Stats::FromJson(SaveData::Store().LoadString("stats_" + selectedTrack->identifier, "{}"));
    engine::Log::Info(selectedTrack->identifier + " score: " + std::to_string(best.score));
    if (engine::Text* t = bestScoreText.Get()) t->text = std::to_string(best.score);
    if (engine::Text* t = gradeText.Get())
        t->text = best.grade < 0 ? std::string() : Stats::GradeToText(best.grade);
    GradeBadge::Show(gradeImage.Get(), gradeSprites, best.grade);
    FindReplay();
}

void TrackDetailGroup::FindReplay() {
    selectedReplay_.reset();
    if (selectedTrack && selectedTrack->trackDataText && !engine::Application::dataPath().empty()) {
        auto best = Vellum::Music::ReplayLibrary::InDataFolder().Best(selectedTrack->identifier);
        // A replay of an earlier version of the chart would be refused: it is not offered.
        if (best && best->IsOfChart(selectedTrack->trackDataText->text))
            selectedReplay_ = std::make_shared<const Vellum::Music::Replay>(std::move(*best));
    }
    SetActive(watchReplayButton.Get(), selectedReplay_ && IsSelectedTrackPlayable());
}

void TrackDetailGroup::WatchReplay() {
    if (!selectedReplay_ || !IsSelectedTrackPlayable()) return;
    if (MenuUIController* menu = MenuUIController::Instance()) menu->WatchReplay(selectedReplay_);
}

void TrackDetailGroup::FadeOutExcerpt() {
    BackgroundMusicManager* music = BackgroundMusicManager::Instance();
    if (!music || !music->audioSource || excerptFadeOutSeconds <= 0) {
        StopPlayingExcerpt();
        return;
    }
    // The volume the next excerpt rises to is the music's own, not where a fade-in had got to.
    if (fadeElapsed_ < 0 && fadeOutElapsed_ < 0) fadeVolume_ = music->audioSource->volume();
    if (fadeOutElapsed_ < 0) fadeOutFrom_ = music->audioSource->volume();
    fadeElapsed_ = -1;
    fadeOutElapsed_ = 0;
}

void TrackDetailGroup::Update() {
    if (fadeOutElapsed_ >= 0) {
        BackgroundMusicManager* music = BackgroundMusicManager::Instance();
        fadeOutElapsed_ += engine::Time::deltaTime();
        const float share = std::max(0.0f, 1.0f - fadeOutElapsed_ / excerptFadeOutSeconds);
        if (music && music->audioSource) music->audioSource->SetVolume(fadeOutFrom_ * share);
        if (share <= 0) {
            StopPlayingExcerpt();
            fadeOutElapsed_ = -1;
        }
    }
    if (fadeElapsed_ >= 0) {
        BackgroundMusicManager* music = BackgroundMusicManager::Instance();
        fadeElapsed_ += engine::Time::deltaTime();
        const float share =
            excerptFadeInSeconds > 0 ? std::min(1.0f, fadeElapsed_ / excerptFadeInSeconds) : 1.0f;
        if (music && music->audioSource) music->audioSource->SetVolume(fadeVolume_ * share);
        if (share >= 1) fadeElapsed_ = -1;
    }
    if (previewCountdown_ <= 0) return;
    previewCountdown_ -= engine::Time::deltaTime();
    if (previewCountdown_ <= 0) StartExcerptLoad();
}

void TrackDetailGroup::StartExcerptLoad() {
    previewCountdown_ = -1;
    if (!selectedTrack || !engine::AssetResolver::HasCurrent()) return;
    const uint64_t serial = selectionSerial_;
    engine::Ref<TrackDetailGroup> self(this);
    excerptLoad_ = engine::AssetResolver::Current().LoadClip(
        ContentIds::Excerpt(selectedTrack->identifier), [self, serial](const engine::AssetHandle& loaded) {
            TrackDetailGroup* detail = self.Get();
            // A clip for an earlier selection never plays over the newer one.
            if (!detail || serial != detail->selectionSerial_ || !loaded.succeeded()) return;
            BackgroundMusicManager* music = BackgroundMusicManager::Instance();
            if (!music) return;
            if (music->audioSource && detail->fadeElapsed_ < 0 && detail->fadeOutElapsed_ < 0)
                detail->fadeVolume_ = music->audioSource->volume();
            detail->fadeOutElapsed_ = -1;  // the new excerpt takes over from the one sinking away
            music->PlayClip(loaded);
            // The excerpt rises from silence instead of starting at full volume.
            if (music->audioSource) music->audioSource->SetVolume(0);
            detail->fadeElapsed_ = 0;
        });
}

void TrackDetailGroup::StopPlayingExcerpt() {
    if (BackgroundMusicManager* music = BackgroundMusicManager::Instance()) music->ReleaseAndSetNull();
}

bool TrackDetailGroup::IsSelectedTrackPlayable() const {
    return selectedTrack && TrackLock::IsPlayable(*selectedTrack);
}

void TrackDetailGroup::HidePlayButton() {
    SetActive(playButton.Get(), false);
    SetActive(practiceButton.Get(), false);
    SetActive(unlockButton.Get(), true);
}

void TrackDetailGroup::ShowPlayButton() {
    SetActive(playButton.Get(), true);
    SetActive(practiceButton.Get(), true);
    SetActive(unlockButton.Get(), false);
}

void TrackDetailGroup::UnlockTrack() {
    PopupSpawner* spawner = PopupSpawner::Instance();
    if (!selectedTrack || !spawner || purchaseInFlight_ || IsSelectedTrackPlayable() ||
        selectedTrackSalePrice < 0)
        return;
    UnlockPopupPanel* popup = spawner->SpawnUnlockPopup();
    if (!popup) return;
    if (engine::Text* t = popup->titleText.Get()) t->text = Localization::GetText(WordIDs::UNLOCK);
    if (engine::Text* t = popup->contentText.Get())
        t->text = Localization::Format(WordIDs::TOOLTIP_PURCHASE_ITEM, {selectedTrack->title});
    if (engine::Text* t = popup->gemText.Get()) t->text = std::to_string(selectedTrackSalePrice);
    engine::Ref<UnlockPopupPanel> popupRef(popup);
    if (engine::Button* no = popup->buttonNo.Get())
        no->onClick.AddListener([popupRef] {
            if (UnlockPopupPanel* p = popupRef.Get()) p->Close();
        });
    engine::Ref<TrackDetailGroup> self(this);
    const std::shared_ptr<const Track> track = selectedTrack;
    if (engine::Button* yes = popup->buttonYes.Get())
        yes->onClick.AddListener([popupRef, self, track] {
            UnlockPopupPanel* p = popupRef.Get();
            TrackDetailGroup* detail = self.Get();
            // Yes counts once: a second press (or one during the fade-out) buys nothing more.
            if (!p || p->isClosing() || !detail || detail->purchaseInFlight_) return;
            p->Close();
            if (!SaveData::Store().HasKey(TrackLock::UnlockKey(*track))) {
                engine::Log::Error("Unlock track key not found");
                ShowMessage(Localization::GetText(WordIDs::ERROR));
                return;
            }
            detail->purchaseInFlight_ = true;
            if (engine::Button* b = detail->unlockButton.Get()) b->interactable = false;
            BackendAPI::PurchaseTrack(
                track->identifier,
                [self, track](const PlayFabResult&) {
                    if (TrackDetailGroup* d = self.Get()) d->OnPurchased(track);
                },
                [self](const PlayFabError& error) {
                    TrackDetailGroup* d = self.Get();
                    if (d) {
                        d->purchaseInFlight_ = false;
                        if (engine::Button* b = d->unlockButton.Get()) b->interactable = true;
                    }
                    engine::Log::Error(error.GenerateErrorReport());
                    const std::string code = std::to_string(error.Error);
                    if (error.Error == INSUFFICIENT_FUNDS) {
                        ShowMessage(Localization::GetText(WordIDs::ERROR) + " (" + code +
                                    "): " + Localization::GetText(WordIDs::TOOLTIP_NOT_ENOUGH_GEMS));
                    } else {
                        ShowMessage(Localization::GetText(WordIDs::ERROR) + " (" + code + ")");
                    }
                });
        });
}

void TrackDetailGroup::OnPurchased(std::shared_ptr<const Track> track) {
    purchaseInFlight_ = false;
    if (engine::Button* b = unlockButton.Get()) b->interactable = true;
    if (MenuUIController* menu = MenuUIController::Instance()) menu->UpdateUserInventory();
    const std::string key = TrackLock::UnlockKey(*track);
    if (SaveData::Store().HasKey(key)) {
        UnlockTrackRecord record = SaveData::Store().LoadRecord<UnlockTrackRecord>(key);
        record.isUnlocked = true;
        SaveData::Store().SaveRecord(key, record);
    } else {
        engine::Log::Error("Unlock track key not found");
    }
    ShowMessage(Localization::Format(WordIDs::TOOLTIP_PURCHASE_COMPLETED, {track->title}));
    ShowPlayButton();
    if (TrackListPanel* list = trackListPanel.Get(); list && track->world) list->Populate(track->world);
}

void TrackDetailGroup::ShowTrackInfo() {
    PopupSpawner* spawner = PopupSpawner::Instance();
    if (!selectedTrack || !spawner) return;
    const nlohmann::json parsed = nlohmann::json::parse(
        SaveData::Store().LoadString("track_" + selectedTrack->identifier, ""), nullptr, false);
    TrackInfoPopupPanel* popup = spawner->SpawnTrackInfoPopup();
    if (!popup) return;
    const nlohmann::json* dict = parsed.is_object() ? &parsed : nullptr;
    if (engine::Text* t = popup->titleText.Get()) t->text = selectedTrack->title;
    if (engine::Text* t = popup->contentText.Get()) t->text = selectedTrack->description;
    if (engine::Image* a = popup->trackArtwork.Get()) a->sprite = selectedTrack->artworkSprite;
    if (engine::Text* t = popup->scoreCText.Get()) t->text = ThresholdText(dict, "gradeC");
    if (engine::Text* t = popup->scoreBText.Get()) t->text = ThresholdText(dict, "gradeB");
    if (engine::Text* t = popup->scoreAText.Get()) t->text = ThresholdText(dict, "gradeA");
    if (engine::Text* t = popup->scoreSText.Get()) t->text = ThresholdText(dict, "gradeS");
    if (engine::Text* t = popup->scoreSSText.Get()) t->text = ThresholdText(dict, "gradeSS");
    const std::string link = selectedTrack->link;
    if (engine::Button* b = popup->linkButton.Get())
        b->onClick.AddListener([link] {
            if (!link.empty()) engine::Application::OpenURL(link);
        });
}
