#include "store/ShopItemCard.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "store/IAPManager.h"

void ShopItemCard::Initialize(const std::string& productId, const std::string& productDisplayName,
                              const std::string& description, const std::string& priceString,
                              const std::string& imageUrl) {
    shopInfo = ShopInfo{productId, productDisplayName, description, priceString, imageUrl};
    if (engine::Button* b = purchaseButton.Get())
        b->onClick.AddListener([productId] {
            if (IAPManager* manager = IAPManager::Instance()) manager->BuyProductID(productId);
        });
    if (engine::Image* t = thumbnail.Get()) {
        if (productId == REMOVE_AD_PRODUCT_ID) {
            t->sprite = removeAdSprite;
        } else {
            t->sprite = gemSprite;
            t->color = {0.296875f, 0.99609375f, 0.98828125f, 1};
        }
    }
    if (engine::Text* t = displayNameText.Get()) t->text = shopInfo.FixedProductDisplayName();
    if (engine::Text* t = priceText.Get()) t->text = priceString;
}
