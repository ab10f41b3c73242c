#include "store/PayloadData.h"

#include <nlohmann/json.hpp>

#include "engine/net/Json.h"

std::optional<PayloadData> PayloadData::Parse(const std::string& text) {
    const nlohmann::json data = nlohmann::json::parse(text, nullptr, false);
    if (!data.is_object()) return std::nullopt;
    auto purchase = engine::Json::GetString(data, "json");
    auto signature = engine::Json::GetString(data, "signature");
    if (!purchase || !signature) return std::nullopt;
    auto parsed = JsonData::Parse(*purchase);
    if (!parsed) return std::nullopt;
    return PayloadData{*purchase, *signature, *parsed};
}
