// Mirrors what the service knows of the player into the device's records when the menu opens: the best
// result of each track (user data "stats_…"), each paid track's prices from the track store, what the
// player owns (unlock records) and, per world, whether its bundle is still offered. The new lock records
// are built in memory and written only once both the store and the inventory have answered, so a failed
// call never makes owned tracks look locked.
#pragma once

#include <map>
#include <string>

#include "content/TrackIdMasterList.h"
#include "core/UnlockTrackRecord.h"
#include "engine/runtime/Component.h"

class CachePlayerData : public engine::Component {
public:
    TrackIdMasterList trackIdMasterList;  // authored

    void Start() override;
    // Every master-list track's record, locked and unpriced, in `records` (the save store is untouched).
    void AssumeAllTracksAreLocked(std::map<std::string, UnlockTrackRecord>& records) const;

    // Filled from the answers; written by Commit. Exposed for tests.
    bool storeAnswered() const { return storeAnswered_; }
    bool inventoryAnswered() const { return inventoryAnswered_; }

private:
    void CacheUserStats();
    void CacheStoreData();
    void CachePurchases();
    void Commit(const nlohmann::json& inventory);

    std::map<std::string, UnlockTrackRecord> records_;
    bool storeAnswered_ = false;
    bool inventoryAnswered_ = false;
};
