/*
 * Unwraps the receipt from the outside in: the outer object, then the text in its payload, which
 * PayloadData parses.
 */
#include "store/GooglePurchase.h"

#include <nlohmann/json.hpp>

#include "engine/net/Json.h"

using nlohmann::json;

std::optional<GooglePurchase> GooglePurchase::Parse(const std::string& receipt) {
    const json data = json::parse(receipt, nullptr, false);
    if (!data.is_object()) return std::nullopt;
    auto payload = engine::Json::GetString(data, "Payload");
    if (!payload) return std::nullopt;
    auto parsed = PayloadData::Parse(*payload);
    if (!parsed) return std::nullopt;
    // Only the payload is required; a missing store name or transaction id becomes an empty
    // string.
    return GooglePurchase{engine::Json::GetString(data, "Store").value_or(""),
                          engine::Json::GetString(data, "TransactionID").value_or(""), *payload, *parsed};
}
