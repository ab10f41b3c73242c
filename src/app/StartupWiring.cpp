#include "app/StartupWiring.h"

#include "app/GameSession.h"
#include "backend/DesktopIdentityClient.h"
#include "backend/FacebookGetUserInfo.h"
#include "backend/IdentityClient.h"
#include "scenes/StartupServices.h"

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
}

StartupWiring::~StartupWiring() {
    IdentityClient::SetCurrent(nullptr);
    scenes::StartupServices::Get() = {};
}
