// What a purchasing service tells the game, always on the main thread.
#pragma once

#include <vector>

#include "engine/store/InitializationFailureReason.h"
#include "engine/store/Product.h"
#include "engine/store/PurchaseFailureReason.h"
#include "engine/store/PurchaseProcessingResult.h"

namespace engine {

class PurchasingService;

class PurchasingListener {
public:
    virtual ~PurchasingListener() = default;
    // The service knows the products it can sell (a subset of those asked for).
    virtual void OnInitialized(PurchasingService& service) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    // A paid purchase (new, unconfirmed from an earlier run, or restored) with its receipt.
    virtual PurchaseProcessingResult ProcessPurchase(const Product& purchase) = 0;
    virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
};

}  // namespace engine
