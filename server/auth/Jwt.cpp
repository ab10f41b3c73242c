#include "server/auth/Jwt.h"

#include <algorithm>

namespace riffline::server::jwt {

using nlohmann::json;

KeySet ParseKeySet(const json& jwks) {
    KeySet out;
    if (!jwks.is_object() || !jwks.contains("keys") || !jwks["keys"].is_array()) return out;
    for (const json& k : jwks["keys"]) {
        if (!k.is_object() || k.value("kty", "") != "RSA" || !k.value("kid", json()).is_string()) continue;
        if (k.contains("use") && k["use"] != "sig") continue;
        if (k.contains("alg") && k["alg"] != "RS256") continue;
        if (!k.value("n", json()).is_string() || !k.value("e", json()).is_string()) continue;
        auto key = RsaKey::FromJwk(k["n"].get<std::string>(), k["e"].get<std::string>());
        if (key) out[k["kid"].get<std::string>()] = std::shared_ptr<const RsaKey>(std::move(key));
    }
    return out;
}

json KeySetDocument(const RsaKey& key, const std::string& keyId) {
    return {{"keys", json::array({{{"kty", "RSA"},
                                   {"kid", keyId},
                                   {"use", "sig"},
                                   {"alg", "RS256"},
                                   {"n", key.ModulusB64Url()},
                                   {"e", key.ExponentB64Url()}}})}};
}

Verified Verify(std::string_view token, const std::function<std::shared_ptr<const RsaKey>(const std::string&)>& findKey,
                const Expectations& expected) {
    auto fail = [](Failure failure, std::string reason) { return Verified{failure, std::move(reason), json()}; };
    if (token.size() > 16384) return fail(Failure::MALFORMED, "the token is too long");
    const auto first = token.find('.');
    const auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
        return fail(Failure::MALFORMED, "not a signed token");
    }
    auto headerText = Base64UrlDecode(token.substr(0, first));
    auto payloadText = Base64UrlDecode(token.substr(first + 1, second - first - 1));
    auto signature = Base64UrlDecode(token.substr(second + 1));
    if (!headerText || !payloadText || !signature) return fail(Failure::MALFORMED, "not Base64url");
    const json header = json::parse(*headerText, nullptr, false);
    const json claims = json::parse(*payloadText, nullptr, false);
    if (!header.is_object() || !claims.is_object()) return fail(Failure::MALFORMED, "header or claims are not JSON objects");
    if (header.value("alg", json()) != "RS256") return fail(Failure::MALFORMED, "the algorithm is not RS256");
    if (!header.value("kid", json()).is_string()) return fail(Failure::UNKNOWN_KEY, "the token names no key");
    const auto key = findKey(header["kid"].get<std::string>());
    if (!key) return fail(Failure::UNKNOWN_KEY, "the token's key is not one of the provider's");
    if (!key->Verify(token.substr(0, second), *signature, DigestKind::SHA256)) {
        return fail(Failure::BAD_SIGNATURE, "the signature does not match");
    }
    const json issuer = claims.value("iss", json());
    if (!issuer.is_string() ||
        std::find(expected.issuers.begin(), expected.issuers.end(), issuer.get<std::string>()) == expected.issuers.end()) {
        return fail(Failure::WRONG_ISSUER, "the issuer is not the provider's");
    }
    const json audience = claims.value("aud", json());
    bool audienceMatches = audience.is_string() && audience.get<std::string>() == expected.audience;
    if (audience.is_array()) {
        audienceMatches = std::any_of(audience.begin(), audience.end(),
                                      [&](const json& a) { return a.is_string() && a.get<std::string>() == expected.audience; });
    }
    if (expected.audience.empty() || !audienceMatches) return fail(Failure::WRONG_AUDIENCE, "the token is for another app");
    const json expires = claims.value("exp", json());
    if (!expires.is_number()) return fail(Failure::MALFORMED, "the token has no expiry");
    if (expires.get<double>() + static_cast<double>(expected.leewaySeconds) <= static_cast<double>(expected.nowSeconds)) {
        return fail(Failure::EXPIRED, "the token has expired");
    }
    const json notBefore = claims.value("nbf", json());
    if (notBefore.is_number() &&
        notBefore.get<double>() > static_cast<double>(expected.nowSeconds + expected.leewaySeconds)) {
        return fail(Failure::NOT_YET_VALID, "the token is not valid yet");
    }
    if (!claims.value("sub", json()).is_string() || claims["sub"].get<std::string>().empty()) {
        return fail(Failure::MALFORMED, "the token has no subject");
    }
    return {Failure::NONE, {}, claims};
}

std::string Sign(const RsaKey& key, const std::string& keyId, const json& claims) {
    const json header = {{"alg", "RS256"}, {"typ", "JWT"}, {"kid", keyId}};
    const std::string signingInput = Base64UrlEncode(header.dump()) + "." + Base64UrlEncode(claims.dump());
    return signingInput + "." + Base64UrlEncode(key.Sign(signingInput, DigestKind::SHA256));
}

}  // namespace riffline::server::jwt
