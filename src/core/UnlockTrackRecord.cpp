#include "core/UnlockTrackRecord.h"

#include <nlohmann/json.hpp>

void to_json(nlohmann::json& json, const UnlockTrackRecord& record) {
    json = nlohmann::json{{"salePrice", record.salePrice}, {"listPrice", record.listPrice},
                          {"isUnlocked", record.isUnlocked}};
}

void from_json(const nlohmann::json& json, UnlockTrackRecord& record) {
    record.salePrice = json.at("salePrice").get<int32_t>();
    record.listPrice = json.at("listPrice").get<int32_t>();
    record.isUnlocked = json.at("isUnlocked").get<bool>();
}
