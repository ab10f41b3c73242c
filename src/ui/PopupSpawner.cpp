#include "ui/PopupSpawner.h"

#include <algorithm>
#include <cassert>

#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Image.h"
#include "ui/AcceptPopupPanel.h"
#include "ui/DownloadPopupPanel.h"
#include "ui/LoadingPopupPanel.h"
#include "ui/RateUsPopupPanel.h"
#include "ui/RenamePopupPanel.h"
#include "ui/SFXPlay.h"
#include "ui/SimplePopupPanel.h"
#include "ui/TrackInfoPopupPanel.h"
#include "ui/TwoChoicePopupPanel.h"
#include "ui/UnlockPopupPanel.h"

namespace {
engine::Ref<PopupSpawner> registered;
}

PopupSpawner* PopupSpawner::Instance() {
    return registered.Get();
}

void PopupSpawner::Awake() {
    if (!registered) registered = this;
    popups.clear();
}

void PopupSpawner::LateUpdate() {
    DimOnlyTopmost();
}

void PopupSpawner::DimOnlyTopmost() {
    engine::GameObject* dimming = nullptr;
    if (PopupPanel* top = Topmost()) dimming = &top->gameObject();
    for (auto it = popups.rbegin(); !dimming && it != popups.rend(); ++it) dimming = it->Get();
    for (const auto& p : popups) {
        engine::GameObject* obj = p.Get();
        if (!obj) continue;
        if (engine::GameObject* backdrop = obj->FindChild("Backdrop"))
            if (auto* image = backdrop->GetComponent<engine::Image>()) image->SetEnabled(obj == dimming);
    }
}

void PopupSpawner::OnDestroy() {
    if (registered == this) registered.Reset();
}

engine::GameObject* PopupSpawner::SpawnObject(const engine::TemplateRef& tmpl, bool playOpenSound) {
    assert(tmpl && "every popup template of the spawner is authored with the scene");
    if (playOpenSound)
        if (SFXPlay* sound = openSFX.Get()) sound->Play();
    engine::GameObject* obj = engine::Instantiate(*tmpl, &gameObject());
    popups.emplace_back(obj);
    DimOnlyTopmost();
    return obj;
}

LoadingPopupPanel* PopupSpawner::SpawnLoadingPopup() {
    return SpawnPopup<LoadingPopupPanel>(loadingPopupTemplate, false);
}
LoadingPopupPanel* PopupSpawner::SpawnMiniLoadingPopup() {
    return SpawnPopup<LoadingPopupPanel>(miniLoadingPopupTemplate, false);
}
DownloadPopupPanel* PopupSpawner::SpawnDownloadPopup() {
    return SpawnPopup<DownloadPopupPanel>(downloadPopupTemplate, true);
}
AcceptPopupPanel* PopupSpawner::SpawnAcceptPopup() {
    return SpawnPopup<AcceptPopupPanel>(acceptPopupTemplate, false);
}
UnlockPopupPanel* PopupSpawner::SpawnUnlockPopup() {
    return SpawnPopup<UnlockPopupPanel>(unlockPopupTemplate, true);
}
SimplePopupPanel* PopupSpawner::SpawnSimplePopup() {
    return SpawnPopup<SimplePopupPanel>(simplePopupTemplate, true);
}
TrackInfoPopupPanel* PopupSpawner::SpawnTrackInfoPopup() {
    return SpawnPopup<TrackInfoPopupPanel>(trackInfoPopupTemplate, true);
}
RenamePopupPanel* PopupSpawner::SpawnRenamePopup() {
    return SpawnPopup<RenamePopupPanel>(renamePopupTemplate, true);
}
RenamePopupPanel* PopupSpawner::SpawnNewNamePopup() {
    return SpawnPopup<RenamePopupPanel>(newNamePopupTemplate, true);
}
RateUsPopupPanel* PopupSpawner::SpawnRateUsPopup() {
    return SpawnPopup<RateUsPopupPanel>(rateUsPopupTemplate, true);
}
SimplePopupPanel* PopupSpawner::SpawnPlayerStatsPopup() {
    return SpawnPopup<SimplePopupPanel>(playerStatsPopupTemplate, true);
}
TwoChoicePopupPanel* PopupSpawner::SpawnTwoChoicePopup() {
    return SpawnPopup<TwoChoicePopupPanel>(twoChoicePopupTemplate, true);
}

void PopupSpawner::Remove(engine::GameObject* popup) {
    auto it = std::find_if(popups.begin(), popups.end(), [popup](const auto& p) { return p.Get() == popup; });
    if (it != popups.end()) popups.erase(it);
}

PopupPanel* PopupSpawner::Topmost() const {
    for (auto it = popups.rbegin(); it != popups.rend(); ++it)
        if (engine::GameObject* obj = it->Get())
            if (auto* popup = obj->GetComponent<PopupPanel>(); popup && !popup->isClosing()) return popup;
    return nullptr;
}

int PopupSpawner::OpenCount() const {
    return static_cast<int>(
        std::count_if(popups.begin(), popups.end(), [](const auto& p) { return p.Get() != nullptr; }));
}
