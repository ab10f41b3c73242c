#include "store/JsonData.h"

#include <nlohmann/json.hpp>

#include "engine/net/Json.h"

using nlohmann::json;

std::optional<JsonData> JsonData::Parse(const std::string& text) {
    const json data = json::parse(text, nullptr, false);
    if (!data.is_object()) return std::nullopt;
    JsonData out;
    out.orderId = engine::Json::GetString(data, "orderId").value_or("");
    out.packageName = engine::Json::GetString(data, "packageName").value_or("");
    out.productId = engine::Json::GetString(data, "productId").value_or("");
    out.purchaseToken = engine::Json::GetString(data, "purchaseToken").value_or("");
    if (auto it = data.find("purchaseTime"); it != data.end() && it->is_number_integer())
        out.purchaseTime = it->get<int64_t>();
    if (auto it = data.find("purchaseState"); it != data.end() && it->is_number_integer())
        out.purchaseState = it->get<int32_t>();
    return out;
}
