// Verification of social sign-in proofs. Each provider is configured with its endpoints, issuer,
// audience (client or app id), keys and secrets in a JSON file (see server/README.md); with the local
// identity provider enabled, providers the file leaves out point at it ("local:" addresses). A proof is
// checked by the provider's own rules, never taken on trust:
//   Apple     identity token: RS256 JWT by a key of the JWKS, issuer, audience, expiry
//   Google    server auth code: exchanged at the token endpoint, the ID token then checked like Apple's
//   Facebook  access token: the debug-token endpoint must call it valid, for our app, with a user id
//   Steam     ticket: the ticket-authentication endpoint must answer OK with a Steam id
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/auth/Jwt.h"
#include "server/auth/LocalIdentityProvider.h"

namespace riffline::server {

struct VerifiedIdentity {
    std::string subject;  // the provider's stable user id
    std::string email;    // when the provider vouches for one
};

// A JWKS given in the configuration, read from a file, or fetched from an address (kept an hour,
// fetched again at most once a minute when a token names an unknown key).
class KeySource;

class IdentityProviders {
public:
    // `config`: the parsed configuration file (may be empty). `local`: the local provider, or nullptr.
    // Throws std::runtime_error for an unusable configuration (missing secret file, bad JWKS).
    IdentityProviders(const nlohmann::json& config, const std::string& configDirectory, LocalIdentityProvider* local);
    ~IdentityProviders();

    // Each throws ApiError with the provider's refusal code (InvalidIdentityProviderId,
    // InvalidGoogleToken, InvalidFacebookToken, InvalidSteamTicket; AppleNotEnabledForTitle and the like
    // for a provider that is not configured; InvalidPartnerResponse when the provider cannot be reached).
    VerifiedIdentity VerifyApple(const std::string& identityToken, std::int64_t nowMs);
    VerifiedIdentity VerifyGoogle(const std::string& serverAuthCode, std::int64_t nowMs);
    VerifiedIdentity VerifyFacebook(const std::string& accessToken, std::int64_t nowMs);
    VerifiedIdentity VerifySteam(const std::string& ticket, std::int64_t nowMs);

    // GET (params as query) or POST (params as form) to a provider's endpoint, "local:..." in-process.
    std::optional<ProviderReply> Fetch(const std::string& url, bool post, const std::multimap<std::string, std::string>& params,
                                       std::int64_t nowMs);

private:
    struct JwtProvider {
        bool enabled = false;
        std::vector<std::string> issuers;
        std::string audience;
        std::unique_ptr<KeySource> keys;
        // Google only
        std::string tokenEndpoint, clientSecret, redirectUri;
    };
    struct EndpointProvider {
        bool enabled = false;
        std::string endpoint, appId, secret;
    };
    VerifiedIdentity CheckJwt(JwtProvider& provider, const std::string& token, std::int64_t nowMs, int errorCode);

    LocalIdentityProvider* local;
    JwtProvider apple, google;
    EndpointProvider facebook, steam;
};

}  // namespace riffline::server
