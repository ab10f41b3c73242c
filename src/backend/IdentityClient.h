// The client side of social sign-in: obtains a proof of the player's identity from Facebook, Google or
// Apple, for the title service to verify (the game never judges a proof itself). One implementation per
// platform; the desktop one is DesktopIdentityClient (system browser, loopback redirect, PKCE).
//   IdentityClient::Current()->SignIn(IdentityProvider::GOOGLE, [](const IdentityClient::Answer& a) {
//       if (a.proof) BackendAPI::LoginWithGoogle(*a.proof, …);
//   });
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

enum class IdentityProvider { FACEBOOK, GOOGLE, APPLE };

// "facebook", "google", "apple".
const char* IdentityProviderName(IdentityProvider provider);

class IdentityClient {
public:
    struct Answer {
        std::optional<std::string>
            proof;               // Facebook access token, Google server auth code, Apple identity token
        std::string email;       // when the provider gave one
        std::string userId;      // the provider's id of the player, when known
        bool cancelled = false;  // the player declined; `error` says so
        std::string error;       // why there is no proof
    };
    using Done = std::function<void(const Answer&)>;

    virtual ~IdentityClient() = default;
    // Asks the provider; `done` runs once, on the main thread. A second request cancels the first.
    virtual void SignIn(IdentityProvider provider, Done done) = 0;
    // Ends a request in flight (its `done` runs with `cancelled`).
    virtual void Cancel() = 0;

    // The client the sign-in uses; null: social sign-in is not available on this build.
    static IdentityClient* Current();
    static void SetCurrent(std::shared_ptr<IdentityClient> client);
};
