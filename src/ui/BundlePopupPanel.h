// A world bundle offer with its prices. The fields exist for the bundle shop, which fills them; until
// then it behaves as a simple popup.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/GameEvent.h"
#include "engine/ui/Image.h"
#include "ui/SimplePopupPanel.h"

class BundlePopupPanel : public SimplePopupPanel {
public:
    engine::Ref<engine::Text> listPriceText, salePriceText, discountPercentageText;
    engine::Ref<engine::Image> icon, background;
    engine::Ref<engine::Button> purchaseButton;
    int32_t salePrice = 0;
    std::string itemId;
    std::shared_ptr<Quillon::SO::GameEvent> successPurchaseEvent;
};
