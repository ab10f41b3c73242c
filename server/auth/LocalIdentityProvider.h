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
    int status = 200;
    std::string body;  // JSON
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
    std::string IdToken(const std::string& audience, const std::multimap<std::string, std::string>& params, std::int64_t nowMs);

    std::unique_ptr<RsaKey> key;
    std::string keyId;
    std::mutex mutex;
    std::map<std::string, Grant> googleCodes;  // single use
    std::map<std::string, Grant> facebookTokens;
    std::map<std::string, Grant> steamTickets;
};

}  // namespace riffline::server
