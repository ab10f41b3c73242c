#include "backend/EmbeddedBackend.h"

#include <exception>

#include "backend/PlayFabClient.h"
#include "core/AssetPaths.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "server/EmbeddedServer.h"
#include "server/ServerOptions.h"

struct EmbeddedBackend::Impl {
    riffline::server::EmbeddedServer server;
    std::string titleId;
    std::filesystem::path dataFolder;
};

EmbeddedBackend::Options EmbeddedBackend::DefaultOptions() {
    Options options;
    options.dataFolder = engine::Application::dataPath() / "server";
    options.titleFolder = AssetPaths::Root() / "title";
    return options;
}

EmbeddedBackend::EmbeddedBackend() : impl_(std::make_unique<Impl>()) {}

EmbeddedBackend::~EmbeddedBackend() {
    Stop();
}

engine::Result<void> EmbeddedBackend::Start(const Options& options) {
    if (impl_->server.IsRunning()) {
        return engine::Error{engine::ErrorCode::Failed, "the embedded title service is already running"};
    }
    if (options.dataFolder.empty()) {
        return engine::Error{engine::ErrorCode::InvalidArgument,
                             "the embedded title service needs a data folder"};
    }
    std::error_code ec;
    std::filesystem::create_directories(options.dataFolder, ec);
    if (ec) {
        return engine::Error{
            engine::ErrorCode::Unavailable,
            "cannot create the title service's folder " + options.dataFolder.string() + ": " + ec.message()};
    }
    // Database, keys and content belong to this user only.
    std::filesystem::permissions(options.dataFolder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);

    riffline::server::ServerOptions serverOptions;
    serverOptions.host = "127.0.0.1";  // never reachable from other machines
    serverOptions.port = 0;
    serverOptions.dataDir = options.dataFolder.string();
    serverOptions.seedTitleDir = options.titleFolder.string();
    serverOptions.titleId = options.titleId;
    serverOptions.threads = options.threads;
    // The service inside the game serves one player on 127.0.0.1 only: social sign-in works offline
    // through its local identity provider, and the development store's receipts through its own key.
    serverOptions.localIdentityProvider = true;
    serverOptions.developmentReceiptKey = true;
    // Leaderboard rows show other players' supporter badge, device and cheat mark: those profile facts
    // are public here, as a hosted title's client profile settings make them.
    serverOptions.publicProfileFields = {"Locations", "Origination", "Tags", "TotalValueToDateInUSD"};
    // Its one player's results need no pacing, and headless runs play tracks on a simulated clock.
    serverOptions.resultIntervalFactor = 0;
    try {
        const int port = impl_->server.Start(serverOptions);
        impl_->titleId = options.titleId;
        impl_->dataFolder = options.dataFolder;
        engine::Log::Info("Embedded title service on 127.0.0.1:" + std::to_string(port));
        return {};
    } catch (const std::exception& e) {
        // The service's start-up reports its failures as exceptions; they end here.
        engine::Error error{engine::ErrorCode::Unavailable,
                            std::string("the embedded title service did not start: ") + e.what()};
        engine::Log::Error(error.message);
        return error;
    }
}

void EmbeddedBackend::Stop() {
    if (!impl_ || !impl_->server.IsRunning()) return;
    // The service lets open keep-alive connections finish before it stops: close the client's.
    PlayFabClient::CloseIdleConnections();
    try {
        impl_->server.Stop();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Stopping the embedded title service failed: ") + e.what());
    }
}

std::filesystem::path EmbeddedBackend::DevelopmentReceiptKeyFile() const {
    if (!IsRunning()) return {};
    return impl_->dataFolder / "google-play-dev.pem";
}

bool EmbeddedBackend::IsRunning() const {
    return impl_->server.IsRunning();
}

int EmbeddedBackend::Port() const {
    return IsRunning() ? impl_->server.Port() : 0;
}

std::string EmbeddedBackend::BaseUrl() const {
    return IsRunning() ? "http://127.0.0.1:" + std::to_string(impl_->server.Port()) : std::string();
}

PlayFabSettings EmbeddedBackend::ClientSettings() const {
    PlayFabSettings settings;
    settings.titleId = impl_->titleId;
    settings.endpoint = BaseUrl();
    return settings;
}

riffline::server::ServiceContext* EmbeddedBackend::Service() {
    return IsRunning() ? &impl_->server.Context() : nullptr;
}
