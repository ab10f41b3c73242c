#include "server/economy/Purchases.h"

#include "server/api/ApiError.h"
#include "server/economy/Catalog.h"
#include "server/economy/Wallet.h"

namespace riffline::server::economy {

using nlohmann::json;

PricedOrder PriceOrder(storage::Session& s, const PurchaseOrder& order) {
    if (order.storeId && !StoreExists(s, *order.storeId)) {
        throw ApiError(ErrorCode::STORE_NOT_FOUND, "No store " + *order.storeId);
    }
    auto item = FindItem(s, order.itemId);
    if (!item) throw ApiError(ErrorCode::ITEM_NOT_FOUND, "No catalog item " + order.itemId);
    PriceMap prices;
    if (order.storeId) {
        auto offered = FindStoreItem(s, *order.storeId, order.itemId);
        if (!offered) throw ApiError(ErrorCode::ITEM_NOT_FOUND, "The store " + *order.storeId + " does not sell " + order.itemId);
        prices = offered->virtualPrices;
    } else {
        prices = item->virtualPrices;
    }
    auto price = prices.find(order.currency);
    auto currency = FindCurrency(s, order.currency);
    if (price == prices.end() || !currency) {
        throw ApiError(ErrorCode::WRONG_VIRTUAL_CURRENCY, order.itemId + " is not sold for " + order.currency);
    }
    if (price->second != order.price) {
        throw ApiError(ErrorCode::WRONG_PRICE, "The price of " + order.itemId + " is " + std::to_string(price->second) + " " +
                                                   order.currency);
    }
    return {std::move(*item), std::move(*currency), price->second};
}

std::vector<ItemInstance> Buy(storage::Session& s, const std::string& playerId, const PricedOrder& priced,
                              std::int64_t nowMs) {
    if (priced.item.isUnique && Owns(s, playerId, priced.item.itemId)) {
        throw ApiError(ErrorCode::INVALID_REQUEST, "The player already owns " + priced.item.itemId);
    }
    Spend(s, playerId, priced.currency, priced.price, nowMs);
    return Grant(s, playerId, priced.item, priced.currency.code, priced.price, nowMs, std::nullopt);
}

GooglePlayPurchase VerifyGooglePlayReceipt(const RsaKey& key, const std::string& receiptJson, const std::string& signature,
                                           const std::string& packageName) {
    auto signatureBytes = Base64Decode(signature);
    if (!signatureBytes || !key.Verify(receiptJson, *signatureBytes, DigestKind::SHA1)) {
        throw ApiError(ErrorCode::INVALID_RECEIPT, "The receipt's signature is not valid");
    }
    const json data = json::parse(receiptJson, nullptr, false);
    auto text = [&](const char* name) -> std::string {
        auto it = data.find(name);
        if (it == data.end() || !it->is_string() || it->get<std::string>().empty()) {
            throw ApiError(ErrorCode::INVALID_RECEIPT, std::string("The receipt has no ") + name);
        }
        return it->get<std::string>();
    };
    if (!data.is_object()) throw ApiError(ErrorCode::INVALID_RECEIPT, "The receipt is not a JSON object");
    GooglePlayPurchase purchase;
    purchase.orderId = text("orderId");
    purchase.packageName = text("packageName");
    purchase.productId = text("productId");
    purchase.purchaseToken = text("purchaseToken");
    purchase.purchaseTimeMs = data.value("purchaseTime", std::int64_t{0});
    purchase.purchaseState = data.value("purchaseState", std::int64_t{0});
    if (purchase.orderId.size() > 200 || purchase.productId.size() > 200) {
        throw ApiError(ErrorCode::INVALID_RECEIPT, "The receipt's identifiers are too long");
    }
    if (!packageName.empty() && purchase.packageName != packageName) {
        throw ApiError(ErrorCode::INVALID_RECEIPT, "The receipt is for another app");
    }
    if (purchase.purchaseState != 0) throw ApiError(ErrorCode::INVALID_RECEIPT, "The purchase is not completed");
    return purchase;
}

json FulfilGooglePlayPurchase(storage::Session& s, const std::string& playerId, const GooglePlayPurchase& purchase,
                              std::int64_t nowMs) {
    auto offered = FindStoreItem(s, IAP_STORE, purchase.productId);
    auto item = FindItem(s, purchase.productId);
    if (!offered || !item) {
        throw ApiError(ErrorCode::NO_MATCHING_CATALOG_ITEM_FOR_RECEIPT, "No product " + purchase.productId + " is sold");
    }
    if (!s.Query("SELECT order_id FROM receipts WHERE store = 'GooglePlay' AND order_id = $1", {purchase.orderId}).empty()) {
        throw ApiError(ErrorCode::RECEIPT_ALREADY_USED, "The receipt has been used already");
    }
    // The catalog decides the value of a product, not the client's report of what it paid.
    PriceMap prices = offered->realPrices.empty() ? item->realPrices : offered->realPrices;
    const std::int64_t cents = prices.count("RM") ? prices["RM"] : 0;
    // Two fulfilments of one order at once collide on the key; the loser runs again and is refused above.
    s.Execute("INSERT INTO receipts (store, order_id, player_id, product_id, price_cents, fulfilled_at)"
              " VALUES ('GooglePlay', $1, $2, $3, $4, $5)",
              {purchase.orderId, playerId, purchase.productId, cents, nowMs});
    s.Execute("UPDATE players SET total_value_usd_cents = total_value_usd_cents + $2 WHERE id = $1", {playerId, cents});
    json items = json::array();
    for (const ItemInstance& instance : Grant(s, playerId, *item, std::string("RM"), cents, nowMs, std::string("Google Play " + purchase.orderId))) {
        items.push_back(ToJson(instance));
    }
    return json::array({{{"FulfilledItems", items},
                         {"RecordedPriceSource", "Catalog"},
                         {"RecordedTransactionCurrency", "USD"},
                         {"RecordedTransactionTotal", cents}}});
}

}  // namespace riffline::server::economy
