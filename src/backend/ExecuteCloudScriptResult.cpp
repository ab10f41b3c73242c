#include "backend/ExecuteCloudScriptResult.h"

#include "engine/net/Json.h"

ExecuteCloudScriptResult ExecuteCloudScriptResult::FromData(const nlohmann::json& data) {
    using engine::Json;
    ExecuteCloudScriptResult result;
    result.FunctionName = Json::GetString(data, "FunctionName").value_or("");
    if (const nlohmann::json* value = Json::Find(data, "FunctionResult")) result.FunctionResult = *value;
    if (const nlohmann::json* error = Json::Find(data, "Error"); error && error->is_object()) {
        result.Error = ScriptExecutionError{Json::GetString(*error, "Error").value_or(""),
                                            Json::GetString(*error, "Message").value_or(""),
                                            Json::GetString(*error, "StackTrace").value_or("")};
    }
    if (const nlohmann::json* logs = Json::Find(data, "Logs"); logs && logs->is_array()) result.Logs = *logs;
    result.Revision = Json::GetInt64(data, "Revision").value_or(0);
    result.ExecutionTimeSeconds = Json::GetNumber(data, "ExecutionTimeSeconds").value_or(0);
    result.data = data;
    return result;
}
