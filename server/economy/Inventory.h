// Players' item instances: what purchases, receipts and operators' grants put into an inventory.
// Granting runs inside the caller's write transaction.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/economy/Catalog.h"
#include "server/storage/Database.h"

namespace riffline::server::economy {

struct ItemInstance {
    std::string instanceId;
    std::string itemId;
    std::string itemClass;
    std::string displayName;
    std::int64_t purchasedAtMs = 0;
    std::optional<std::string> unitCurrency;
    std::int64_t unitPrice = 0;
    std::optional<std::string> bundleParent;   // the bundle instance that granted this one
    std::vector<std::string> bundleContents;   // item ids a bundle instance granted
    std::optional<std::string> annotation;
};

// The protocol's ItemInstance.
nlohmann::json ToJson(const ItemInstance& instance);

// Every instance the player holds, oldest first.
std::vector<ItemInstance> List(storage::Session& s, const std::string& playerId);
bool Owns(storage::Session& s, const std::string& playerId, const std::string& itemId);

// Grants `item` paid with `price` of `currency` (none: free), then a bundle's items (those unique ones
// the player already owns are left out) and currencies. Returns the instances made, the item's first.
// A unique item the player already owns grants nothing and returns nothing.
std::vector<ItemInstance> Grant(storage::Session& s, const std::string& playerId, const CatalogItem& item,
                                const std::optional<std::string>& currency, std::int64_t price, std::int64_t nowMs,
                                const std::optional<std::string>& annotation);

}  // namespace riffline::server::economy
