#include "server/admin/EconomySeeder.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <stdexcept>

namespace riffline::server::admin {

using nlohmann::json;
namespace fs = std::filesystem;
using economy::PriceMap;

namespace {

json ReadObject(const fs::path& path, bool required) {
    if (!fs::exists(path)) {
        if (required) throw std::runtime_error(path.string() + ": missing");
        return json::object();
    }
    std::ifstream in(path);
    json parsed = json::parse(in, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) throw std::runtime_error(path.string() + ": not a JSON object");
    return parsed;
}

[[noreturn]] void Fail(const std::string& file, const std::string& message) {
    throw std::runtime_error(file + ": " + message);
}

std::string Id(const json& object, const char* name, const std::string& file) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_string() || it->get<std::string>().empty() || it->get<std::string>().size() > 128) {
        Fail(file, std::string("every entry needs a text \"") + name + "\" of 1 to 128 characters");
    }
    return it->get<std::string>();
}

std::string Text(const json& object, const char* name, const std::string& fallback) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

std::int64_t Amount(const json& object, const char* name, std::int64_t fallback, const std::string& file) {
    auto it = object.find(name);
    if (it == object.end()) return fallback;
    if (!it->is_number_integer() || it->get<std::int64_t>() < 0) Fail(file, std::string("\"") + name + "\" must be a whole number >= 0");
    return it->get<std::int64_t>();
}

PriceMap Prices(const json& object, const char* name, const std::string& file) {
    PriceMap out;
    auto it = object.find(name);
    if (it == object.end()) return out;
    if (!it->is_object()) Fail(file, std::string("\"") + name + "\" must be an object of currency codes to amounts");
    for (auto p = it->begin(); p != it->end(); ++p) {
        if (!p->is_number_integer() || p->get<std::int64_t>() < 0) Fail(file, "the price in " + p.key() + " must be a whole number >= 0");
        out[p.key()] = p->get<std::int64_t>();
    }
    return out;
}

std::optional<json> Optional(const json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return *it;
}

const json& List(const json& object, const char* name, const std::string& file) {
    static const json empty = json::array();
    auto it = object.find(name);
    if (it == object.end()) return empty;
    if (!it->is_array()) Fail(file, std::string("\"") + name + "\" must be a list");
    return *it;
}

}  // namespace

std::optional<economy::EconomyDefinition> ReadEconomyDefinition(const fs::path& dir, std::vector<std::string>& notes) {
    if (!fs::exists(dir / "catalog.json")) return std::nullopt;
    economy::EconomyDefinition d;

    const json currencies = ReadObject(dir / "currencies.json", true);
    for (const json& c : List(currencies, "currencies", "currencies.json")) {
        economy::Currency currency;
        currency.code = Id(c, "code", "currencies.json");
        currency.displayName = Text(c, "displayName", currency.code);
        currency.initialBalance = Amount(c, "initialBalance", 0, "currencies.json");
        currency.rechargeMax = Amount(c, "rechargeMax", 0, "currencies.json");
        currency.rechargeSeconds = Amount(c, "rechargeSeconds", 0, "currencies.json");
        if (currency.code.size() != 2 || currency.code == "RM") Fail("currencies.json", "codes are two characters other than RM");
        if ((currency.rechargeMax > 0) != (currency.rechargeSeconds > 0)) {
            Fail("currencies.json", currency.code + ": give both rechargeMax and rechargeSeconds, or neither");
        }
        d.currencies.push_back(currency);
    }

    const json catalog = ReadObject(dir / "catalog.json", true);
    for (const json& i : List(catalog, "items", "catalog.json")) {
        economy::CatalogItem item;
        item.itemId = Id(i, "itemId", "catalog.json");
        item.itemClass = Text(i, "itemClass", "");
        item.displayName = Text(i, "displayName", item.itemId);
        item.description = Text(i, "description", "");
        item.isUnique = i.value("isUnique", false);
        item.virtualPrices = Prices(i, "virtualPrices", "catalog.json");
        item.realPrices = Prices(i, "realPrices", "catalog.json");
        item.bundledCurrencies = Prices(i, "bundledCurrencies", "catalog.json");
        for (const json& child : List(i, "bundledItems", "catalog.json")) {
            if (!child.is_string()) Fail("catalog.json", item.itemId + ": bundledItems must be item ids");
            item.bundledItems.push_back(child.get<std::string>());
        }
        item.customData = Optional(i, "customData");
        d.items.push_back(std::move(item));
    }

    // Unlock items and world bundles, from the paid-track lists.
    const json paidTracks = ReadObject(dir / "paid-tracks.json", false);
    const json worlds = ReadObject(dir / "worlds.json", false);
    const json trackPrices = worlds.value("trackPrices", json::object());
    std::vector<economy::StoreItem> trackStoreItems, bundleStoreItems;
    std::set<std::string> paidSeen;
    for (const json& w : List(worlds, "worlds", "worlds.json")) {
        const std::string worldId = Id(w, "worldId", "worlds.json");
        const std::string listName = Id(w, "trackList", "worlds.json");
        const std::string worldName = Text(w, "displayName", worldId);
        const std::int64_t trackPrice = Amount(w, "trackPrice", 0, "worlds.json");
        const std::int64_t trackListPrice = Amount(w, "trackListPrice", trackPrice, "worlds.json");
        const std::int64_t bundlePrice = Amount(w, "bundlePrice", 0, "worlds.json");
        const std::int64_t bundleListPrice = Amount(w, "bundleListPrice", bundlePrice, "worlds.json");
        std::vector<std::string> unlocks;
        for (const json& t : List(paidTracks, listName.c_str(), "paid-tracks.json")) {
            if (!t.is_string() || t.get<std::string>().empty()) Fail("paid-tracks.json", listName + " must list track ids");
            const std::string track = t.get<std::string>();
            if (!paidSeen.insert(track).second) Fail("paid-tracks.json", "the track " + track + " is listed twice");
            std::int64_t price = trackPrice, listPrice = trackListPrice;
            if (trackPrices.contains(track)) {
                price = Amount(trackPrices[track], "price", price, "worlds.json");
                listPrice = Amount(trackPrices[track], "listPrice", std::max(price, listPrice), "worlds.json");
            }
            economy::CatalogItem unlock;
            unlock.itemId = "unlock_" + track;
            unlock.itemClass = "track";
            unlock.displayName = track;
            unlock.description = "Unlocks the track " + track + " of " + worldName;
            unlock.isUnique = true;
            unlock.virtualPrices = {{"GM", price}};
            unlocks.push_back(unlock.itemId);
            trackStoreItems.push_back({unlock.itemId, {{"GM", price}}, {}, json{{"listPrice", listPrice}}});
            d.items.push_back(std::move(unlock));
        }
        if (unlocks.empty()) {
            notes.push_back("world " + worldId + " has no paid tracks in paid-tracks.json (" + listName + "): no bundle");
            continue;
        }
        economy::CatalogItem bundle;
        bundle.itemId = "unlock_world_" + worldId;
        bundle.itemClass = "bundle";
        bundle.displayName = worldName;
        bundle.description = "Unlocks every track of " + worldName;
        bundle.isUnique = true;
        bundle.virtualPrices = {{"GM", bundlePrice}};
        bundle.bundledItems = unlocks;
        bundleStoreItems.push_back({bundle.itemId, {{"GM", bundlePrice}}, {}, json{{"listPrice", bundleListPrice}}});
        d.items.push_back(std::move(bundle));
    }

    std::map<std::string, const economy::CatalogItem*> byId;
    for (const auto& item : d.items) {
        if (!byId.emplace(item.itemId, &item).second) Fail("catalog.json", "the item " + item.itemId + " is defined twice");
    }
    std::set<std::string> codes;
    for (const auto& c : d.currencies) codes.insert(c.code);
    auto checkPrices = [&](const std::string& file, const std::string& what, const PriceMap& prices) {
        for (const auto& [code, amount] : prices) {
            if (!codes.count(code)) Fail(file, what + " uses the unknown currency " + code);
        }
    };
    for (const auto& item : d.items) {
        checkPrices("catalog.json", item.itemId, item.virtualPrices);
        checkPrices("catalog.json", item.itemId, item.bundledCurrencies);
        for (const auto& child : item.bundledItems) {
            if (!byId.count(child)) Fail("catalog.json", item.itemId + " bundles the unknown item " + child);
        }
    }

    const json stores = ReadObject(dir / "stores.json", true);
    for (const json& st : List(stores, "stores", "stores.json")) {
        economy::Store store;
        store.storeId = Id(st, "storeId", "stores.json");
        store.displayName = Text(st, "displayName", store.storeId);
        store.description = Text(st, "description", "");
        store.metadata = Optional(st, "metadata");
        const std::string generated = Text(st, "generated", "");
        if (generated == "tracks") {
            store.items = trackStoreItems;
        } else if (generated == "bundles") {
            store.items = bundleStoreItems;
            if (!store.metadata) {
                json allowed = json::array();
                for (const auto& item : bundleStoreItems) allowed.push_back(item.itemId);
                store.metadata = json{{"allowedBundles", allowed}};
            }
        } else if (!generated.empty()) {
            Fail("stores.json", store.storeId + ": \"generated\" is \"tracks\" or \"bundles\"");
        }
        for (const json& si : List(st, "items", "stores.json")) {
            economy::StoreItem item;
            item.itemId = Id(si, "itemId", "stores.json");
            auto found = byId.find(item.itemId);
            if (found == byId.end()) Fail("stores.json", store.storeId + " sells the unknown item " + item.itemId);
            item.virtualPrices = si.contains("virtualPrices") ? Prices(si, "virtualPrices", "stores.json") : found->second->virtualPrices;
            item.realPrices = si.contains("realPrices") ? Prices(si, "realPrices", "stores.json") : found->second->realPrices;
            item.customData = Optional(si, "customData");
            checkPrices("stores.json", store.storeId + "/" + item.itemId, item.virtualPrices);
            store.items.push_back(std::move(item));
        }
        d.stores.push_back(std::move(store));
    }
    return d;
}

}  // namespace riffline::server::admin
