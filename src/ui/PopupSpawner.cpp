#include "ui/PopupSpawner.h"

#include <algorithm>
#include <cassert>

#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Image.h"
#include "ui/AcceptPopupPanel.h"
#include "ui/BundlePopupPanel.h"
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

template <class T>
T* PopupSpawner::Spawn(const engine::TemplateRef& tmpl, bool playOpenSound) {
    assert(tmpl && "every popup template of the spawner is authored with the scene");
    if (playOpenSound)
        if (SFXPlay* sound = openSFX.Get()) sound->Play();
    engine::GameObject* obj = engine::Instantiate(*tmpl, &gameObject());
    popups.emplace_back(obj);
    DimOnlyTopmost();
    T* popup = obj->GetComponent<T>();
    assert(popup && "a popup template's root carries the popup class it is spawned as");
    return popup;
}

LoadingPopupPanel* PopupSpawner::SpawnLoadingPopup() {
    return Spawn<LoadingPopupPanel>(loadingPopupTemplate, false);
}
LoadingPopupPanel* PopupSpawner::SpawnMiniLoadingPopup() {
    return Spawn<LoadingPopupPanel>(miniLoadingPopupTemplate, false);
}
DownloadPopupPanel* PopupSpawner::SpawnDownloadPopup() {
    return Spawn<DownloadPopupPanel>(downloadPopupTemplate, true);
}
AcceptPopupPanel* PopupSpawner::SpawnAcceptPopup() {
    return Spawn<AcceptPopupPanel>(acceptPopupTemplate, false);
}
UnlockPopupPanel* PopupSpawner::SpawnUnlockPopup() {
    return Spawn<UnlockPopupPanel>(unlockPopupTemplate, true);
}
SimplePopupPanel* PopupSpawner::SpawnSimplePopup() {
    return Spawn<SimplePopupPanel>(simplePopupTemplate, true);
}
TrackInfoPopupPanel* PopupSpawner::SpawnTrackInfoPopup() {
    return Spawn<TrackInfoPopupPanel>(trackInfoPopupTemplate, true);
}
RenamePopupPanel* PopupSpawner::SpawnRenamePopup() {
    return Spawn<RenamePopupPanel>(renamePopupTemplate, true);
}
RenamePopupPanel* PopupSpawner::SpawnNewNamePopup() {
    return Spawn<RenamePopupPanel>(newNamePopupTemplate, true);
}
RateUsPopupPanel* PopupSpawner::SpawnRateUsPopup() {
    return Spawn<RateUsPopupPanel>(rateUsPopupTemplate, true);
}
BundlePopupPanel* PopupSpawner::SpawnBundlePopup() {
    return Spawn<BundlePopupPanel>(bundlePopupTemplate, true);
}
SimplePopupPanel* PopupSpawner::SpawnPlayerStatsPopup() {
    return Spawn<SimplePopupPanel>(playerStatsPopupTemplate, true);
}
TwoChoicePopupPanel* PopupSpawner::SpawnTwoChoicePopup() {
    return Spawn<TwoChoicePopupPanel>(twoChoicePopupTemplate, true);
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
