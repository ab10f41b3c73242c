// The discount of a bundle off its regular price, as the bundle card and the bundle popup show it:
// (list − sale) / list × 100 in single precision, rounded to the nearest whole number with halves to the
// even neighbour (12.5 shows 12), followed by "% off". A list price of 0 or less has no discount.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class BundleDiscount {
public:
    static std::optional<int> Percentage(int32_t listPrice, int32_t salePrice);
    // "25% off"; empty when there is no discount to show.
    static std::string Text(int32_t listPrice, int32_t salePrice);
};
