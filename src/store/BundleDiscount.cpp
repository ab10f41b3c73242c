#include "store/BundleDiscount.h"

#include <cfenv>
#include <cmath>

std::optional<int> BundleDiscount::Percentage(int32_t listPrice, int32_t salePrice) {
    // A regular price of 0 would divide by zero; such an item has no price to be discounted from.
    if (listPrice <= 0) return std::nullopt;
    const float fraction = static_cast<float>(listPrice - salePrice) / static_cast<float>(listPrice);
    const float percent = fraction * 100.0f;
    // nearbyint follows the rounding mode, which is to-nearest-even unless someone changed it.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const float rounded = std::nearbyint(percent);
    std::fesetround(previous);
    return static_cast<int>(rounded);
}

std::string BundleDiscount::Text(int32_t listPrice, int32_t salePrice) {
    const auto percent = Percentage(listPrice, salePrice);
    return percent ? std::to_string(*percent) + "% off" : std::string();
}
