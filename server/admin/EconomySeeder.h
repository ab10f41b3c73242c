// Reads the economy part of a title definition folder:
//   currencies.json   {"currencies": [{"code", "displayName", "initialBalance", "rechargeMax"?, "rechargeSeconds"?}]}
//   catalog.json      {"items": [{"itemId", "itemClass", "displayName", "description"?, "isUnique"?,
//                      "virtualPrices"?, "realPrices"?, "bundledItems"?, "bundledCurrencies"?, "customData"?}]}
//                     the hand-made items (daily reward, upgrades, gem packs)
//   paid-tracks.json  the paid tracks of each paid world, lists named like {"powerMetalList": [...], ...}
//                     (the content's track id master list, copied as it is)
//   worlds.json       {"worlds": [{"worldId", "trackList", "displayName", "trackPrice", "trackListPrice",
//                      "bundlePrice", "bundleListPrice"}], "trackPrices"?: {"<track id>": {"price", "listPrice"}}}
//                     every track of a paid world becomes the unique item "unlock_" + id, and every paid
//                     world with tracks the bundle "unlock_world_" + world id holding them
//   stores.json       {"stores": [{"storeId", "displayName"?, "description"?, "metadata"?, "generated"?:
//                      "tracks" | "bundles", "items"?: [{"itemId", "virtualPrices"?, "realPrices"?, "customData"?}]}]}
//                     a generated store lists the unlock items or bundles with the GM price and custom data
//                     {"listPrice": n}; the bundle store's metadata is {"allowedBundles": [every bundle]}
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "server/economy/Catalog.h"

namespace riffline::server::admin {

// The definition, or nullopt when the folder has no catalog.json. Throws std::runtime_error naming the
// file and the problem. `notes` receives remarks for the operator (worlds without tracks).
std::optional<economy::EconomyDefinition> ReadEconomyDefinition(const std::filesystem::path& directory,
                                                                 std::vector<std::string>& notes);

}  // namespace riffline::server::admin
