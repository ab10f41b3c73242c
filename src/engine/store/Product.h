// One product of an initialized purchasing service, and, while a purchase of it is being delivered, that
// purchase's transaction id and receipt.
#pragma once

#include <string>

#include "engine/store/ProductDefinition.h"
#include "engine/store/ProductMetadata.h"

namespace engine {

struct Product {
    ProductDefinition definition;
    ProductMetadata metadata;
    bool availableToPurchase = true;
    std::string transactionID;
    std::string receipt;  // the store's receipt JSON text; empty when none came with the purchase

    bool hasReceipt() const { return !receipt.empty(); }
};

}  // namespace engine
