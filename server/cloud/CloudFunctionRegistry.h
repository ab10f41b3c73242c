// Cloud functions: native handlers registered by name and run by ExecuteCloudScript for the signed-in
// player. A function returns its FunctionResult, may log lines, and reports a failure by throwing
// CloudScriptException, which reaches the client in the result's Error, not as a failed request.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace riffline::server {

struct ServiceContext;

class CloudScriptException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CloudCall {
    ServiceContext& services;
    std::string playerId;
    const nlohmann::json& args;  // FunctionParameter (null when absent)
    nlohmann::json logs = nlohmann::json::array();
    int apiRequests = 0;

    void Log(const std::string& message, nlohmann::json data = nullptr) {
        nlohmann::json line = {{"Level", "Info"}, {"Message", message}};
        if (!data.is_null()) line["Data"] = std::move(data);
        logs.push_back(std::move(line));
    }
};

using CloudFunction = std::function<nlohmann::json(CloudCall&)>;

class CloudFunctionRegistry {
public:
    void Register(const std::string& name, CloudFunction function) { functions[name] = std::move(function); }
    const CloudFunction* Find(const std::string& name) const {
        auto it = functions.find(name);
        return it == functions.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, CloudFunction> functions;
};

// submitTrackResult, getPlayerStats, addTag, helloWorld, grantExpTest.
void RegisterTitleFunctions(CloudFunctionRegistry& registry);

}  // namespace riffline::server
