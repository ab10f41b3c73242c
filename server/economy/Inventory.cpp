#include "server/economy/Inventory.h"

#include <cctype>
#include <stdexcept>

#include "server/core/Clock.h"
#include "server/core/Crypto.h"
#include "server/economy/Wallet.h"

namespace riffline::server::economy {

using nlohmann::json;

namespace {

constexpr int maxBundleDepth = 4;

std::string NewInstanceId() {
    std::string id = RandomHex(8);
    for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return id;
}

storage::SqlValue Nullable(const std::optional<std::string>& value) {
    if (!value) return std::monostate{};
    return *value;
}

void GrantInto(storage::Session& s, const std::string& playerId, const CatalogItem& item,
               const std::optional<std::string>& currency, std::int64_t price, std::int64_t now,
               const std::optional<std::string>& annotation, const std::optional<std::string>& parent, int depth,
               std::vector<ItemInstance>& out) {
    if (item.isUnique && Owns(s, playerId, item.itemId)) return;
    ItemInstance instance;
    instance.instanceId = NewInstanceId();
    instance.itemId = item.itemId;
    instance.itemClass = item.itemClass;
    instance.displayName = item.displayName;
    instance.purchasedAtMs = now;
    instance.unitCurrency = currency;
    instance.unitPrice = price;
    instance.bundleParent = parent;
    instance.bundleContents = item.bundledItems;
    instance.annotation = annotation;
    const std::size_t self = out.size();
    out.push_back(instance);
    if (!IsCurrencyOnly(item)) {
        s.Execute("INSERT INTO inventory_items (instance_id, player_id, item_id, item_class, display_name, is_unique,"
                  " purchased_at, unit_currency, unit_price, bundle_parent, bundle_contents, annotation)"
                  " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12)",
                  {instance.instanceId, playerId, item.itemId, item.itemClass, item.displayName,
                   std::int64_t{item.isUnique ? 1 : 0}, now, Nullable(currency), price, Nullable(parent),
                   item.bundledItems.empty() ? storage::SqlValue{} : storage::SqlValue{json(item.bundledItems).dump()},
                   Nullable(annotation)});
    }
    for (const auto& [code, amount] : item.bundledCurrencies) {
        auto target = FindCurrency(s, code);
        if (!target) throw std::runtime_error("the catalog item " + item.itemId + " grants an unknown currency " + code);
        Add(s, playerId, *target, amount, now);
    }
    if (depth >= maxBundleDepth) return;
    for (const std::string& childId : item.bundledItems) {
        auto child = FindItem(s, childId);
        if (!child) throw std::runtime_error("the bundle " + item.itemId + " holds an unknown item " + childId);
        GrantInto(s, playerId, *child, std::nullopt, 0, now, annotation, out[self].instanceId, depth + 1, out);
    }
}

}  // namespace

json ToJson(const ItemInstance& i) {
    json out = {{"ItemId", i.itemId},
                {"ItemInstanceId", i.instanceId},
                {"ItemClass", i.itemClass},
                {"DisplayName", i.displayName},
                {"CatalogVersion", CATALOG_VERSION},
                {"PurchaseDate", FormatIsoTime(i.purchasedAtMs)},
                {"UnitPrice", i.unitPrice}};
    if (i.unitCurrency) out["UnitCurrency"] = *i.unitCurrency;
    if (i.bundleParent) out["BundleParent"] = *i.bundleParent;
    if (!i.bundleContents.empty()) out["BundleContents"] = i.bundleContents;
    if (i.annotation) out["Annotation"] = *i.annotation;
    return out;
}

std::vector<ItemInstance> List(storage::Session& s, const std::string& playerId) {
    std::vector<ItemInstance> out;
    for (const auto& r : s.Query("SELECT instance_id, item_id, item_class, display_name, purchased_at, unit_currency,"
                                 " unit_price, bundle_parent, bundle_contents, annotation FROM inventory_items"
                                 " WHERE player_id = $1 ORDER BY purchased_at, instance_id",
                                 {playerId})) {
        ItemInstance i;
        i.instanceId = r.Text(0);
        i.itemId = r.Text(1);
        i.itemClass = r.Text(2);
        i.displayName = r.Text(3);
        i.purchasedAtMs = r.Int(4);
        if (!r.IsNull(5)) i.unitCurrency = r.Text(5);
        i.unitPrice = r.Int(6);
        if (!r.IsNull(7)) i.bundleParent = r.Text(7);
        if (!r.IsNull(8)) {
            const json contents = json::parse(r.Text(8), nullptr, false);
            if (contents.is_array()) {
                for (const json& id : contents) {
                    if (id.is_string()) i.bundleContents.push_back(id.get<std::string>());
                }
            }
        }
        if (!r.IsNull(9)) i.annotation = r.Text(9);
        out.push_back(std::move(i));
    }
    return out;
}

bool Owns(storage::Session& s, const std::string& playerId, const std::string& itemId) {
    return !s.Query("SELECT instance_id FROM inventory_items WHERE player_id = $1 AND item_id = $2 LIMIT 1", {playerId, itemId})
                .empty();
}

std::vector<ItemInstance> Grant(storage::Session& s, const std::string& playerId, const CatalogItem& item,
                                const std::optional<std::string>& currency, std::int64_t price, std::int64_t nowMs,
                                const std::optional<std::string>& annotation) {
    std::vector<ItemInstance> out;
    GrantInto(s, playerId, item, currency, price, nowMs, annotation, std::nullopt, 0, out);
    return out;
}

}  // namespace riffline::server::economy
