// Google Play's purchase data, the signed part of a receipt. Parsed, not otherwise read: the title
// service verifies it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct JsonData {
    std::string orderId;
    std::string packageName;
    std::string productId;
    int64_t purchaseTime = 0;
    int32_t purchaseState = 0;
    std::string purchaseToken;

    static std::optional<JsonData> Parse(const std::string& text);
};
