// What the platform store says about a product, in the player's language and currency.
#pragma once

#include <string>

namespace engine {

struct ProductMetadata {
    std::string localizedTitle;  // the store's name, e.g. "100 Gems (Riffline)"
    std::string localizedDescription;
    std::string localizedPriceString;  // formatted for the player: "$0.99", "0,99 €", "￥160"
    std::string isoCurrencyCode;       // "USD", "EUR", …
    double localizedPrice = 0;         // in units of isoCurrencyCode (0.99)
};

}  // namespace engine
