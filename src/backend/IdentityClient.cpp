#include "backend/IdentityClient.h"

namespace {
std::shared_ptr<IdentityClient>& CurrentClient() {
    static std::shared_ptr<IdentityClient> client;
    return client;
}
}  // namespace

const char* IdentityProviderName(IdentityProvider provider) {
    switch (provider) {
        case IdentityProvider::FACEBOOK:
            return "facebook";
        case IdentityProvider::GOOGLE:
            return "google";
        case IdentityProvider::APPLE:
            return "apple";
    }
    return "";
}

IdentityClient* IdentityClient::Current() {
    return CurrentClient().get();
}

void IdentityClient::SetCurrent(std::shared_ptr<IdentityClient> client) {
    if (CurrentClient()) CurrentClient()->Cancel();
    CurrentClient() = std::move(client);
}
