#include "store/VirtualItemCard.h"

#include "content/ContentIds.h"
#include "engine/app/Log.h"
#include "engine/catalog/AssetResolver.h"
#include "engine/catalog/ContentCatalog.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "records/World.h"
#include "store/BundleDiscount.h"
#include "store/BundlePopupPanel.h"
#include "ui/Localization.h"
#include "ui/PopupSpawner.h"

void VirtualItemCard::Initialize(const std::string& id, int32_t listPrice, int32_t salePrice) {
    itemId_ = id;
    listPrice_ = listPrice;
    salePrice_ = salePrice;
    if (engine::Text* t = titleText.Get()) t->text = Localization::GetText("BUNDLE_" + ContentIds::Upper(id));
    if (engine::Text* t = listPriceText.Get()) t->text = std::to_string(listPrice);
    if (engine::Text* t = salePriceText.Get()) t->text = std::to_string(salePrice);
    if (engine::Text* t = discountPercentageText.Get()) {
        t->text = BundleDiscount::Text(listPrice, salePrice);
        t->gameObject().SetActive(!t->text.empty());
    }
    engine::Ref<VirtualItemCard> self(this);
    if (engine::Button* b = button.Get()) {
        b->interactable = false;  // pressable once its world is known
        b->onClick.AddListener([self] {
            if (VirtualItemCard* card = self.Get()) card->OpenPopup();
        });
    }
    auto* catalog = engine::AssetResolver::HasCurrent()
                        ? dynamic_cast<engine::ContentCatalog*>(&engine::AssetResolver::Current())
                        : nullptr;
    if (!catalog) {
        engine::Log::Warning("VirtualItemCard: no content catalog for the world of " + id);
        return;
    }
    load_ = catalog->LoadAsset(ContentIds::WorldAddressOfBundle(id), [self](const engine::CatalogHandle& h) {
        VirtualItemCard* card = self.Get();
        if (!card) return;
        if (!h.succeeded()) {
            engine::Log::Warning("VirtualItemCard: the world of " + card->itemId_ +
                                 " could not be loaded: " + h.error());
            return;
        }
        card->OnWorldLoaded(h.As<World>());
    });
}

void VirtualItemCard::OnWorldLoaded(std::shared_ptr<const World> loaded) {
    if (!loaded) return;
    world = std::move(loaded);
    if (engine::Image* i = icon.Get()) {
        i->color = engine::Color::White();
        i->sprite = world->iconSprite;
    }
    if (engine::Image* b = worldBackground.Get()) b->sprite = world->backgroundSprite;
    if (engine::Button* b = button.Get()) b->interactable = true;
}

void VirtualItemCard::OpenPopup() {
    PopupSpawner* spawner = PopupSpawner::Instance();
    if (!world || !spawner) return;
    auto* popup = spawner->SpawnPopup<BundlePopupPanel>(spawner->bundlePopupTemplate, true);
    if (popup) popup->Initialize(itemId_, world, listPrice_, salePrice_);
}

void VirtualItemCard::OnDestroy() {
    load_.Release();
}
