#include "backend/LoginResult.h"

#include "engine/net/Json.h"

std::optional<LoginResult> LoginResult::FromData(const nlohmann::json& data) {
    std::optional<std::string> id = engine::Json::GetString(data, "PlayFabId");
    std::optional<std::string> ticket = engine::Json::GetString(data, "SessionTicket");
    if (!id || id->empty() || !ticket || ticket->empty()) return std::nullopt;
    LoginResult result;
    result.PlayFabId = *id;
    result.NewlyCreated = engine::Json::GetBool(data, "NewlyCreated").value_or(false);
    result.LastLoginTime = engine::Json::GetString(data, "LastLoginTime");
    if (const nlohmann::json* token = engine::Json::Find(data, "EntityToken")) result.EntityToken = *token;
    result.data = data;
    result.data.erase("SessionTicket");
    return result;
}
