// The real-money shop: reads the products of the backend store "iap_store", registers them with the
// platform's purchasing service (gems consumable, the ad-removal upgrade non-consumable), shows one
// ShopItemCard per product the platform store sells, and buys them. A paid purchase is validated by the
// backend (ValidateGooglePlayPurchase), which grants its contents; only then, or when the backend answers
// that the receipt was already used, is it confirmed to the purchasing service. A purchase whose
// validation failed on the way (no answer, a fault of the service) stays with the purchasing service and
// comes again on the next start. One the backend answered as invalid would be refused again forever: it
// is kept in the record of refused receipts, confirmed to the purchasing service so that it is not
// delivered again, and the player is told once.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "engine/runtime/Template.h"
#include "engine/store/PurchasingListener.h"
#include "store/RefusedReceipts.h"

struct PlayFabError;

namespace engine {
class GameObject;
class PurchasingService;
}  // namespace engine

namespace Quillon::SO {
class GameEvent;
}

class LoadingPopupPanel;
class ShopItemCard;

class IAPManager : public engine::Component, public engine::PurchasingListener {
public:
    static constexpr int INVALID_RECEIPT = 1021;
    static constexpr int RECEIPT_ALREADY_USED = 1022;

    static IAPManager* Instance() { return instance_; }

    // Authored.
    engine::TemplateRef shopItemCardTemplate;
    engine::Ref<engine::GameObject> shopItemParent;
    std::vector<engine::Ref<ShopItemCard>> shopItemCards;
    std::shared_ptr<Quillon::SO::GameEvent> successPurchaseEvent;
    // The purchasing service once it has initialized (the store controller).
    engine::PurchasingService* storeController = nullptr;
    nlohmann::json storeItems;  // the items of "iap_store", in the backend's order; null until read
    std::string removeAdUpgradeProductId = "upgrade.removead";
    engine::Ref<LoadingPopupPanel> loadingPopup;

    bool IsInitialized() const { return storeController != nullptr && !storeItems.is_null(); }
    void BuyProductID(const std::string& productId);
    void RestorePurchases();
    void InitializePurchasing();

    // The purchasing service's listener.
    void OnInitialized(engine::PurchasingService& service) override;
    void OnInitializeFailed(engine::InitializationFailureReason reason) override;
    engine::PurchaseProcessingResult ProcessPurchase(const engine::Product& purchase) override;
    void OnPurchaseFailed(const engine::Product& product, engine::PurchaseFailureReason reason) override;

    // The price in hundredths the backend is told: 0.99 is 99 (rounded, not truncated).
    static int PriceInHundredths(double localizedPrice);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Validate(const engine::Product& purchase, const std::string& receiptJson,
                  const std::string& signature);
    void OnValidated(const engine::Product& purchase, const nlohmann::json& answer);
    void OnValidationFailed(const engine::Product& purchase, const PlayFabError& error);
    // The backend answered that the receipt is invalid: kept aside, taken off the store, the player told.
    void Refuse(const engine::Product& purchase, const PlayFabError& error);
    void Confirm(const engine::Product& purchase);
    void CloseLoadingPopup();

    static IAPManager* instance_;
    engine::PurchasingService* initializing_ = nullptr;  // the service asked, until it answers
    std::set<std::string> validating_;                   // transactions whose validation is on its way
    RefusedReceipts refused_{RefusedReceipts::DefaultFile()};
};
