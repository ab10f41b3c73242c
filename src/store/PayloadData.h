// The payload of a Google Play receipt: the purchase data's exact text and its Base64 signature.
#pragma once

#include <optional>
#include <string>

#include "store/JsonData.h"

struct PayloadData {
    std::string json;       // the purchase data, signed over this exact text
    std::string signature;  // Base64 RSA-SHA1
    JsonData jsonData;      // `json`, parsed

    static std::optional<PayloadData> Parse(const std::string& text);
};
