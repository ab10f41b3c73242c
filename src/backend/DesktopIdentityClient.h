// Social sign-in on the desktop, the standard native-app flow (RFC 8252 with PKCE, RFC 7636): a
// loopback listener on 127.0.0.1 (a port the system picks) receives the redirect, the provider's
// authorization page opens in the system browser (engine::Application::OpenURL), and the code is
// exchanged with the verifier at the provider's token endpoint. The embedded title service's local
// identity provider serves the same endpoints (ForLocalProvider).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "backend/IdentityClient.h"

namespace httplib {
class Server;
}

class DesktopIdentityClient : public IdentityClient {
public:
    struct Endpoints {
        std::string authorizeUrl;  // the authorization page
        std::string tokenUrl;      // the code exchange
        std::string clientId;
    };

    // `endpoints` by provider; a provider left out is not offered.
    explicit DesktopIdentityClient(std::map<IdentityProvider, Endpoints> endpoints);
    ~DesktopIdentityClient() override;

    // The endpoints of the local identity provider of the title service at `serviceUrl`.
    static std::map<IdentityProvider, Endpoints> ForLocalProvider(const std::string& serviceUrl);

    void SignIn(IdentityProvider provider, Done done) override;
    void Cancel() override;

    // PKCE: a fresh verifier (43 characters of base64url) and its S256 challenge.
    static std::string NewVerifier();
    static std::string ChallengeOf(const std::string& verifier);

private:
    struct Request;
    void Finish(const std::shared_ptr<Request>& request, Answer answer);
    void StopListener();

    std::map<IdentityProvider, Endpoints> endpoints_;
    std::mutex mutex_;
    std::shared_ptr<Request> current_;
    std::unique_ptr<httplib::Server> listener_;
    std::thread listenerThread_;
};
