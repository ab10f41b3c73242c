#include "store/ShopInfo.h"

std::string ShopInfo::FixedProductDisplayName() const {
    const std::size_t bracket = productDisplayName.rfind('(');
    return bracket == std::string::npos ? productDisplayName : productDisplayName.substr(0, bracket);
}
