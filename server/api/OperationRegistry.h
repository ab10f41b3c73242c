// Operations by name. Each area of the service (accounts, social identity, data, statistics, cloud functions,
// content, economy) registers its operations here when the service starts.
#pragma once

#include <map>
#include <string>

#include "server/api/Operation.h"

namespace riffline::server {

class OperationRegistry {
public:
    void Register(const std::string& name, Operation operation) { operations[name] = std::move(operation); }
    const Operation* Find(const std::string& name) const {
        auto it = operations.find(name);
        return it == operations.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, Operation> operations;
};

void RegisterAccountOperations(OperationRegistry& registry);
void RegisterDataOperations(OperationRegistry& registry);
void RegisterLeaderboardOperations(OperationRegistry& registry);
void RegisterCloudOperations(OperationRegistry& registry);
void RegisterContentOperations(OperationRegistry& registry);
void RegisterSocialOperations(OperationRegistry& registry);
void RegisterEconomyOperations(OperationRegistry& registry);

}  // namespace riffline::server
