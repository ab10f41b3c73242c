// What the device knows about one catalog item (usually a track's unlock item): its prices in gems
// and whether the player owns it. Stored whole under one key; -1 prices mean "no price known".
#pragma once

#include <cstdint>

#include <nlohmann/json_fwd.hpp>

struct UnlockTrackRecord {
    int32_t salePrice = 0;
    int32_t listPrice = 0;
    bool isUnlocked = false;

    UnlockTrackRecord() = default;
    UnlockTrackRecord(int32_t sale, int32_t list, bool unlocked) : salePrice(sale), listPrice(list), isUnlocked(unlocked) {}
    bool operator==(const UnlockTrackRecord&) const = default;
};

void to_json(nlohmann::json& json, const UnlockTrackRecord& record);
void from_json(const nlohmann::json& json, UnlockTrackRecord& record);
