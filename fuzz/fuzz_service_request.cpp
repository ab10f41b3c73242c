// A title-service request from a signed-in player: the first line names the operation, the rest is the
// body. It goes through the same steps as the HTTP route (bounded JSON parse, object check, the operation's
// handler on a real SQLite database seeded with the demo title). A refusal (ApiError) is a good answer; any
// other exception would reach the player as an internal error, and ends the run so it gets fixed.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "RifflineBuildPaths.h"
#include "server/api/ApiError.h"
#include "server/api/ServiceContext.h"
#include "server/api/TitleService.h"
#include "server/auth/SessionService.h"
#include "server/core/BoundedJson.h"
#include "server/storage/Database.h"

using namespace riffline::server;
using nlohmann::json;

namespace {

struct Service {
    std::unique_ptr<ServiceContext> context;
    std::string playerId;
};

json Call(Service& service, const std::string& name, const json& body, const std::string& playerId) {
    const Operation* operation = service.context->operations.Find(name);
    if (!operation) throw ApiError(ErrorCode::API_NOT_FOUND, "No operation named " + name);
    RequestContext request{*service.context, body, operation->requiresSession ? playerId : "", "127.0.0.1",
                           "http://127.0.0.1:1"};
    return operation->handler(request);
}

Service& Open() {
    static Service service = [] {
        Service s;
        ServerOptions options;
        options.dataDir =
            (std::filesystem::temp_directory_path() / ("riffline-fuzz-service-" + std::to_string(::getpid())))
                .string();
        options.seedTitleDir = std::string(RIFFLINE_SOURCE_DIR) + "/assets/title";
        options.threads = 1;
        options.playerRequestsPerMinute = 0;
        options.addressRequestsPerMinute = 0;
        options.localIdentityProvider = true;
        options.developmentReceiptKey = true;
        s.context = OpenServiceContext(options);
        const json login = Call(s, "LoginWithCustomID",
                                {{"CustomId", "fuzzer"}, {"CreateAccount", true}, {"TitleId", "RIFF"}}, "");
        s.playerId = login.at("PlayFabId").get<std::string>();
        return s;
    }();
    return service;
}

}  // namespace

// The database, the title and the session are made before the first input, outside its time limit.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)Open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Service& service = Open();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    const std::string name = input.substr(0, newline);
    const std::string text = newline == std::string::npos ? "" : input.substr(newline + 1);
    json body = text.empty() ? json::object() : ParseBoundedJson(text);
    if (body.is_discarded() || !body.is_object()) return 0;  // the route refuses these before any operation
    try {
        (void)Call(service, name, body, service.playerId);
    } catch (const ApiError&) {
    } catch (const storage::ConflictError&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "internal error in %s: %s\n", name.c_str(), e.what());
        std::abort();
    }
    return 0;
}
