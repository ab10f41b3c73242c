// ExecuteCloudScript: runs a registered cloud function and wraps its outcome in the result envelope.
#include <chrono>

#include "server/api/ApiError.h"
#include "server/api/Fields.h"
#include "server/api/OperationRegistry.h"
#include "server/api/ServiceContext.h"
#include "server/cloud/CloudFunctionRegistry.h"

namespace riffline::server {

using nlohmann::json;

namespace {

constexpr std::size_t maxArgumentBytes = 10 * 1024;

json ExecuteCloudScript(RequestContext& ctx) {
    const std::string name = fields::RequireString(ctx.body, "FunctionName");
    fields::OptionalBool(ctx.body, "GeneratePlayStreamEvent");
    fields::OptionalString(ctx.body, "RevisionSelection");
    fields::OptionalInt(ctx.body, "SpecificRevision", 0, INT32_MAX);
    // A reference into the request, never a copy: a conditional between a member and a temporary would
    // copy the whole (client-made) parameter tree.
    static const json none(nullptr);
    const auto parameter = ctx.body.find("FunctionParameter");
    const json& args = parameter != ctx.body.end() ? *parameter : none;
    if (args.dump().size() > maxArgumentBytes) {
        throw ApiError(ErrorCode::CLOUD_SCRIPT_ARGUMENT_SIZE_EXCEEDED,
                       "FunctionParameter is larger than 10 KB");
    }
    const CloudFunction* function = ctx.services.cloudFunctions.Find(name);
    if (!function)
        throw ApiError(ErrorCode::CLOUD_SCRIPT_NOT_FOUND,
                       "No function named " + name + " was found to execute");

    CloudCall call{ctx.services, ctx.playerId, args};
    const auto started = std::chrono::steady_clock::now();
    json result = {
        {"FunctionName", name}, {"Revision", 1}, {"HttpRequestsIssued", 0}, {"MemoryConsumedBytes", 0}};
    try {
        result["FunctionResult"] = (*function)(call);
    } catch (const CloudScriptException& e) {
        result["Error"] = {{"Error", "JavascriptException"}, {"Message", e.what()}, {"StackTrace", ""}};
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    result["Logs"] = call.logs;
    result["ExecutionTimeSeconds"] = seconds;
    result["ProcessorTimeSeconds"] = seconds;
    result["APIRequestsIssued"] = call.apiRequests;
    result["FunctionResultTooLarge"] = false;
    result["LogsTooLarge"] = false;
    return result;
}

}  // namespace

void RegisterCloudOperations(OperationRegistry& registry) {
    registry.Register("ExecuteCloudScript", {true, ExecuteCloudScript});
}

}  // namespace riffline::server
