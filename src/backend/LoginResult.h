// What every sign-in answers. The session ticket is not part of it: the client keeps the ticket to
// itself and sends it with every later call.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

struct LoginResult {
    std::string PlayFabId;                     // the player's backend id
    bool NewlyCreated = false;                 // true only when this call created the account
    std::optional<std::string> LastLoginTime;  // absent on the first sign-in
    nlohmann::json EntityToken;                // EntityTokenResponse, null when absent
    nlohmann::json data;                       // the whole answer, without the session ticket

    // Nothing when the answer lacks a PlayFabId or a SessionTicket text.
    static std::optional<LoginResult> FromData(const nlohmann::json& data);
};
