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

namespace {

// A SQLite reader is a file handle and a page cache, so every worker gets its own and reads never wait
// for one; a PostgreSQL connection is a server process, which several instances share, so at most 8.
int DefaultConnections(const ServerOptions& options) {
    if (options.databaseConnections > 0) return options.databaseConnections;
    const bool sqlite = options.database.rfind("sqlite:", 0) == 0;
    return sqlite ? options.threads : std::min(options.threads, 8);
}

}  // namespace

std::unique_ptr<ServiceContext> OpenServiceContext(ServerOptions options) {
    if (options.dataDir.empty()) throw std::runtime_error("no data folder given (--data-dir)");
    fs::create_directories(options.dataDir);
    fs::permissions(options.dataDir, fs::perms::owner_all, fs::perm_options::replace);
    if (options.database.empty())
        options.database = "sqlite:" + (fs::path(options.dataDir) / "riffline.db").string();
    auto context = std::make_unique<ServiceContext>();
    const int connections = DefaultConnections(options);
    context->db = storage::OpenDatabase(options.database, std::max(1, connections));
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
bool TitleService::IsRunning() const {
    return server && server->IsRunning();
}

}  // namespace riffline::server
