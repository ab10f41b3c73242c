// Buying with virtual currency and fulfilling store receipts. Both run inside the caller's write
// transaction, after the player's row is locked: the checks, the spend and the grants commit together
// or not at all.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/core/Rsa.h"
#include "server/economy/Inventory.h"
#include "server/storage/Database.h"

namespace riffline::server::economy {

struct PurchaseOrder {
    std::string itemId;
    std::optional<std::string> storeId;  // none: the catalog's prices
    std::string currency;
    std::int64_t price = 0;  // what the client expects to pay; must be the store's price
};

// Checks the store, the item, the currency and the price, spends and grants. Throws ApiError
// (StoreNotFound, ItemNotFound, WrongVirtualCurrency, WrongPrice, InsufficientFunds, InvalidRequest for
// a unique item already owned).
std::vector<ItemInstance> Purchase(storage::Session& s, const std::string& playerId, const PurchaseOrder& order,
                                   std::int64_t nowMs);

// Google Play's purchase data, as signed by the app's key.
struct GooglePlayPurchase {
    std::string orderId;
    std::string packageName;
    std::string productId;
    std::string purchaseToken;
    std::int64_t purchaseTimeMs = 0;
    std::int64_t purchaseState = 0;  // 0: purchased
};

// Verifies the Base64 RSA-SHA1 signature of `receiptJson` with `key` and reads it. Throws ApiError
// InvalidReceipt for a bad signature, unreadable data, another app's package (when `packageName` is
// set) or a purchase that is not completed.
GooglePlayPurchase VerifyGooglePlayReceipt(const RsaKey& key, const std::string& receiptJson, const std::string& signature,
                                           const std::string& packageName);

// The store real-money products are sold through.
inline constexpr const char* IAP_STORE = "iap_store";

// Grants the product of a verified purchase once per order id (ReceiptAlreadyUsed afterwards), adds its
// catalog price to the player's total value to date, and answers the protocol's Fulfillments list.
// A product that is not an item of the real-money store: NoMatchingCatalogItemForReceipt.
nlohmann::json FulfilGooglePlayPurchase(storage::Session& s, const std::string& playerId, const GooglePlayPurchase& purchase,
                                        std::int64_t nowMs);

}  // namespace riffline::server::economy
