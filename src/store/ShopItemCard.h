// One real-money product in the gem tab: thumbnail (the upgrade's picture or a tinted gem), the store's
// name and price; pressing it buys the product through IAPManager.
#pragma once

#include <string>

#include "engine/render/Sprite.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "store/ShopInfo.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class ShopItemCard : public engine::Component {
public:
    static constexpr const char* REMOVE_AD_PRODUCT_ID = "upgrade.removead";

    ShopInfo shopInfo;
    // Authored.
    engine::Ref<engine::Image> thumbnail;
    engine::Ref<engine::Text> displayNameText, priceText;
    engine::Ref<engine::Button> purchaseButton;
    engine::SpriteRef removeAdSprite, gemSprite;

    void Initialize(const std::string& productId, const std::string& productDisplayName,
                    const std::string& description, const std::string& priceString,
                    const std::string& imageUrl);
};
