// One world bundle in the bundle tab: its title, the regular and sale prices with the discount, and the
// world's badge and background once the World record has loaded. Pressing it opens the bundle popup;
// until the world has loaded the card cannot be pressed (the popup would have no world to show).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/catalog/CatalogHandle.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class World;

class VirtualItemCard : public engine::Component {
public:
    // Authored.
    engine::Ref<engine::Image> icon, worldBackground;
    engine::Ref<engine::Text> titleText, listPriceText, salePriceText, discountPercentageText;
    engine::Ref<engine::Button> button;
    // The bundle's world, once loaded.
    std::shared_ptr<const World> world;

    void Initialize(const std::string& itemId, int32_t listPrice, int32_t salePrice);
    void OnDestroy() override;

    const std::string& itemId() const { return itemId_; }

private:
    void OnWorldLoaded(std::shared_ptr<const World> loaded);
    void OpenPopup();

    std::string itemId_;
    int32_t listPrice_ = 0, salePrice_ = 0;
    engine::CatalogHandle load_;
};
