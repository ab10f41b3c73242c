// The game's answer to a delivered purchase: Complete lets the store finish (consume) it at once;
// Pending keeps it with the store, delivered again on the next start, until ConfirmPendingPurchase.
#pragma once

namespace engine {

enum class PurchaseProcessingResult { Complete, Pending };

}  // namespace engine
