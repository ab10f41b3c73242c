// GetStoreItems, PurchaseItem, GetUserInventory and ValidateGooglePlayPurchase.
#include "server/api/ApiError.h"
#include "server/api/Fields.h"
#include "server/api/OperationRegistry.h"
#include "server/api/ServiceContext.h"
#include "server/core/Clock.h"
#include "server/economy/Catalog.h"
#include "server/economy/Inventory.h"
#include "server/economy/Purchases.h"
#include "server/economy/Wallet.h"

namespace riffline::server {

using nlohmann::json;

namespace {

std::string Identifier(const json& body, const char* name) {
    std::string value = fields::RequireString(body, name);
    if (value.empty() || value.size() > 128) fields::Invalid(name, std::string("The ") + name + " must be 1 to 128 characters long.");
    return value;
}

json GetStoreItems(RequestContext& ctx) {
    const std::string storeId = Identifier(ctx.body, "StoreId");
    fields::OptionalString(ctx.body, "CatalogVersion");
    std::optional<economy::Store> store;
    ctx.services.db->Read([&](storage::Session& s) { store = economy::FindStore(s, storeId); });
    if (!store) throw ApiError(ErrorCode::STORE_NOT_FOUND, "No store " + storeId);
    json items = json::array();
    std::int64_t position = 0;
    for (const economy::StoreItem& item : store->items) {
        json entry = {{"ItemId", item.itemId}, {"VirtualCurrencyPrices", item.virtualPrices}, {"DisplayPosition", position++}};
        if (!item.realPrices.empty()) entry["RealCurrencyPrices"] = item.realPrices;
        if (item.customData) entry["CustomData"] = *item.customData;
        items.push_back(std::move(entry));
    }
    json marketing = {{"DisplayName", store->displayName}, {"Description", store->description}};
    if (store->metadata) marketing["Metadata"] = *store->metadata;
    return {{"StoreId", storeId},
            {"CatalogVersion", economy::CATALOG_VERSION},
            {"Source", "Store"},
            {"MarketingData", marketing},
            {"Store", items}};
}

json PurchaseItem(RequestContext& ctx) {
    economy::PurchaseOrder order;
    order.itemId = Identifier(ctx.body, "ItemId");
    order.price = fields::RequireInt(ctx.body, "Price", INT32_MIN, INT32_MAX);
    order.currency = Identifier(ctx.body, "VirtualCurrency");
    order.storeId = fields::OptionalString(ctx.body, "StoreId");
    fields::OptionalString(ctx.body, "CatalogVersion");
    if (fields::OptionalString(ctx.body, "CharacterId")) fields::Invalid("CharacterId", "This title has no characters.");
    // With one writer for everyone the catalog is read before the write (an edit of the catalog in between
    // is as if the purchase had come a moment earlier); otherwise inside it, one transaction fewer.
    storage::Database& db = *ctx.services.db;
    const bool readFirst = db.HasOneWriter();
    economy::PricedOrder priced;
    if (readFirst) db.Read([&](storage::Session& s) { priced = economy::PriceOrder(s, order); });
    std::vector<economy::ItemInstance> bought;
    db.Write([&](storage::Session& s) {
        storage::LockPlayerRow(s, ctx.playerId);
        if (!readFirst) priced = economy::PriceOrder(s, order);
        bought = economy::Buy(s, ctx.playerId, priced, NowMs());
    });
    json items = json::array();
    for (const auto& instance : bought) items.push_back(economy::ToJson(instance));
    return {{"Items", items}};
}

json GetUserInventory(RequestContext& ctx) {
    json inventory = json::array(), balances = json::object(), recharges = json::object();
    const std::int64_t now = NowMs();
    ctx.services.db->Read([&](storage::Session& s) {
        for (const auto& instance : economy::List(s, ctx.playerId)) inventory.push_back(economy::ToJson(instance));
        for (const auto& entry : economy::Balances(s, ctx.playerId, now)) {
            balances[entry.currency.code] = entry.state.balance;
            if (entry.currency.rechargeMax > 0 && entry.currency.rechargeSeconds > 0) {
                const std::int64_t at = entry.state.nextRechargeMs.value_or(now);
                recharges[entry.currency.code] = {{"RechargeMax", entry.currency.rechargeMax},
                                                  {"RechargeTime", FormatIsoTime(at)},
                                                  {"SecondsToRecharge", (at - now + 999) / 1000}};
            }
        }
    });
    return {{"Inventory", inventory}, {"VirtualCurrency", balances}, {"VirtualCurrencyRechargeTimes", recharges}};
}

json ValidateGooglePlayPurchase(RequestContext& ctx) {
    const std::string receipt = fields::RequireString(ctx.body, "ReceiptJson");
    const std::string signature = fields::RequireString(ctx.body, "Signature");
    fields::OptionalString(ctx.body, "CurrencyCode");
    fields::OptionalInt(ctx.body, "PurchasePrice", 0, INT64_MAX);
    fields::OptionalString(ctx.body, "CatalogVersion");
    if (!ctx.services.googlePlayKey) {
        throw ApiError(ErrorCode::SERVICE_UNAVAILABLE, "Google Play receipts are not configured on this server");
    }
    const auto purchase = economy::VerifyGooglePlayReceipt(*ctx.services.googlePlayKey, receipt, signature,
                                                           ctx.services.options.googlePlayPackageName);
    json fulfilments;
    ctx.services.db->Write([&](storage::Session& s) {
        storage::LockPlayerRow(s, ctx.playerId);
        fulfilments = economy::FulfilGooglePlayPurchase(s, ctx.playerId, purchase, NowMs());
    });
    return {{"Fulfillments", fulfilments}};
}

}  // namespace

void RegisterEconomyOperations(OperationRegistry& registry) {
    registry.Register("GetStoreItems", {true, GetStoreItems});
    registry.Register("PurchaseItem", {true, PurchaseItem});
    registry.Register("GetUserInventory", {true, GetUserInventory});
    registry.Register("ValidateGooglePlayPurchase", {true, ValidateGooglePlayPurchase});
}

}  // namespace riffline::server
