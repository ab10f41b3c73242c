// One real-money product as its card shows it, with the store's name trimmed of its app suffix.
#pragma once

#include <string>

struct ShopInfo {
    std::string productId;
    std::string productDisplayName;
    std::string description;
    std::string priceString;  // the store's localized price text
    std::string imageUrl;     // always empty here

    // The name up to its last "(" (kept exactly, a space before the bracket included), or the whole name:
    // "500 Gems (Riffline)" shows "500 Gems ".
    std::string FixedProductDisplayName() const;
};
