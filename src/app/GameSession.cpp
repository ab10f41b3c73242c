#include "app/GameSession.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "RifflineBuildPaths.h"
#include "backend/BackendConfig.h"
#include "backend/DebugSignIn.h"
#include "backend/PlayFabClient.h"
#include "content/ContentRecords.h"
#include "content/PlayFabStorageProviders.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/MainThreadQueue.h"
#include "engine/catalog/AssetResolver.h"
#include "records/Track.h"
#ifdef RIFFLINE_HAS_EMBEDDED_SERVER
#include "backend/EmbeddedBackend.h"
#include "backend/EmbeddedContent.h"
#include "menu/settings/LocalSocialIdentity.h"
#include "menu/settings/SettingPanel.h"
#endif

namespace {

// Runs main-thread completions until `done` holds or the wall-clock budget is spent.
template <class Pred>
bool PumpUntil(Pred done, double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (engine::MainThreadQueue::Drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

GameSession::GameSession() = default;

GameSession::~GameSession() {
    Stop();
}

std::filesystem::path GameSession::DefaultContentFolder() {
    if (const char* env = std::getenv("RIFFLINE_CONTENT_DIR"); env && *env) return env;
    return RIFFLINE_CONTENT_DIR;
}

engine::Result<void> GameSession::Start(const Options& options) {
    options_ = options;
    if (options.useBackend) {
        if (auto started = StartBackend(options); !started) return started;
    }
    if (!options.useBackend) {
        engine::Log::Info("Playing offline: results are not submitted");
        signInFinished_ = true;
    }
    if (!options.signInAtStart) return {};
    if (backendConfigured_) {
        DebugSignIn::Run(
            DebugSignIn::DefaultCustomId(),
            [this](const LoginResult&) {
                signedIn_ = true;
                signInFinished_ = true;
            },
            [this](const PlayFabError& e) {
                engine::Log::Error("PlayFab Error: Login (" + std::to_string(e.Error) + ") " +
                                   e.GenerateErrorReport());
                signInFinished_ = true;
            });
        WaitForSignIn(15);
    }
    return OpenCatalog();
}

engine::Result<void> GameSession::OpenCatalog() {
    if (catalog_ && catalog_->isInitialized()) return {};
    // The game fetches its packs from the service's content storage when the service is its own;
    // a named content folder, an offline run or another service read the built catalog directly.
    std::string location =
        (options_.contentFolder.empty() ? DefaultContentFolder() : options_.contentFolder).string();
#ifdef RIFFLINE_HAS_EMBEDDED_SERVER
    if (embedded_ && PlayFabClient::IsSignedIn() && options_.contentFolder.empty()) {
        if (auto published = EmbeddedContent::Publish(*embedded_, DefaultContentFolder())) {
            location = published->catalogLocation;
        } else {
            engine::Log::Warning("The content is read from the build, not the title service: " +
                                 published.error().message);
        }
    }
#endif
    return ReadCatalog(location);
}

engine::Result<void> GameSession::ReadCatalog(const std::string& location) {
    std::string why;
    if (storage_) storage_->Cancel();
    if (catalog_ && engine::AssetResolver::HasCurrent() &&
        &engine::AssetResolver::Current() == catalog_.get())
        engine::AssetResolver::SetCurrent(nullptr);
    catalog_ = std::make_unique<engine::ContentCatalog>(engine::Application::cachePath());
    ContentRecords::Register(*catalog_);
    storage_.reset();
    if (location.rfind("playfab://", 0) == 0) storage_ = PlayFabStorageProviders::Register(*catalog_);
    if (!catalog_->Initialize(location, &why)) {
        return engine::Error{engine::ErrorCode::Unreadable,
                             "the content catalog at " + location + " cannot be read (" + why +
                                 "); build it with scripts/build, or name another with --content DIR"};
    }
    if (!options_.userContentFolder.empty() &&
        std::filesystem::exists(options_.userContentFolder / "catalog.json")) {
        if (!catalog_->AddCatalog(options_.userContentFolder.string(), &why))
            engine::Log::Warning("Your own tracks in " + options_.userContentFolder.string() +
                                 " are left out: " + why);
    }
    engine::AssetResolver::SetCurrent(catalog_.get());
    return {};
}

engine::Result<void> GameSession::OpenOfflineCatalog() {
    if (catalog_ && catalog_->isInitialized()) return {};
    const std::filesystem::path folder =
        options_.contentFolder.empty() ? DefaultContentFolder() : options_.contentFolder;
    return ReadCatalog(folder.string());
}

bool GameSession::OfflineContentAvailable() const {
    const std::filesystem::path folder =
        options_.contentFolder.empty() ? DefaultContentFolder() : options_.contentFolder;
    std::error_code ec;
    return std::filesystem::exists(folder / "catalog.json", ec);
}

std::string GameSession::EmbeddedServiceUrl() const {
#ifdef RIFFLINE_HAS_EMBEDDED_SERVER
    if (embedded_) return embedded_->BaseUrl();
#endif
    return {};
}

engine::Result<void> GameSession::StartBackend(const Options& options) {
    auto config = BackendConfig::Load(options.backendArgs, options.backendConfigFile);
    if (!config) return config.error();
    if (config->UsesEmbeddedServer()) {
#ifdef RIFFLINE_HAS_EMBEDDED_SERVER
        embedded_ = std::make_unique<EmbeddedBackend>();
        if (auto started = embedded_->Start(EmbeddedBackend::DefaultOptions()); !started) {
            return engine::Error{started.error().code, "the title service inside the game could not start: " +
                                                           started.error().message};
        }
        PlayFabClient::Configure(embedded_->ClientSettings());
        // The service in the game offers the local identity provider: the settings' account links use it.
        LocalSocialIdentity::Install(embedded_->BaseUrl(), LocalSocialIdentity::DefaultSubject());
#else
        return engine::Error{engine::ErrorCode::Unavailable,
                             "this build has no title service of its own; name one with --server URL"};
#endif
    } else {
        PlayFabClient::Configure(config->ToSettings());
    }
    backendConfigured_ = true;
    return {};
}

bool GameSession::WaitForSignIn(double timeoutSeconds) {
    if (!PumpUntil([this] { return signInFinished_; }, timeoutSeconds))
        engine::Log::Warning("Sign-in did not finish in time; going on without it");
    return signedIn_;
}

engine::Result<std::shared_ptr<const Track>> GameSession::FindTrack(const std::string& identifier,
                                                                    double timeoutSeconds) {
    bool done = false;
    std::shared_ptr<const Track> found;
    engine::CatalogHandle handle =
        ContentRecords::FindTrack(*catalog_, identifier, [&](std::shared_ptr<const Track> t) {
            found = std::move(t);
            done = true;
        });
    if (!PumpUntil([&] { return done; }, timeoutSeconds)) {
        return engine::Error{engine::ErrorCode::Unavailable,
                             "the track " + identifier + " did not load in time"};
    }
    if (!found) return engine::Error{engine::ErrorCode::NotFound, "the catalog has no track " + identifier};
    return found;
}

void GameSession::Stop() {
    if (storage_) storage_->Cancel();
    if (backendConfigured_) {
        PlayFabClient::Shutdown();
        backendConfigured_ = false;
    }
#ifdef RIFFLINE_HAS_EMBEDDED_SERVER
    if (embedded_) SocialIdentity::Current() = {};  // its client goes with the service
    if (embedded_) embedded_->Stop();
#endif
    embedded_.reset();
    if (catalog_ && engine::AssetResolver::HasCurrent() &&
        &engine::AssetResolver::Current() == catalog_.get())
        engine::AssetResolver::SetCurrent(nullptr);
    catalog_.reset();
    storage_.reset();
}
