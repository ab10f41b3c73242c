// The shop and its entry points, placed from assets/ui/store.json: the shop screen with its two tabs (the
// bundle tab with its card template, ribbon and empty notice; the gem tab with the real-money cards and
// the restore button), the bundle popup's template, and the top bar's shop and free-gems buttons.
#pragma once

#include <memory>

#include "engine/runtime/Template.h"
#include "kit/HudLayout.h"

namespace engine {
class GameObject;
}

namespace Quillon::SO {
class GameEvent;
}

class BundleShop;
class FreeGemsButtonPanel;
class IAPManager;
class ShopPanel;
class ShopTabs;
class TrackIdMasterList;

namespace scenes {

struct StoreTemplates {
    static constexpr int BUNDLE_TAB = 0, GEM_TAB = 1;

    struct Shop {
        ShopPanel* panel = nullptr;
        ShopTabs* tabs = nullptr;
        BundleShop* bundleShop = nullptr;
        IAPManager* iapManager = nullptr;
    };

    static const HudLayout& Layout();
    // The paid tracks of each world (assets/content/lists), read once.
    static const TrackIdMasterList& MasterList();

    // The bundle offer (BundlePopupPanel) in the look of the interface's popups, registered once; the
    // menu scene gives it to its popup spawner.
    static engine::TemplateRef BundlePopupTemplate();
    // The shop screen on `canvas`, hidden until opened.
    static Shop BuildShop(engine::GameObject* canvas);
    // The shop button (raising `openShopEvent`) and the free-gems button on the top bar's object.
    static FreeGemsButtonPanel* BuildTopBarButtons(engine::GameObject* topBar,
                                                   std::shared_ptr<Quillon::SO::GameEvent> openShopEvent);
};

}  // namespace scenes
