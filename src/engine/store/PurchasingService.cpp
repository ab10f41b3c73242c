/*
 * Holds the process's one shared service and offers a product lookup on top of whatever list the
 * concrete service returns.
 */
#include "engine/store/PurchasingService.h"

namespace engine {

namespace {
// A function-local static is built on first use, so it does not depend on the order in which
// globals are initialized.
std::shared_ptr<PurchasingService>& CurrentService() {
    static std::shared_ptr<PurchasingService> service;
    return service;
}
}  // namespace

// The result points into the list Products() returns, so it is valid only while that list is
// unchanged.
const Product* PurchasingService::FindProduct(const std::string& productId) const {
    for (const Product& p : Products())
        if (p.definition.id == productId) return &p;
    return nullptr;
}

PurchasingService* PurchasingService::Current() {
    return CurrentService().get();
}

// Drops this holder's share of the previous service; raw pointers obtained from Current() do not
// keep it alive.
void PurchasingService::SetCurrent(std::shared_ptr<PurchasingService> service) {
    CurrentService() = std::move(service);
}

}  // namespace engine
