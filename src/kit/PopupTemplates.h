// The templates of every popup the PopupSpawner makes, in the look of assets/ui/interface.json: a dim
// backdrop that takes the pointer, a framed window with the popup's texts and buttons, and its close
// sound. Popups that later screens fill (track info, rename, download) carry every authored field of
// their class. The popups of later layers have their templates made there and set on the spawner by the
// scenes that show them: the player-stats popup (the social screens, SocialTemplates) and the bundle
// offer (the store, StoreTemplates).
#pragma once

#include <functional>

#include "engine/runtime/Template.h"
#include "ui/WordIDs.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

class PopupSpawner;
class SimplePopupPanel;

namespace scenes {

struct PopupTemplates {
    static constexpr int POPUP_SORTING_ORDER = 30;  // above the gate (20)

    engine::TemplateRef loading, miniLoading, download, accept, unlock, simple, trackInfo, rename, newName,
        rateUs, twoChoice;

    // Registered once on first use.
    static const PopupTemplates& Get();
    // A canvas above everything with the scene's spawner on it, every template and the open sound set.
    static PopupSpawner* BuildSpawner();

    // What every simple popup's template has, for a popup class of a later layer that `attach` adds to
    // the root: the dim backdrop, the framed window (returned in `window`), the title, the message, the
    // close button (on the right when `closeOnRight`, else alone in the middle) and the close sound.
    static SimplePopupPanel* BuildSimplePopup(
        const char* name, engine::GameObject* parent,
        const std::function<SimplePopupPanel*(engine::GameObject*)>& attach, engine::GameObject*& window,
        bool closeOnRight);
    // A popup button at the left of the pair, with the localized `word`.
    static engine::Button* LeftButton(const char* name, engine::GameObject* window, WordIDs word);
};

}  // namespace scenes
