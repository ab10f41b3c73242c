// A product the game asks the purchasing service to sell: its store id and how it behaves.
#pragma once

#include <string>

#include "engine/store/ProductType.h"

namespace engine {

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
};

}  // namespace engine
