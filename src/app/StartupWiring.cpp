#include "app/StartupWiring.h"

#include <cstdlib>
#include <string>

#include "app/GameSession.h"
#include "backend/DesktopIdentityClient.h"
#include "backend/EmbeddedBackend.h"
#include "backend/FacebookGetUserInfo.h"
#include "backend/IdentityClient.h"
#include "core/AssetPaths.h"
#include "engine/ads/DesktopRewardedVideo.h"
#include "engine/app/Application.h"
#include "engine/store/DevelopmentStore.h"
#include "scenes/StartupServices.h"

namespace {

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The desktop's platform store: the development store. Its receipts are signed with the embedded
// service's development key, so that service accepts them; any other service gets receipts signed with
// a key of the store's own (made once), which a service with a real key refuses.
std::shared_ptr<engine::DevelopmentStore> MakeDevelopmentStore(GameSession& session) {
    engine::DevelopmentStore::Options options;
    const std::filesystem::path folder = engine::Application::dataPath() / "development-store";
    options.catalogFile = AssetPaths::Root() / "store" / "development-store.json";
    options.ledgerFile = folder / "ledger.json";
    options.locale = Setting("RIFFLINE_STORE_LOCALE");
    if (const std::string key = Setting("RIFFLINE_DEV_STORE_KEY"); !key.empty()) {
        options.signingKeyFile = key;
    } else if (EmbeddedBackend* embedded = session.embeddedBackend(); embedded && embedded->IsRunning()) {
        options.signingKeyFile = embedded->DevelopmentReceiptKeyFile();
    } else {
        options.signingKeyFile = folder / "receipt-key.pem";
        options.createSigningKey = true;
    }
    return std::make_shared<engine::DevelopmentStore>(options);
}

}  // namespace

StartupWiring::StartupWiring(GameSession& session) {
    scenes::StartupServices& services = scenes::StartupServices::Get();
    services.openCatalog = [&session] { return session.OpenCatalog(); };
    services.openOfflineCatalog = [&session] { return session.OpenOfflineCatalog(); };
    services.offlineAvailable = [&session] { return session.OfflineContentAvailable(); };
    const std::string embedded = session.EmbeddedServiceUrl();
    services.serviceOnThisDevice = !embedded.empty() || !session.backendConfigured();
    if (!embedded.empty()) {
        // The title service inside the game verifies the proofs of its own local identity provider.
        IdentityClient::SetCurrent(
            std::make_shared<DesktopIdentityClient>(DesktopIdentityClient::ForLocalProvider(embedded)));
        FacebookGetUserInfo::SetGraphUrl(embedded + "/dev/identity/facebook");
    }
    engine::PurchasingService::SetCurrent(MakeDevelopmentStore(session));
    engine::DesktopRewardedVideo::Options ads;
    ads.available = Setting("RIFFLINE_ADS_AVAILABLE") != "0";
    engine::RewardedVideoService::SetCurrent(std::make_shared<engine::DesktopRewardedVideo>(ads));
}

StartupWiring::~StartupWiring() {
    engine::PurchasingService::SetCurrent(nullptr);
    engine::RewardedVideoService::SetCurrent(nullptr);
    IdentityClient::SetCurrent(nullptr);
    scenes::StartupServices::Get() = {};
}
