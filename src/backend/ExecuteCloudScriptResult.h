// The answer of a cloud-function call. An exception inside the function is reported in Error, not as a
// failed call.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

struct ScriptExecutionError {
    std::string Error;  // e.g. "JavascriptException"
    std::string Message;
    std::string StackTrace;
};

struct ExecuteCloudScriptResult {
    std::string FunctionName;
    nlohmann::json FunctionResult;  // whatever the function returned; null when it returned nothing
    std::optional<ScriptExecutionError> Error;
    nlohmann::json Logs = nlohmann::json::array();
    int64_t Revision = 0;
    double ExecutionTimeSeconds = 0;
    nlohmann::json data;  // the whole answer

    static ExecuteCloudScriptResult FromData(const nlohmann::json& data);
};
