// A stand-in for Apple, Google, Facebook and Steam on the service itself, for offline play and tests:
// it hands out proofs for any subject and answers the verification endpoints the way the real
// providers do (a JWKS, a code-for-ID-token exchange, a debug-token lookup, a ticket check). Off unless
// the operator enables it (ServerOptions::localIdentityProvider): whoever reaches it can sign in as
// anyone. Served under /dev/identity/ and reached in-process through "local:" endpoint addresses.
//
//   POST /dev/identity/apple/token      subject, email?, audience?, expiresInSeconds?  -> {"identityToken"}
//   POST /dev/identity/google/code      subject, email?, audience?, expiresInSeconds?  -> {"serverAuthCode"}
//   POST /dev/identity/google/token     code, client_id, client_secret, grant_type     -> {"id_token", ...}
//   POST /dev/identity/facebook/token   subject, appId?, expiresInSeconds?             -> {"accessToken"}
//   GET  /dev/identity/facebook/debug_token   input_token, access_token               -> {"data": {...}}
//   POST /dev/identity/steam/ticket     subject, appId?                                -> {"ticket"}
//   GET  /dev/identity/steam/AuthenticateUserTicket   key, appid, ticket              -> {"response": {...}}
//   GET  /dev/identity/keys             the JWKS of the provider's signing key
// The native-app flow (authorization code with PKCE, S256 only, loopback redirects only), for apple,
// google and facebook alike:
//   GET  /dev/identity/P/authorize      response_type=code, client_id, redirect_uri, state,
//                                       code_challenge, code_challenge_method  -> a one-click consent page
//   POST /dev/identity/P/consent        the page's form (deny=1 refuses)       -> 302 to redirect_uri
//   POST /dev/identity/P/pkce_token     grant_type, code, code_verifier, redirect_uri, client_id
//                                       -> {"proof", "email"}: what LoginWith<P> takes (Apple's identity
//                                          token, Google's server auth code, Facebook's access token)
//   GET  /dev/identity/facebook/me      access_token                             -> {"id", "email"}
// Parameters come as a query string or a form body.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "server/core/Rsa.h"

namespace riffline::server {

struct ProviderReply {
    ProviderReply(int status_ = 200, std::string body_ = {}, std::string contentType_ = "application/json",
                  std::string location_ = {})
        : status(status_), body(std::move(body_)), contentType(std::move(contentType_)), location(std::move(location_)) {}
    int status = 200;
    std::string body;  // JSON unless contentType says otherwise
    std::string contentType = "application/json";
    std::string location;  // a redirect's target
};

class LocalIdentityProvider {
public:
    static constexpr const char* ISSUER = "riffline-local-identity";
    static constexpr const char* APPLE_AUDIENCE = "riffline.local.apple";
    static constexpr const char* GOOGLE_CLIENT_ID = "riffline.local.google";
    static constexpr const char* GOOGLE_CLIENT_SECRET = "riffline-local-google-secret";
    static constexpr const char* FACEBOOK_APP_ID = "riffline-local-facebook";
    static constexpr const char* FACEBOOK_APP_SECRET = "riffline-local-facebook-secret";
    static constexpr const char* STEAM_APP_ID = "480";
    static constexpr const char* STEAM_KEY = "riffline-local-steam-key";

    // Loads or creates its signing key (owner-only PEM at `keyPath`).
    explicit LocalIdentityProvider(const std::string& keyPath);

    // Answers one endpoint: `path` below /dev/identity/ ("apple/token", "keys", ...).
    ProviderReply Handle(const std::string& path, const std::multimap<std::string, std::string>& params, std::int64_t nowMs);

private:
    struct Grant {
        nlohmann::json claims;  // Google: the ID token's claims; Facebook/Steam: subject and app
        std::int64_t expiresAtMs;
    };
    struct Authorization {
        std::string provider, clientId, redirectUri, challenge, subject, email;
        std::int64_t expiresAtMs;
    };
    ProviderReply Authorize(const std::string& provider, const std::multimap<std::string, std::string>& params);
    ProviderReply Consent(const std::string& provider, const std::multimap<std::string, std::string>& params,
                          std::int64_t nowMs);
    ProviderReply PkceToken(const std::string& provider, const std::multimap<std::string, std::string>& params,
                            std::int64_t nowMs);
    std::string IdToken(const std::string& audience, const std::multimap<std::string, std::string>& params, std::int64_t nowMs);

    std::unique_ptr<RsaKey> key;
    std::string keyId;
    std::mutex mutex;
    std::map<std::string, Grant> googleCodes;  // single use
    std::map<std::string, Grant> facebookTokens;
    std::map<std::string, Grant> steamTickets;
    std::map<std::string, Authorization> authorizations;  // by code, single use
};

}  // namespace riffline::server
