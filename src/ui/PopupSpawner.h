// The scene's maker of popups: each Spawn… creates one popup from its template as the last child of the
// spawner's object (so the newest is drawn above the older ones), lists it in `popups` and returns its
// component for the caller to fill and wire. Reached through Instance(): the first live spawner.
//   SimplePopupPanel* p = PopupSpawner::Instance()->SpawnSimplePopup();
//   p->contentText->text = Localization::GetText(WordIDs::TOOLTIP_NO_INTERNET);
#pragma once

#include <cassert>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Object.h"
#include "engine/runtime/Template.h"

class AcceptPopupPanel;
class DownloadPopupPanel;
class LoadingPopupPanel;
class PopupPanel;
class RateUsPopupPanel;
class RenamePopupPanel;
class SFXPlay;
class SimplePopupPanel;
class TrackInfoPopupPanel;
class TwoChoicePopupPanel;
class UnlockPopupPanel;

class PopupSpawner : public engine::Component {
public:
    // Authored.
    engine::TemplateRef loadingPopupTemplate, miniLoadingPopupTemplate, downloadPopupTemplate,
        acceptPopupTemplate, unlockPopupTemplate, simplePopupTemplate, trackInfoPopupTemplate,
        renamePopupTemplate, newNamePopupTemplate, rateUsPopupTemplate, bundlePopupTemplate,
        playerStatsPopupTemplate, twoChoicePopupTemplate;
    engine::Ref<SFXPlay> openSFX;

    // Open popups in order of spawning (closing removes; a popup destroyed with its scene reads null).
    std::vector<engine::Ref<engine::GameObject>> popups;

    static PopupSpawner* Instance();

    LoadingPopupPanel* SpawnLoadingPopup();
    LoadingPopupPanel* SpawnMiniLoadingPopup();
    DownloadPopupPanel* SpawnDownloadPopup();
    AcceptPopupPanel* SpawnAcceptPopup();
    UnlockPopupPanel* SpawnUnlockPopup();
    SimplePopupPanel* SpawnSimplePopup();
    TrackInfoPopupPanel* SpawnTrackInfoPopup();
    RenamePopupPanel* SpawnRenamePopup();
    RenamePopupPanel* SpawnNewNamePopup();
    RateUsPopupPanel* SpawnRateUsPopup();
    // Another player's result: the social layer's PlayerStatsPopupPanel, a simple popup to this layer;
    // its template is set by the scenes that show the social screens.
    SimplePopupPanel* SpawnPlayerStatsPopup();
    TwoChoicePopupPanel* SpawnTwoChoicePopup();

    // Takes a closing popup off the list.
    void Remove(engine::GameObject* popup);
    // The newest open popup, or null.
    PopupPanel* Topmost() const;
    // Open popups that are still alive.
    int OpenCount() const;

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // A popup of a class that lives above this layer (the bundle offer of the store), from its authored
    // template: `SpawnPopup<BundlePopupPanel>(spawner->bundlePopupTemplate, true)`.
    template <class T>
    T* SpawnPopup(const engine::TemplateRef& tmpl, bool playOpenSound) {
        engine::GameObject* obj = SpawnObject(tmpl, playOpenSound);
        T* popup = obj ? obj->GetComponent<T>() : nullptr;
        assert(popup && "a popup template's root carries the popup class it is spawned as");
        return popup;
    }

private:
    engine::GameObject* SpawnObject(const engine::TemplateRef& tmpl, bool playOpenSound);
    // Only one popup dims the screen, the topmost (or, while the last ones close, the newest): stacked
    // backdrops would darken the screen step by step and blend the whole screen once each.
    void DimOnlyTopmost();
};
