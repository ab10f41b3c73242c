// What the development store remembers between runs, like a real store's account: purchases paid but not
// yet confirmed by the game (delivered again on the next start) and the non-consumables owned (for
// restore). One JSON file, owner-only, replaced whole on every change so a killed game leaves either the
// old or the new state.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/ProductType.h"

namespace engine {

class DevelopmentStoreLedger {
public:
    struct Entry {
        std::string productId;
        std::string transactionId;
        std::string receipt;
        ProductType type = ProductType::Consumable;
    };

    explicit DevelopmentStoreLedger(std::filesystem::path file);

    // Reads the file; an absent file is an empty ledger, an unreadable one too (logged).
    void Load();
    const std::vector<Entry>& pending() const { return pending_; }
    const std::vector<Entry>& owned() const { return owned_; }
    bool Owns(const std::string& productId) const;
    bool HasPending(const std::string& productId) const;

    // Each change is on disk when it returns (false, logged, when it could not be written).
    bool AddPending(Entry entry);
    // The pending purchase `transactionId` is finished: gone, or owned when it is a non-consumable.
    bool Finish(const std::string& transactionId);

private:
    bool Save() const;

    std::filesystem::path file_;
    std::vector<Entry> pending_, owned_;
};

}  // namespace engine
