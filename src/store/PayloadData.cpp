#include "store/PayloadData.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

std::optional<std::string> Text(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

std::optional<PayloadData> PayloadData::Parse(const std::string& text) {
    const nlohmann::json data = nlohmann::json::parse(text, nullptr, false);
    if (!data.is_object()) return std::nullopt;
    auto purchase = Text(data, "json");
    auto signature = Text(data, "signature");
    if (!purchase || !signature) return std::nullopt;
    auto parsed = JsonData::Parse(*purchase);
    if (!parsed) return std::nullopt;
    return PayloadData{*purchase, *signature, *parsed};
}
