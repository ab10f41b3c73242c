#include "server/api/ServiceFrontEnd.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "server/admin/AdminService.h"
#include "server/api/ApiError.h"
#include "server/api/ServiceContext.h"
#include "server/content/ByteRange.h"
#include "server/core/BoundedJson.h"
#include "server/core/Clock.h"
#include "server/core/Crypto.h"
#include "server/core/Text.h"
#include "server/http/ClientAddress.h"
#include "server/storage/DeferredSync.h"

namespace riffline::server {

using http::HttpRequest;
using http::HttpResponse;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

json ErrorEnvelope(const ErrorInfo& info, int httpStatus, const char* status, const std::string& message) {
    return {{"code", httpStatus},
            {"status", status},
            {"error", info.name},
            {"errorCode", info.errorCode},
            {"errorMessage", message}};
}

json ErrorEnvelope(const ApiError& error) {
    const ErrorInfo& info = DescribeError(error.code);
    json envelope = ErrorEnvelope(info, info.httpStatus, info.status, error.what());
    if (!error.details.empty()) envelope["errorDetails"] = error.details;
    if (error.code == ErrorCode::RATE_LIMIT_EXCEEDED) envelope["retryAfterSeconds"] = error.retryAfterSeconds;
    return envelope;
}

bool ReportErrorAsSuccess(const HttpRequest& request) {
    return AsciiLower(request.Header("X-ReportErrorAsSuccess")) == "true";
}

HttpResponse Answer(const HttpRequest& request, int httpStatus, const json& envelope) {
    HttpResponse response;
    response.status = ReportErrorAsSuccess(request) ? 200 : httpStatus;
    response.contentType = "application/json; charset=utf-8";
    response.body = envelope.dump(-1, ' ', false, json::error_handler_t::replace);
    return response;
}

HttpResponse AnswerError(const HttpRequest& request, const ApiError& error) {
    HttpResponse response = Answer(request, DescribeError(error.code).httpStatus, ErrorEnvelope(error));
    if (error.code == ErrorCode::RATE_LIMIT_EXCEEDED)
        response.SetHeader("Retry-After", std::to_string(error.retryAfterSeconds));
    return response;
}

HttpResponse PlainText(int status, const char* text) {
    HttpResponse response;
    response.status = status;
    response.contentType = "text/plain";
    response.body = text;
    return response;
}

bool IsJsonContentType(const std::string& header) {
    std::string type = AsciiLower(header.substr(0, header.find(';')));
    type.erase(std::remove(type.begin(), type.end(), ' '), type.end());
    return type == "application/json";
}

bool IsOperationName(const std::string& name) {
    return !name.empty() &&
           std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

bool IsIdentityPath(const std::string& path) {
    return !path.empty() && std::all_of(path.begin(), path.end(), [](unsigned char c) {
        return std::isalpha(c) || c == '_' || c == '/';
    });
}

// The part of `path` after `prefix`, or nothing when it does not start with it.
std::optional<std::string> After(const std::string& path, const std::string& prefix) {
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    return path.substr(prefix.size());
}

void RateLimit(RateLimiter& limiter, const std::string& key) {
    if (const int wait = limiter.Take(key, NowMs())) {
        ApiError error(ErrorCode::RATE_LIMIT_EXCEEDED,
                       "The client has exceeded the maximum API request rate and is being throttled");
        error.retryAfterSeconds = wait;
        throw error;
    }
}

json ParseBody(const std::string& body) {
    json parsed = body.empty() ? json::object() : ParseBoundedJson(body);
    if (parsed.is_discarded() || !parsed.is_object()) {
        throw ApiError(ErrorCode::INVALID_JSON_CONTENT, "The request body is not a JSON object");
    }
    return parsed;
}

// Runs `work`, turning every failure into the error envelope; no exception escapes a request.
template <typename Work>
HttpResponse Guard(const HttpRequest& request, const std::string& operation, Work&& work) {
    try {
        return work();
    } catch (const ApiError& e) {
        return AnswerError(request, e);
    } catch (const storage::ConflictError&) {
        return AnswerError(
            request, ApiError(ErrorCode::CONCURRENT_EDIT_ERROR, "The data changed meanwhile; try again"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "riffline-server: internal error in %s: %s\n", operation.c_str(), e.what());
        return AnswerError(request,
                           ApiError(ErrorCode::INTERNAL_SERVER_ERROR, "An internal server error occurred"));
    }
}

}  // namespace

ServiceFrontEnd::ServiceFrontEnd(ServiceContext& context)
    : ctx(context), pages(context, context.options.leaderboardPageCacheSeconds) {}

ServiceFrontEnd::Target ServiceFrontEnd::Match(const HttpRequest& request) const {
    const std::string& method = request.method;
    if (method == "POST") {
        if (auto name = After(request.path, "/Client/"); name && IsOperationName(*name))
            return {Route::CLIENT, *name};
        if (auto name = After(request.path, "/Admin/"); name && IsOperationName(*name))
            return {Route::ADMIN, *name};
    }
    if ((method == "GET" || method == "POST") && ctx.localIdentity) {
        if (auto name = After(request.path, "/dev/identity/"); name && IsIdentityPath(*name))
            return {Route::IDENTITY, *name};
    }
    if (method == "GET" || method == "HEAD") {
        if (auto key = After(request.path, "/Content/")) return {Route::CONTENT, *key};
        if (request.path == "/leaderboards" || request.path.rfind("/leaderboards/", 0) == 0)
            return {Route::PAGES, ""};
    }
    return {};
}

std::optional<HttpResponse> ServiceFrontEnd::Admit(const HttpRequest& head) {
    const Target target = Match(head);
    try {
        RateLimit(*ctx.addressLimiter, http::ClientAddress::LimitKey(head.clientAddress));
        switch (target.route) {
            case Route::NONE:
                throw ApiError(ErrorCode::API_NOT_FOUND, "Not found");
            case Route::CLIENT:
                AdmitClient(head, target.name);
                break;
            case Route::ADMIN:
                AdmitAdmin(head);
                break;
            case Route::IDENTITY:
            case Route::CONTENT:
            case Route::PAGES:
                break;
        }
    } catch (const ApiError& e) {
        return AnswerError(head, e);
    }
    return std::nullopt;
}

void ServiceFrontEnd::AdmitClient(const HttpRequest& head, const std::string& operation) const {
    if (!IsJsonContentType(head.Header("Content-Type"))) {
        throw ApiError(ErrorCode::INVALID_CONTENT_TYPE, "Content-Type must be application/json");
    }
    if (!ctx.operations.Find(operation))
        throw ApiError(ErrorCode::API_NOT_FOUND, "No operation named " + operation);
}

void ServiceFrontEnd::AdmitAdmin(const HttpRequest& head) const {
    // Without TLS the secret key would cross the network in clear.
    if (!head.tls && !ctx.options.remoteAdmin && !http::ClientAddress::IsLoopback(head.clientAddress)) {
        throw ApiError(ErrorCode::NOT_AUTHORIZED, "The admin API answers only on this machine without HTTPS");
    }
    if (!ConstantTimeEquals(head.Header("X-SecretKey"), ctx.adminSecret)) {
        throw ApiError(ErrorCode::NOT_AUTHORIZED, "A valid X-SecretKey is required");
    }
    if (!IsJsonContentType(head.Header("Content-Type"))) {
        throw ApiError(ErrorCode::INVALID_CONTENT_TYPE, "Content-Type must be application/json");
    }
}

// The request's writes return once committed, so this worker goes on with other requests while the
// disk syncs them; the answer leaves once they are durable, and one sync carries every write committed
// meanwhile.
HttpResponse ServiceFrontEnd::Handle(HttpRequest& request) {
    storage::DeferredSync deferred(*ctx.db);
    HttpResponse response = HandleRoute(request);
    if (deferred.Pending()) {
        response.sendWhen = [db = ctx.db.get(), commit = deferred.Needed()](std::function<void(bool)> send) {
            db->WhenDurable(commit, [send = std::move(send)](std::exception_ptr failure) { send(!failure); });
        };
    }
    return response;
}

HttpResponse ServiceFrontEnd::HandleRoute(HttpRequest& request) {
    const Target target = Match(request);
    switch (target.route) {
        case Route::CLIENT:
            return HandleClient(request, target.name);
        case Route::ADMIN:
            return HandleAdmin(request, target.name);
        case Route::IDENTITY:
            return HandleIdentity(request, target.name);
        case Route::CONTENT:
            return HandleContent(request, target.name);
        case Route::PAGES:
            return HandlePages(request);
        case Route::NONE:
            break;
    }
    return AnswerError(request, ApiError(ErrorCode::API_NOT_FOUND, "Not found"));
}

// The local identity provider answers the service's own sign-in checks: were it queued behind them, a
// pool full of sign-ins would wait for answers that cannot come.
bool ServiceFrontEnd::RunsOnWorkers(const HttpRequest& request) {
    return Match(request).route != Route::IDENTITY;
}

HttpResponse ServiceFrontEnd::HandlePages(const HttpRequest& request) {
    std::map<std::string, std::string> query;
    for (const auto& [key, value] : request.query) query.emplace(key, value);
    try {
        const LeaderboardPages::Reply reply = pages.Handle(request.path, query, NowMs());
        HttpResponse response;
        response.status = reply.status;
        response.contentType = reply.contentType;
        response.body = reply.body;
        response.headOnly = request.method == "HEAD";
        response.SetHeader("Cache-Control",
                           "public, max-age=" + std::to_string(ctx.options.leaderboardPageCacheSeconds));
        return response;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "riffline-server: internal error in a leaderboard page: %s\n", e.what());
        HttpResponse response;
        response.status = 500;
        response.contentType = "text/plain; charset=utf-8";
        response.body = "The leaderboard cannot be shown right now.\n";
        return response;
    }
}

HttpResponse ServiceFrontEnd::HandleClient(const HttpRequest& request, const std::string& name) const {
    std::string player;
    HttpResponse response = Guard(request, name, [&] {
        const Operation* operation = ctx.operations.Find(name);
        if (!operation) throw ApiError(ErrorCode::API_NOT_FOUND, "No operation named " + name);
        const json body = ParseBody(request.body);
        if (auto titleId = body.find("TitleId"); titleId != body.end() && !titleId->is_null()) {
            if (!titleId->is_string() || titleId->get<std::string>() != ctx.options.titleId) {
                throw ApiError(ErrorCode::INVALID_TITLE_ID, "Invalid title id");
            }
        }
        RequestContext call{ctx, body, {}, request.clientAddress, request.localBaseUrl};
        if (operation->requiresSession) {
            call.playerId = ctx.sessions->Authenticate(request.Header("X-Authorization"), NowMs());
            player = call.playerId;
            RateLimit(*ctx.playerLimiter, call.playerId);
        }
        json data = operation->handler(call);
        if (!operation->requiresSession) {
            if (auto id = data.find("PlayFabId"); id != data.end() && id->is_string()) player = *id;
        }
        return Answer(request, 200, {{"code", 200}, {"status", "OK"}, {"data", std::move(data)}});
    });
    response.logPlayer = player;
    return response;
}

HttpResponse ServiceFrontEnd::HandleAdmin(const HttpRequest& request, const std::string& name) const {
    return Guard(request, "Admin/" + name, [&] {
        json data = admin::RunAdminOperation(*ctx.db, name, ParseBody(request.body));
        return Answer(request, 200, {{"code", 200}, {"status", "OK"}, {"data", std::move(data)}});
    });
}

HttpResponse ServiceFrontEnd::HandleIdentity(const HttpRequest& request, const std::string& path) const {
    // Parameters come in the query string or a form body.
    std::multimap<std::string, std::string> params = request.query;
    if (AsciiLower(request.Header("Content-Type")).rfind("application/x-www-form-urlencoded", 0) == 0) {
        params.merge(http::ParseQuery(request.body));
    }
    const ProviderReply reply = ctx.localIdentity->Handle(path, params, NowMs());
    HttpResponse response;
    response.status = reply.status;
    response.contentType = reply.contentType;
    response.body = reply.body;
    if (!reply.location.empty()) response.SetHeader("Location", reply.location);
    return response;
}

HttpResponse ServiceFrontEnd::HandleContent(const HttpRequest& request, const std::string& key) const {
    try {
        std::int64_t expires = 0;
        try {
            expires = std::stoll(request.Query("expires"));
        } catch (...) {
            return PlainText(403, "invalid or expired signature\n");
        }
        if (!ctx.urlSigner->Verify(key, expires, request.Query("signature"), NowMs() / 1000)) {
            return PlainText(403, "invalid or expired signature\n");
        }
        auto file = ctx.content->Find(*ctx.db, key);
        std::error_code missing;
        if (!file || !fs::exists(file->path, missing)) return PlainText(404, "not found\n");
        const auto size = static_cast<std::uint64_t>(file->size);
        const ByteRange range = ByteRange::Parse(request.Header("Range"), size);
        HttpResponse response;
        response.SetHeader("X-Content-SHA256", file->sha256);
        response.SetHeader("ETag", "\"" + file->sha256 + "\"");
        response.SetHeader("Accept-Ranges", "bytes");
        response.SetHeader("Cache-Control", "private, max-age=3600");
        if (range.kind == ByteRange::Kind::UNSATISFIABLE) {
            response.status = 416;
            response.contentType = "text/plain";
            response.body = "range not satisfiable\n";
            response.SetHeader("Content-Range", range.ContentRange(size));
            return response;
        }
        response.contentType = file->contentType;
        response.file = http::FileSlice{file->path, range.offset, range.length};
        response.headOnly = request.method == "HEAD";
        if (range.kind == ByteRange::Kind::PART) {
            response.status = 206;
            response.SetHeader("Content-Range", range.ContentRange(size));
        }
        return response;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "riffline-server: content error: %s\n", e.what());
        return PlainText(500, "internal error\n");
    }
}

HttpResponse ServiceFrontEnd::Refusal(const HttpRequest& head, int status, const std::string& message) {
    ErrorCode code = ErrorCode::INVALID_REQUEST;
    const char* reason = "Bad Request";
    switch (status) {
        case 413:
            reason = "Payload Too Large";
            break;
        case 415:
            reason = "Unsupported Media Type";
            break;
        case 431:
            reason = "Request Header Fields Too Large";
            break;
        case 500:
            code = ErrorCode::INTERNAL_SERVER_ERROR;
            reason = "Internal Server Error";
            break;
        case 503:
            code = ErrorCode::SERVICE_UNAVAILABLE;
            reason = "Service Unavailable";
            break;
        default:
            break;
    }
    return Answer(head, status, ErrorEnvelope(DescribeError(code), status, reason, message));
}

void ServiceFrontEnd::Log(const HttpRequest& request, const HttpResponse& response, double milliseconds) {
    if (!ctx.options.accessLog) return;
    // Path only: the query string of a download address holds its signature. A decoded path may hold
    // any byte; the log keeps one line per request.
    std::string path = request.path;
    std::replace_if(
        path.begin(), path.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }, '?');
    std::string line = FormatIsoTime(NowMs()) + " " + request.clientAddress + " " + request.method + " " +
                       path + " " + std::to_string(response.status) + " " +
                       std::to_string(response.BodyLength()) + "B " + std::to_string(milliseconds) + "ms";
    if (!response.logPlayer.empty()) line += " player=" + response.logPlayer;
    ctx.options.accessLog(line);
}

}  // namespace riffline::server
