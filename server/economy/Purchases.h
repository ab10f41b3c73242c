// Buying with virtual currency and fulfilling store receipts. The spend and the grants run inside the
// caller's write transaction, after the player's row is locked: they commit together or not at all.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/core/Rsa.h"
#include "server/economy/Catalog.h"
#include "server/economy/Inventory.h"
#include "server/storage/Database.h"

namespace riffline::server::economy {

struct PurchaseOrder {
    std::string itemId;
    std::optional<std::string> storeId;  // none: the catalog's prices
    std::string currency;
    std::int64_t price = 0;  // what the client expects to pay; must be the store's price
};

// An order checked against the catalog: what it buys, in which currency, at which price.
struct PricedOrder {
    CatalogItem item;
    Currency currency;
    std::int64_t price = 0;
};

// Checks the store, the item, the currency and the price. Throws ApiError (StoreNotFound, ItemNotFound,
// WrongVirtualCurrency, WrongPrice). Only reads, so it can run before the write transaction: the write
// then holds the writer only for what it changes.
PricedOrder PriceOrder(storage::Session& s, const PurchaseOrder& order);

// Spends the price and grants the item, inside the caller's write transaction after the player's row is
// locked. Throws ApiError InsufficientFunds, or InvalidRequest for a unique item already owned.
std::vector<ItemInstance> Buy(storage::Session& s, const std::string& playerId, const PricedOrder& priced,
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
