#include "menu/CachePlayerData.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "backend/BackendAPI.h"
#include "backend/PlayFabClient.h"
#include "backend/PlayFabClientAPI.h"
#include "backend/PlayFabError.h"
#include "core/GameManager.h"
#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "engine/app/Log.h"

namespace {

struct WorldList {
    std::vector<std::string> TrackIdMasterList::*list;
    PersistIdentifier hideKey;
    const char* logName;
};

const WorldList WORLDS[] = {
    {&TrackIdMasterList::powerMetalList, PersistIdentifier::HIDE_UNLOCK_WORLD_POWER_METAL_BUNDLE,
     "power metal"},
    {&TrackIdMasterList::thrashMetalList, PersistIdentifier::HIDE_UNLOCK_WORLD_THRASH_METAL_BUNDLE,
     "thrash metal"},
    {&TrackIdMasterList::djentList, PersistIdentifier::HIDE_UNLOCK_WORLD_DJENT_BUNDLE, "djent"},
    {&TrackIdMasterList::melodeathList, PersistIdentifier::HIDE_UNLOCK_WORLD_MELODEATH_BUNDLE, "melodeath"},
    {&TrackIdMasterList::blackMetalList, PersistIdentifier::HIDE_UNLOCK_WORLD_BLACK_METAL_BUNDLE,
     "black metal"},
    {&TrackIdMasterList::heavyMetalList, PersistIdentifier::HIDE_UNLOCK_WORLD_HEAVY_METAL_BUNDLE,
     "heavy metal"},
};

constexpr size_t UNLOCK_PREFIX = 7;  // "unlock_"

}  // namespace

void CachePlayerData::Start() {
    if (!PlayFabClient::IsConfigured() || !PlayFabClient::IsSignedIn()) return;
    CacheUserStats();
    GameManager* shell = GameManager::Instance();
    if (!shell || !shell->backFromGameScene) CacheStoreData();
}

void CachePlayerData::CacheUserStats() {
    PlayFabClientAPI::GetUserData(
        {}, std::nullopt,
        [](const PlayFabResult& r) {
            const nlohmann::json& data = r.data.value("Data", nlohmann::json::object());
            if (!data.is_object()) return;
            for (const auto& [key, record] : data.items()) {
                // Only results are mirrored: a key the player can write never replaces a typed record.
                if (key.rfind("stats_", 0) != 0 || !record.is_object()) continue;
                const nlohmann::json value = record.value("Value", nlohmann::json());
                if (value.is_string()) SaveData::Store().SaveString(key, value.get<std::string>());
            }
        },
        [](const PlayFabError& error) {
            engine::Log::Error("PlayFabClient Error: GetUserData (" + std::to_string(error.Error) + ") " +
                               error.GenerateErrorReport());
        });
}

void CachePlayerData::AssumeAllTracksAreLocked(std::map<std::string, UnlockTrackRecord>& records) const {
    for (const WorldList& world : WORLDS)
        for (const std::string& id : trackIdMasterList.*(world.list))
            records["unlock_" + id] = UnlockTrackRecord(-1, -1, false);
}

void CachePlayerData::CacheStoreData() {
    records_.clear();
    AssumeAllTracksAreLocked(records_);
    engine::Ref<CachePlayerData> self(this);
    BackendAPI::GetStoreItems(
        "track_store",
        [self](const PlayFabResult& r) {
            CachePlayerData* cache = self.Get();
            if (!cache) return;
            const nlohmann::json& items = r.data.value("Store", nlohmann::json::array());
            if (!items.is_array()) return;
            for (const nlohmann::json& item : items) {
                const std::string id = item.value("ItemId", std::string());
                // The custom data comes as a JSON object, or as its text.
                const nlohmann::json raw = item.value("CustomData", nlohmann::json());
                const nlohmann::json custom =
                    raw.is_string() ? nlohmann::json::parse(raw.get<std::string>(), nullptr, false) : raw;
                const nlohmann::json prices = item.value("VirtualCurrencyPrices", nlohmann::json::object());
                // A malformed item stops the handling: nothing is written and ownership is not asked for.
                if (id.empty() || !custom.is_object() || !custom.contains("listPrice") ||
                    !custom["listPrice"].is_number_integer() || !prices.is_object() ||
                    !prices.contains("GM") || !prices["GM"].is_number_integer()) {
                    engine::Log::Warning("CachePlayerData: store item " + id + " has no readable prices");
                    return;
                }
                // A store item of no master list starts from what the device kept under its id.
                auto [it, fresh] = cache->records_.try_emplace(id);
                if (fresh)
                    it->second = SaveData::Store().LoadRecord<UnlockTrackRecord>(id, UnlockTrackRecord());
                UnlockTrackRecord& record = it->second;
                record.salePrice = static_cast<int32_t>(prices["GM"].get<int64_t>());
                record.listPrice = static_cast<int32_t>(custom["listPrice"].get<int64_t>());
            }
            cache->storeAnswered_ = true;
            cache->CachePurchases();
        },
        [](const PlayFabError&) {});
}

void CachePlayerData::CachePurchases() {
    engine::Ref<CachePlayerData> self(this);
    BackendAPI::GetUserInventory(
        [self](const PlayFabResult& r) {
            CachePlayerData* cache = self.Get();
            if (!cache) return;
            cache->inventoryAnswered_ = true;
            cache->Commit(r.data.value("Inventory", nlohmann::json::array()));
        },
        [](const PlayFabError&) {});
}

void CachePlayerData::Commit(const nlohmann::json& inventory) {
    std::vector<std::string> owned;
    if (inventory.is_array())
        for (const nlohmann::json& item : inventory)
            if (item.is_object() && item.value("ItemId", nlohmann::json()).is_string())
                owned.push_back(item["ItemId"].get<std::string>());

    for (const WorldList& world : WORLDS) {
        const std::vector<std::string>& list = trackIdMasterList.*(world.list);
        size_t count = 0;
        for (const std::string& id : owned)
            if (id.size() >= UNLOCK_PREFIX &&
                std::find(list.begin(), list.end(), id.substr(UNLOCK_PREFIX)) != list.end())
                ++count;
        engine::Log::Info(std::string("Unlocked ") + world.logName + " songs: " + std::to_string(count));
        const bool hide = count >= list.size() / 2;
        const bool first = world.hideKey == PersistIdentifier::HIDE_UNLOCK_WORLD_POWER_METAL_BUNDLE;
        engine::Log::Info(hide ? std::string("Hide ") + world.logName + " bundle"
                               : std::string("Show ") + world.logName + (first ? " bundle" : " Bundle"));
        SaveData::Store().SaveBool(ToKey(world.hideKey), hide);
    }
    for (const std::string& id : owned) {
        if (id == "upgrade.removead") {
            SaveData::Store().SaveBool("upgrade.removead", true);
            continue;
        }
        auto it = records_.find(id);
        UnlockTrackRecord record =
            it != records_.end() ? it->second
                                 : SaveData::Store().LoadRecord<UnlockTrackRecord>(id, UnlockTrackRecord());
        record.isUnlocked = true;
        records_[id] = record;
    }
    for (const auto& [key, record] : records_) SaveData::Store().SaveRecord(key, record);
    records_.clear();
}
