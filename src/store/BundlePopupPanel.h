// The offer of one world bundle: the world's art, its tracks counted in the description, the regular and
// sale prices with the discount, and the purchase button. Purchase asks once with the unlock popup; Yes
// buys the bundle from "bundle_store" for its sale price, marks every track of the world unlocked,
// withdraws the offer (HIDE_…_BUNDLE) and raises successPurchaseEvent. A second Yes buys nothing more.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "content/TrackIdMasterList.h"
#include "core/GameEvent.h"
#include "engine/ui/Image.h"
#include "ui/SimplePopupPanel.h"

class World;

class BundlePopupPanel : public SimplePopupPanel {
public:
    // Authored.
    TrackIdMasterList trackIdMasterList;
    engine::Ref<engine::Text> listPriceText, salePriceText, discountPercentageText;
    engine::Ref<engine::Image> icon, background;
    engine::Ref<engine::Button> purchaseButton;
    // Set by Initialize.
    int32_t salePrice = 0;
    std::string itemId;
    std::shared_ptr<const World> world;
    // Authored.
    std::shared_ptr<Quillon::SO::GameEvent> successPurchaseEvent;

    void Initialize(const std::string& itemId, std::shared_ptr<const World> world, int32_t listPrice,
                    int32_t salePrice);
    void Purchase();

    // The save key that withdraws the bundle `itemId`: "HIDE_" + the id in upper case + "_BUNDLE".
    static std::string HideKey(const std::string& itemId);
    bool purchaseInFlight() const { return purchaseInFlight_; }

private:
    void OnPurchased();
    void OnPurchaseFailed(int errorCode);

    bool purchaseInFlight_ = false;
};
