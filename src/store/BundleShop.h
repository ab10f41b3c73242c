// The bundle tab of the shop: one VirtualItemCard per bundle of "bundle_store" that the store's marketing
// data allows ("allowedBundles") and the player has not withdrawn (HIDE_…_BUNDLE), in the store's order;
// the special-offer ribbon over them, or the empty notice when there is none.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "engine/runtime/Template.h"

namespace engine {
class GameObject;
}

class VirtualItemCard;

class BundleShop : public engine::Component {
public:
    // Authored.
    engine::Ref<engine::GameObject> itemParent;
    engine::TemplateRef itemCardTemplate;
    engine::Ref<engine::GameObject> emptySetPanel, specialOfferRibbon;
    // The cards created.
    std::vector<engine::Ref<VirtualItemCard>> itemCards;

    void Start() override;
    void LoadStoreItems();
    void ClearStoreItems();
    // Builds the cards from GetStoreItems' answer for "bundle_store".
    void ShowStore(const nlohmann::json& storeAnswer);

private:
    int request_ = 0;  // answers to an earlier LoadStoreItems are dropped
};
