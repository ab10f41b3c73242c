// The templates of every popup the PopupSpawner makes, in the look of assets/ui/interface.json: a dim
// backdrop that takes the pointer, a framed window with the popup's texts and buttons, and its close
// sound. Popups that later screens fill (track info, rename, bundle, player stats, download) carry
// every authored field of their class.
#pragma once

#include "engine/runtime/Template.h"

namespace engine {
class GameObject;
}

class PopupSpawner;

namespace scenes {

struct PopupTemplates {
    static constexpr int POPUP_SORTING_ORDER = 30;  // above the gate (20)

    engine::TemplateRef loading, miniLoading, download, accept, unlock, simple, trackInfo, rename, newName,
        rateUs, bundle, playerStats, twoChoice;

    // Registered once on first use.
    static const PopupTemplates& Get();
    // A canvas above everything with the scene's spawner on it, every template and the open sound set.
    static PopupSpawner* BuildSpawner();
};

}  // namespace scenes
