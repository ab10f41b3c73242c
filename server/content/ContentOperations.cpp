// GetContentDownloadUrl: a signed, expiring address of a stored file on this server.
#include "server/api/ApiError.h"
#include "server/api/Fields.h"
#include "server/api/OperationRegistry.h"
#include "server/api/ServiceContext.h"
#include "server/core/Clock.h"

namespace riffline::server {

using nlohmann::json;

namespace {

json GetContentDownloadUrl(RequestContext& ctx) {
    const std::string key = fields::RequireString(ctx.body, "Key");
    const std::string method = fields::OptionalString(ctx.body, "HttpMethod").value_or("GET");
    if (method != "GET" && method != "HEAD") fields::Invalid("HttpMethod", "HttpMethod must be GET or HEAD.");
    fields::OptionalBool(ctx.body, "ThruCDN");
    if (!ContentStore::IsValidKey(key) || !ctx.services.content->Find(*ctx.services.db, key)) {
        throw ApiError(ErrorCode::CONTENT_NOT_FOUND, "Content not found");
    }
    const std::int64_t expires = NowMs() / 1000 + ctx.services.options.contentUrlLifetimeSeconds;
    const std::string base =
        ctx.services.options.publicUrl.empty() ? ctx.baseUrl : ctx.services.options.publicUrl;
    return {{"URL", base + "/Content/" + key + "?expires=" + std::to_string(expires) +
                        "&signature=" + ctx.services.urlSigner->Sign(key, expires)}};
}

}  // namespace

void RegisterContentOperations(OperationRegistry& registry) {
    registry.Register("GetContentDownloadUrl", {true, GetContentDownloadUrl});
}

}  // namespace riffline::server
