// A purchase's receipt as the purchasing service delivers it: {"Store", "TransactionID", "Payload"}, the
// payload being a JSON text of its own. Parse reads all three levels; nullopt when any is unreadable.
#pragma once

#include <optional>
#include <string>

#include "store/PayloadData.h"

struct GooglePurchase {
    std::string Store;
    std::string TransactionID;
    std::string Payload;
    PayloadData payloadData;

    static std::optional<GooglePurchase> Parse(const std::string& receipt);
};
