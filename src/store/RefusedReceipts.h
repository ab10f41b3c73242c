// The purchases whose receipt the title service answered as invalid. Such a receipt is taken off the
// purchasing service's pending purchases (it would be refused again at every start) and kept here
// instead, whole, so that the payment can still be looked into. One JSON file, owner-only like the store's
// ledger, replaced whole on every change so a killed game leaves either the old or the new record.
//   RefusedReceipts refused(RefusedReceipts::DefaultFile());
//   refused.Load();
//   if (refused.Contains(transactionId)) ...;  refused.Add({...});
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/runtime/Result.h"

class RefusedReceipts {
public:
    struct Entry {
        std::string transactionId;
        std::string productId;
        std::string receipt;  // as the purchasing service delivered it
        int errorCode = 0;    // the service's answer
        std::string errorMessage;
        int64_t refusedAt = 0;  // Unix seconds
    };

    explicit RefusedReceipts(std::filesystem::path file);
    // <data>/store/refused-receipts.json.
    static std::filesystem::path DefaultFile();

    // Reads the file; an absent file is an empty record, an unreadable one too (logged, and kept aside
    // as it is rather than overwritten).
    void Load();
    const std::vector<Entry>& entries() const { return entries_; }
    bool Contains(const std::string& transactionId) const;
    // On disk when it returns ok; a transaction kept already is not added twice.
    engine::Result<void> Add(Entry entry);

private:
    engine::Result<void> Save() const;

    std::filesystem::path file_;
    std::vector<Entry> entries_;
};
