#include "server/economy/Catalog.h"

namespace riffline::server::economy {

using nlohmann::json;

namespace {

PriceMap ParsePrices(const std::string& text) {
    PriceMap out;
    const json parsed = json::parse(text, nullptr, false);
    if (!parsed.is_object()) return out;
    for (auto it = parsed.begin(); it != parsed.end(); ++it) {
        if (it->is_number_integer()) out[it.key()] = it->get<std::int64_t>();
    }
    return out;
}

std::optional<json> ParseOptional(const storage::Row& row, std::size_t column) {
    if (row.IsNull(column)) return std::nullopt;
    json parsed = json::parse(row.Text(column), nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

storage::SqlValue OptionalText(const std::optional<json>& value) {
    if (!value) return std::monostate{};
    return value->dump();
}

CatalogItem ItemFromRow(const storage::Row& r) {
    CatalogItem item;
    item.itemId = r.Text(0);
    item.itemClass = r.Text(1);
    item.displayName = r.Text(2);
    item.description = r.Text(3);
    item.isUnique = r.Int(4) != 0;
    item.virtualPrices = ParsePrices(r.Text(5));
    item.realPrices = ParsePrices(r.Text(6));
    const json bundled = json::parse(r.Text(7), nullptr, false);
    if (bundled.is_array()) {
        for (const json& id : bundled) {
            if (id.is_string()) item.bundledItems.push_back(id.get<std::string>());
        }
    }
    item.bundledCurrencies = ParsePrices(r.Text(8));
    item.customData = ParseOptional(r, 9);
    return item;
}

Currency CurrencyFromRow(const storage::Row& r) {
    return {r.Text(0), r.Text(1), r.Int(2), r.Int(3), r.Int(4)};
}

const char* selectItem =
    "SELECT item_id, item_class, display_name, description, is_unique, virtual_prices, real_prices, bundled_items,"
    " bundled_currencies, custom_data FROM catalog_items";

}  // namespace

std::vector<Currency> Currencies(storage::Session& s) {
    std::vector<Currency> out;
    for (const auto& row : s.Query("SELECT code, display_name, initial_balance, recharge_max, recharge_seconds"
                                   " FROM currencies ORDER BY code")) {
        out.push_back(CurrencyFromRow(row));
    }
    return out;
}

std::optional<Currency> FindCurrency(storage::Session& s, const std::string& code) {
    auto rows = s.Query("SELECT code, display_name, initial_balance, recharge_max, recharge_seconds FROM currencies"
                        " WHERE code = $1",
                        {code});
    if (rows.empty()) return std::nullopt;
    return CurrencyFromRow(rows[0]);
}

std::optional<CatalogItem> FindItem(storage::Session& s, const std::string& itemId) {
    auto rows = s.Query(std::string(selectItem) + " WHERE item_id = $1", {itemId});
    if (rows.empty()) return std::nullopt;
    return ItemFromRow(rows[0]);
}

std::optional<Store> FindStore(storage::Session& s, const std::string& storeId) {
    auto rows = s.Query("SELECT store_id, display_name, description, metadata FROM stores WHERE store_id = $1", {storeId});
    if (rows.empty()) return std::nullopt;
    Store store{rows[0].Text(0), rows[0].Text(1), rows[0].Text(2), ParseOptional(rows[0], 3), {}};
    for (const auto& r : s.Query("SELECT item_id, virtual_prices, real_prices, custom_data FROM store_items"
                                 " WHERE store_id = $1 ORDER BY position, item_id",
                                 {storeId})) {
        store.items.push_back({r.Text(0), ParsePrices(r.Text(1)), ParsePrices(r.Text(2)), ParseOptional(r, 3)});
    }
    return store;
}

bool StoreExists(storage::Session& s, const std::string& storeId) {
    return !s.Query("SELECT 1 FROM stores WHERE store_id = $1", {storeId}).empty();
}

std::optional<StoreItem> FindStoreItem(storage::Session& s, const std::string& storeId, const std::string& itemId) {
    auto rows = s.Query("SELECT item_id, virtual_prices, real_prices, custom_data FROM store_items"
                        " WHERE store_id = $1 AND item_id = $2",
                        {storeId, itemId});
    if (rows.empty()) return std::nullopt;
    return StoreItem{rows[0].Text(0), ParsePrices(rows[0].Text(1)), ParsePrices(rows[0].Text(2)), ParseOptional(rows[0], 3)};
}

void ReplaceDefinition(storage::Session& s, const EconomyDefinition& d) {
    s.Execute("DELETE FROM store_items");
    s.Execute("DELETE FROM stores");
    s.Execute("DELETE FROM catalog_items");
    s.Execute("DELETE FROM currencies");
    for (const Currency& c : d.currencies) {
        s.Execute("INSERT INTO currencies (code, display_name, initial_balance, recharge_max, recharge_seconds)"
                  " VALUES ($1, $2, $3, $4, $5)",
                  {c.code, c.displayName, c.initialBalance, c.rechargeMax, c.rechargeSeconds});
    }
    for (const CatalogItem& i : d.items) {
        s.Execute("INSERT INTO catalog_items (item_id, item_class, display_name, description, is_unique, virtual_prices,"
                  " real_prices, bundled_items, bundled_currencies, custom_data) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
                  {i.itemId, i.itemClass, i.displayName, i.description, std::int64_t{i.isUnique ? 1 : 0},
                   json(i.virtualPrices).dump(), json(i.realPrices).dump(), json(i.bundledItems).dump(),
                   json(i.bundledCurrencies).dump(), OptionalText(i.customData)});
    }
    for (const Store& store : d.stores) {
        s.Execute("INSERT INTO stores (store_id, display_name, description, metadata) VALUES ($1, $2, $3, $4)",
                  {store.storeId, store.displayName, store.description, OptionalText(store.metadata)});
        std::int64_t position = 0;
        for (const StoreItem& item : store.items) {
            s.Execute("INSERT INTO store_items (store_id, item_id, position, virtual_prices, real_prices, custom_data)"
                      " VALUES ($1, $2, $3, $4, $5, $6)",
                      {store.storeId, item.itemId, position++, json(item.virtualPrices).dump(), json(item.realPrices).dump(),
                       OptionalText(item.customData)});
        }
    }
}

bool IsCurrencyOnly(const CatalogItem& item) {
    return !item.isUnique && item.bundledItems.empty() && !item.bundledCurrencies.empty();
}

}  // namespace riffline::server::economy
