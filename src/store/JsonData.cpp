#include "store/JsonData.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

std::optional<std::string> Text(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

std::optional<JsonData> JsonData::Parse(const std::string& text) {
    const json data = json::parse(text, nullptr, false);
    if (!data.is_object()) return std::nullopt;
    JsonData out;
    out.orderId = Text(data, "orderId").value_or("");
    out.packageName = Text(data, "packageName").value_or("");
    out.productId = Text(data, "productId").value_or("");
    out.purchaseToken = Text(data, "purchaseToken").value_or("");
    if (auto it = data.find("purchaseTime"); it != data.end() && it->is_number_integer())
        out.purchaseTime = it->get<int64_t>();
    if (auto it = data.find("purchaseState"); it != data.end() && it->is_number_integer())
        out.purchaseState = it->get<int32_t>();
    return out;
}
