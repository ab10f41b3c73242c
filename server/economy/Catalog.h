// The title's economy definition as the service holds it: currencies with their recharge rules, catalog
// items (prices, bundle contents) and stores (per-store prices, custom data, marketing metadata).
// Loaded by seeding; read by the economy operations inside their transactions.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/storage/Database.h"

namespace riffline::server::economy {

using PriceMap = std::map<std::string, std::int64_t>;  // currency code -> amount ("RM": US cents)

// The one catalog version this service keeps; clients may send it or leave it out.
inline constexpr const char* CATALOG_VERSION = "main";

struct Currency {
    std::string code;  // two upper-case letters or digits, e.g. "GM"
    std::string displayName;
    std::int64_t initialBalance = 0;
    std::int64_t rechargeMax = 0;      // recharge stops at this balance; 0: no recharge
    std::int64_t rechargeSeconds = 0;  // one unit comes back after this long below rechargeMax
};

struct CatalogItem {
    std::string itemId;
    std::string itemClass;
    std::string displayName;
    std::string description;
    bool isUnique = false;  // a player owns it at most once; buying it again is refused
    PriceMap virtualPrices;
    PriceMap realPrices;
    std::vector<std::string> bundledItems;  // granted with the item
    PriceMap bundledCurrencies;             // added to the balances when granted
    std::optional<nlohmann::json> customData;
};

struct StoreItem {
    std::string itemId;
    PriceMap virtualPrices;
    PriceMap realPrices;
    std::optional<nlohmann::json> customData;
};

struct Store {
    std::string storeId;
    std::string displayName;
    std::string description;
    std::optional<nlohmann::json> metadata;
    std::vector<StoreItem> items;  // in display order
};

struct EconomyDefinition {
    std::vector<Currency> currencies;
    std::vector<CatalogItem> items;
    std::vector<Store> stores;
};

std::vector<Currency> Currencies(storage::Session& s);
std::optional<Currency> FindCurrency(storage::Session& s, const std::string& code);
std::optional<CatalogItem> FindItem(storage::Session& s, const std::string& itemId);
std::optional<Store> FindStore(storage::Session& s, const std::string& storeId);
// Whether the store exists, without reading what it sells.
bool StoreExists(storage::Session& s, const std::string& storeId);
std::optional<StoreItem> FindStoreItem(storage::Session& s, const std::string& storeId, const std::string& itemId);
// Replaces the whole economy definition (currencies, catalog, stores); balances and inventories stay.
void ReplaceDefinition(storage::Session& s, const EconomyDefinition& definition);

// A catalog item whose only effect is currency (daily rewards, gem packs): granted instances are
// answered but not kept in the inventory.
bool IsCurrencyOnly(const CatalogItem& item);

}  // namespace riffline::server::economy
