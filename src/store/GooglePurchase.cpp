#include "store/GooglePurchase.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

std::optional<std::string> Text(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

std::optional<GooglePurchase> GooglePurchase::Parse(const std::string& receipt) {
    const json data = json::parse(receipt, nullptr, false);
    if (!data.is_object()) return std::nullopt;
    auto payload = Text(data, "Payload");
    if (!payload) return std::nullopt;
    auto parsed = PayloadData::Parse(*payload);
    if (!parsed) return std::nullopt;
    return GooglePurchase{Text(data, "Store").value_or(""), Text(data, "TransactionID").value_or(""),
                          *payload, *parsed};
}
