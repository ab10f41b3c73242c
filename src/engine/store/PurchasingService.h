// The platform's in-app purchasing: the game names its products, the service answers their store
// metadata, sells them, and delivers each paid purchase with a receipt until the game confirms it.
// One service is current per process (the platform sets it; none: the game sells nothing).
//   PurchasingService::Current()->Initialize({{"gems_100", ProductType::Consumable}}, this);
//   …OnInitialized: service.InitiatePurchase("gems_100");
//   …ProcessPurchase: return Pending;  later: service.ConfirmPendingPurchase(product);
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/store/Product.h"
#include "engine/store/ProductDefinition.h"

namespace engine {

class PurchasingListener;

class PurchasingService {
public:
    virtual ~PurchasingService() = default;

    // Starts (again) with these products; answers `listener` on a later frame, then delivers every
    // purchase still unconfirmed. `listener` is borrowed until RemoveListener.
    virtual void Initialize(const std::vector<ProductDefinition>& products, PurchasingListener* listener) = 0;
    // The listener is going away: nothing more is delivered to it.
    virtual void RemoveListener(PurchasingListener* listener) = 0;
    // The products it sells, in the order asked for.
    virtual const std::vector<Product>& Products() const = 0;
    // Null when the store does not sell `productId`.
    const Product* FindProduct(const std::string& productId) const;
    virtual void InitiatePurchase(const std::string& productId) = 0;
    // The game has fulfilled the purchase: the store forgets it (an owned non-consumable stays owned).
    virtual void ConfirmPendingPurchase(const Product& purchase) = 0;
    // Whether RestoreTransactions does anything on this platform.
    virtual bool SupportsRestore() const = 0;
    // Delivers the owned non-consumables again through ProcessPurchase, then reports whether it could.
    virtual void RestoreTransactions(std::function<void(bool)> onFinished) = 0;

    static PurchasingService* Current();
    static void SetCurrent(std::shared_ptr<PurchasingService> service);
};

}  // namespace engine
