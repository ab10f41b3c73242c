// Signed JSON Web Tokens (RS256 only): verification of identity tokens against a provider's keys,
// issuer, audience and validity times, and signing for the local identity provider. Any other
// algorithm ("none", HS256, ...) is refused.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/core/Rsa.h"

namespace riffline::server::jwt {

// The verification keys of a JSON Web Key Set by key id ("kid"); only RSA signing keys are kept.
using KeySet = std::map<std::string, std::shared_ptr<const RsaKey>>;
KeySet ParseKeySet(const nlohmann::json& jwks);
// The JWKS document of one public key.
nlohmann::json KeySetDocument(const RsaKey& key, const std::string& keyId);

struct Expectations {
    std::vector<std::string> issuers;  // "iss" must be one of these
    std::string audience;              // "aud" must be this (or hold it, when a list)
    std::int64_t nowSeconds = 0;
    std::int64_t leewaySeconds = 60;   // allowed clock difference for "exp" and "nbf"
};

enum class Failure { NONE, MALFORMED, UNKNOWN_KEY, BAD_SIGNATURE, WRONG_ISSUER, WRONG_AUDIENCE, EXPIRED, NOT_YET_VALID };

struct Verified {
    Failure failure = Failure::NONE;
    std::string reason;     // for logs and error messages; never holds the token
    nlohmann::json claims;  // the payload, when failure is NONE
};

// `findKey` answers the key of a "kid" (nullptr when unknown).
Verified Verify(std::string_view token, const std::function<std::shared_ptr<const RsaKey>(const std::string&)>& findKey,
                const Expectations& expected);

// header.payload.signature with {"alg":"RS256","typ":"JWT","kid":keyId}.
std::string Sign(const RsaKey& key, const std::string& keyId, const nlohmann::json& claims);

}  // namespace riffline::server::jwt
