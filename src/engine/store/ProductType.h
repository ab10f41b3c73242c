// How a store product behaves once bought: a consumable (gems) can be bought again and again; a
// non-consumable (an upgrade) is owned once and can be restored on another installation.
#pragma once

namespace engine {

enum class ProductType { Consumable, NonConsumable };

}  // namespace engine
