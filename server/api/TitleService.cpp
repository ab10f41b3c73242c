#include "server/api/TitleService.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "server/admin/AdminService.h"
#include "server/admin/TitleSeeder.h"
#include "server/api/ServiceContext.h"
#include "server/api/ServiceFrontEnd.h"
#include "server/auth/DisplayNames.h"
#include "server/core/SecretFile.h"
#include "server/http/HttpServer.h"

namespace riffline::server {

using nlohmann::json;
namespace fs = std::filesystem;

std::unique_ptr<ServiceContext> OpenServiceContext(ServerOptions options) {
    if (options.dataDir.empty()) throw std::runtime_error("no data folder given (--data-dir)");
    fs::create_directories(options.dataDir);
    fs::permissions(options.dataDir, fs::perms::owner_all, fs::perm_options::replace);
    if (options.database.empty())
        options.database = "sqlite:" + (fs::path(options.dataDir) / "riffline.db").string();
    auto context = std::make_unique<ServiceContext>();
    context->db = storage::OpenDatabase(options.database, std::max(1, options.threads));
    names::BackfillSkeletons(*context->db);
    context->sessions = std::make_unique<SessionService>(*context->db, options.sessionLifetimeSeconds);
    context->playerLimiter = std::make_unique<RateLimiter>(options.playerRequestsPerMinute);
    context->addressLimiter = std::make_unique<RateLimiter>(options.addressRequestsPerMinute);
    context->content = std::make_unique<ContentStore>((fs::path(options.dataDir) / "content").string());
    context->urlSigner = std::make_unique<UrlSigner>(
        LoadOrCreateSecret((fs::path(options.dataDir) / "content-signing.key").string()));
    context->adminSecret = LoadOrCreateSecret((fs::path(options.dataDir) / "admin-secret.key").string());
    const fs::path dataDir(options.dataDir);
    if (options.localIdentityProvider) {
        context->localIdentity =
            std::make_unique<LocalIdentityProvider>((dataDir / "local-identity.pem").string());
    }
    std::string identityConfig = options.identityConfigFile;
    if (identityConfig.empty() && fs::exists(dataDir / "identity-providers.json")) {
        identityConfig = (dataDir / "identity-providers.json").string();
    }
    json providers = json::object();
    if (!identityConfig.empty()) {
        std::ifstream in(identityConfig);
        if (!in) throw std::runtime_error("cannot read the identity provider settings " + identityConfig);
        providers = json::parse(in, nullptr, false);
        if (!providers.is_object()) throw std::runtime_error(identityConfig + ": not a JSON object");
    }
    try {
        context->identity = std::make_unique<IdentityProviders>(
            providers,
            identityConfig.empty() ? std::string() : fs::path(identityConfig).parent_path().string(),
            context->localIdentity.get());
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("identity provider settings: ") + e.what());
    }
    if (!options.googlePlayPublicKey.empty()) {
        context->googlePlayKey = RsaKey::FromBase64X509(options.googlePlayPublicKey);
        if (!context->googlePlayKey)
            throw std::runtime_error("the Google Play public key is not a Base64 X.509 RSA key");
    } else if (options.developmentReceiptKey) {
        auto pair = RsaKey::LoadOrCreate((dataDir / "google-play-dev.pem").string(), 2048);
        context->googlePlayKey = RsaKey::FromBase64X509(pair->PublicBase64X509());
    }
    RegisterTitleFunctions(context->cloudFunctions);
    RegisterAccountOperations(context->operations);
    RegisterDataOperations(context->operations);
    RegisterLeaderboardOperations(context->operations);
    RegisterCloudOperations(context->operations);
    RegisterContentOperations(context->operations);
    RegisterSocialOperations(context->operations);
    RegisterEconomyOperations(context->operations);
    if (!options.seedTitleDir.empty() && !admin::HasTitleDefinition(*context->db, options.seedTitleDir)) {
        admin::SeedTitle(*context, options.seedTitleDir);
    }
    context->options = std::move(options);
    return context;
}

namespace {

http::HttpServerOptions HttpOptionsFrom(const ServerOptions& o) {
    http::HttpServerOptions h;
    h.host = o.host;
    h.port = o.port;
    h.tls = !o.tlsCertFile.empty();
    h.tlsSettings.certificateFile = o.tlsCertFile;
    h.tlsSettings.keyFile = o.tlsKeyFile;
    h.tlsSettings.minimumVersion = o.tlsMinimumVersion;
    if (!o.tlsCiphers.empty()) h.tlsSettings.ciphers = o.tlsCiphers;
    h.ioThreads = std::max(1, o.ioThreads);
    h.workerThreads = std::max(1, o.threads);
    h.queueLimit = o.queueLimit;
    h.maxHeaderBytes = o.maxHeaderBytes;
    h.maxBodyBytes = o.maxBodyBytes;
    h.handshakeTimeoutMs = h.headerTimeoutMs = o.headerTimeoutSeconds * 1000;
    h.bodyTimeoutMs = o.bodyTimeoutSeconds * 1000;
    h.writeTimeoutMs = o.writeTimeoutSeconds * 1000;
    h.idleTimeoutMs = o.idleTimeoutSeconds * 1000;
    h.maxConnectionsPerAddress = o.maxConnectionsPerAddress;
    h.trustedProxies = o.trustedProxies;
    return h;
}

}  // namespace

TitleService::TitleService(ServerOptions options) {
    const bool tls = !options.tlsCertFile.empty() || !options.tlsKeyFile.empty();
    if (tls && (options.tlsCertFile.empty() || options.tlsKeyFile.empty())) {
        throw std::runtime_error("HTTPS needs both --tls-cert and --tls-key");
    }
    http::HttpServerOptions httpOptions = HttpOptionsFrom(options);
    context = OpenServiceContext(std::move(options));
    frontEnd = std::make_unique<ServiceFrontEnd>(*context);
    server = std::make_unique<http::HttpServer>(std::move(httpOptions), *frontEnd);
}

TitleService::~TitleService() {
    Stop();
}

int TitleService::Bind() {
    return server->Bind();
}
bool TitleService::Run() {
    return server->Run();
}
void TitleService::Stop() {
    if (server) server->Stop();
}
<<<<<<< HEAD
bool TitleService::IsRunning() const { return http && http->is_running(); }

void TitleService::InstallRoutes() {
    ServiceContext& ctx = *context;
    const int threads = std::max(1, ctx.options.threads);
    http->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    http->set_tcp_nodelay(true);
    http->set_payload_max_length(ctx.options.maxBodyBytes);
    http->set_read_timeout(30, 0);
    http->set_write_timeout(30, 0);
    http->set_keep_alive_max_count(10000);

    http->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestStarted = std::chrono::steady_clock::now();
        currentOperation.clear();
        currentPlayer.clear();
        return httplib::Server::HandlerResponse::Unhandled;
    });

    const bool secure = tls;
    http->Post(R"(/Client/([A-Za-z0-9_]+))", [&ctx, secure](const httplib::Request& req, httplib::Response& res) {
        currentOperation = req.matches[1];
        Guard(req, res, [&] {
            RateLimit(*ctx.addressLimiter, req.remote_addr);
            if (!IsJsonContentType(req.get_header_value("Content-Type"))) {
                throw ApiError(ErrorCode::INVALID_CONTENT_TYPE, "Content-Type must be application/json");
            }
            const Operation* operation = ctx.operations.Find(currentOperation);
            if (!operation) throw ApiError(ErrorCode::API_NOT_FOUND, "No operation named " + currentOperation);
            json body = req.body.empty() ? json::object() : json::parse(req.body, nullptr, false);
            if (body.is_discarded() || !body.is_object()) {
                throw ApiError(ErrorCode::INVALID_JSON_CONTENT, "The request body is not a JSON object");
            }
            if (auto titleId = body.find("TitleId"); titleId != body.end() && !titleId->is_null()) {
                if (!titleId->is_string() || titleId->get<std::string>() != ctx.options.titleId) {
                    throw ApiError(ErrorCode::INVALID_TITLE_ID, "Invalid title id");
                }
            }
            RequestContext request{ctx, body, {}, req.remote_addr, BaseUrl(req, secure)};
            if (operation->requiresSession) {
                request.playerId = ctx.sessions->Authenticate(req.get_header_value("X-Authorization"), NowMs());
                currentPlayer = request.playerId;
                RateLimit(*ctx.playerLimiter, request.playerId);
            }
            json data = operation->handler(request);
            if (!operation->requiresSession && data.contains("PlayFabId")) currentPlayer = data["PlayFabId"];
            Answer(req, res, 200, {{"code", 200}, {"status", "OK"}, {"data", std::move(data)}});
        });
    });

    http->Post(R"(/Admin/([A-Za-z0-9_]+))", [&ctx](const httplib::Request& req, httplib::Response& res) {
        currentOperation = "Admin/" + std::string(req.matches[1]);
        Guard(req, res, [&] {
            RateLimit(*ctx.addressLimiter, req.remote_addr);
            if (!ConstantTimeEquals(req.get_header_value("X-SecretKey"), ctx.adminSecret)) {
                throw ApiError(ErrorCode::NOT_AUTHORIZED, "A valid X-SecretKey is required");
            }
            if (!IsJsonContentType(req.get_header_value("Content-Type"))) {
                throw ApiError(ErrorCode::INVALID_CONTENT_TYPE, "Content-Type must be application/json");
            }
            json body = req.body.empty() ? json::object() : json::parse(req.body, nullptr, false);
            if (body.is_discarded() || !body.is_object()) {
                throw ApiError(ErrorCode::INVALID_JSON_CONTENT, "The request body is not a JSON object");
            }
            json data = admin::RunAdminOperation(*ctx.db, req.matches[1], body);
            Answer(req, res, 200, {{"code", 200}, {"status", "OK"}, {"data", std::move(data)}});
        });
    });

    if (ctx.localIdentity) {
        // The local identity provider: parameters in the query string or a form body.
        auto identity = [&ctx](const httplib::Request& req, httplib::Response& res) {
            currentOperation = "dev/identity";
            std::multimap<std::string, std::string> params(req.params.begin(), req.params.end());
            const ProviderReply reply = ctx.localIdentity->Handle(req.matches[1], params, NowMs());
            res.status = reply.status;
            res.set_content(reply.body, reply.contentType.c_str());
            if (!reply.location.empty()) res.set_header("Location", reply.location);
        };
        http->Get(R"(/dev/identity/([A-Za-z_/]+))", identity);
        http->Post(R"(/dev/identity/([A-Za-z_/]+))", identity);
    }

    http->Get(R"(/Content/(.+))", [&ctx](const httplib::Request& req, httplib::Response& res) {
        currentOperation = "Content";
        const std::string key = req.matches[1];
        auto refuse = [&](int status, const char* text) {
            res.status = status;
            res.set_content(text, "text/plain");
        };
        try {
            std::int64_t expires = 0;
            try {
                expires = std::stoll(req.get_param_value("expires"));
            } catch (...) {
                return refuse(403, "invalid or expired signature\n");
            }
            if (!ctx.urlSigner->Verify(key, expires, req.get_param_value("signature"), NowMs() / 1000)) {
                return refuse(403, "invalid or expired signature\n");
            }
            auto file = ctx.content->Find(*ctx.db, key);
            if (!file || !fs::exists(file->path)) return refuse(404, "not found\n");
            res.set_header("X-Content-SHA256", file->sha256);
            res.set_header("ETag", "\"" + file->sha256 + "\"");
            res.set_header("Accept-Ranges", "bytes");
            res.set_header("Cache-Control", "private, max-age=3600");
            auto stream = std::make_shared<std::ifstream>(file->path, std::ios::binary);
            res.set_content_provider(static_cast<std::size_t>(file->size), file->contentType,
                                     [stream](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                         std::vector<char> buffer(std::min<std::size_t>(length, 1 << 16));
                                         stream->clear();
                                         stream->seekg(static_cast<std::streamoff>(offset));
                                         stream->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                                         const auto got = stream->gcount();
                                         if (got <= 0) return false;
                                         return sink.write(buffer.data(), static_cast<std::size_t>(got));
                                     });
        } catch (const std::exception& e) {
            std::fprintf(stderr, "riffline-server: content error: %s\n", e.what());
            refuse(500, "internal error\n");
        }
    });

    // Answers httplib produces itself (oversized body, unknown path) get the protocol's envelope too.
    http->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        if (res.status == 413) {
            AnswerError(req, res, ApiError(ErrorCode::INVALID_REQUEST, "The request body is too large"));
        } else if (res.status == 404) {
            AnswerError(req, res, ApiError(ErrorCode::API_NOT_FOUND, "Not found"));
        } else {
            const int status = res.status;
            AnswerError(req, res, ApiError(ErrorCode::INVALID_REQUEST, "The request could not be read"));
            res.status = status;
        }
        return httplib::Server::HandlerResponse::Handled;
    }));
    http->set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
        AnswerError(req, res, ApiError(ErrorCode::INTERNAL_SERVER_ERROR, "An internal server error occurred"));
    });

    if (ctx.options.accessLog) {
        auto sink = ctx.options.accessLog;
        http->set_logger([sink](const httplib::Request& req, const httplib::Response& res) {
            const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::steady_clock::now() - requestStarted).count();
            // Path only: the query string of a download address holds its signature.
            std::string line = FormatIsoTime(NowMs()) + " " + req.remote_addr + " " + req.method + " " + req.path +
                               " " + std::to_string(res.status) + " " + std::to_string(res.body.size()) + "B " +
                               std::to_string(micros / 1000.0) + "ms";
            if (!currentPlayer.empty()) line += " player=" + currentPlayer;
            sink(line);
        });
    }
=======
bool TitleService::IsRunning() const {
    return server && server->IsRunning();
>>>>>>> main
}

}  // namespace riffline::server
