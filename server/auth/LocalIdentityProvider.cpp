#include "server/auth/LocalIdentityProvider.h"

#include "server/auth/Jwt.h"
#include "server/core/Crypto.h"

namespace riffline::server {

using nlohmann::json;

namespace {

std::string Param(const std::multimap<std::string, std::string>& params, const char* name, const std::string& fallback = {}) {
    auto it = params.find(name);
    return it == params.end() ? fallback : it->second;
}

std::int64_t SecondsParam(const std::multimap<std::string, std::string>& params, const char* name, std::int64_t fallback) {
    try {
        auto it = params.find(name);
        return it == params.end() ? fallback : std::stoll(it->second);
    } catch (...) {
        return fallback;
    }
}

ProviderReply Reply(int status, const json& body) { return {status, body.dump()}; }

// Drops what has expired, so that the maps stay small.
template <typename Map>
void Sweep(Map& grants, std::int64_t nowMs) {
    for (auto it = grants.begin(); it != grants.end();) {
        it = it->second.expiresAtMs < nowMs - 3600 * 1000 ? grants.erase(it) : std::next(it);
    }
}

}  // namespace

LocalIdentityProvider::LocalIdentityProvider(const std::string& keyPath)
    : key(RsaKey::LoadOrCreate(keyPath, 2048)), keyId(Sha256Hex(key->ModulusB64Url()).substr(0, 16)) {}

std::string LocalIdentityProvider::IdToken(const std::string& audience, const std::multimap<std::string, std::string>& params,
                                           std::int64_t nowMs) {
    const std::int64_t now = nowMs / 1000;
    json claims = {{"iss", ISSUER},
                   {"sub", Param(params, "subject")},
                   {"aud", Param(params, "audience", audience)},
                   {"iat", now},
                   {"exp", now + SecondsParam(params, "expiresInSeconds", 600)}};
    if (const std::string email = Param(params, "email"); !email.empty()) {
        claims["email"] = email;
        claims["email_verified"] = true;
    }
    return jwt::Sign(*key, keyId, claims);
}

ProviderReply LocalIdentityProvider::Handle(const std::string& path, const std::multimap<std::string, std::string>& params,
                                            std::int64_t nowMs) {
    const std::string subject = Param(params, "subject");
    const bool issuing = path == "apple/token" || path == "google/code" || path == "facebook/token" || path == "steam/ticket";
    if (issuing && (subject.empty() || subject.size() > 100)) return Reply(400, {{"error", "subject is 1 to 100 characters"}});
    std::lock_guard lock(mutex);
    if (path == "keys") return Reply(200, jwt::KeySetDocument(*key, keyId));
    if (path == "apple/token") return Reply(200, {{"identityToken", IdToken(APPLE_AUDIENCE, params, nowMs)}});
    if (path == "google/code") {
        Sweep(googleCodes, nowMs);
        const std::string code = "4/local-" + RandomHex(16);
        googleCodes[code] = {{{"idToken", IdToken(GOOGLE_CLIENT_ID, params, nowMs)}}, nowMs + 600 * 1000};
        return Reply(200, {{"serverAuthCode", code}});
    }
    if (path == "google/token") {
        auto found = googleCodes.find(Param(params, "code"));
        if (Param(params, "grant_type") != "authorization_code" || Param(params, "client_id") != GOOGLE_CLIENT_ID ||
            Param(params, "client_secret") != GOOGLE_CLIENT_SECRET) {
            return Reply(401, {{"error", "invalid_client"}});
        }
        if (found == googleCodes.end() || found->second.expiresAtMs < nowMs) return Reply(400, {{"error", "invalid_grant"}});
        const std::string idToken = found->second.claims["idToken"];
        googleCodes.erase(found);
        return Reply(200, {{"id_token", idToken}, {"access_token", RandomHex(16)}, {"token_type", "Bearer"}, {"expires_in", 3600}});
    }
    if (path == "facebook/token") {
        Sweep(facebookTokens, nowMs);
        const std::string token = "EAAL" + RandomHex(24);
        const std::int64_t expires = nowMs + SecondsParam(params, "expiresInSeconds", 3600) * 1000;
        facebookTokens[token] = {{{"user_id", subject}, {"app_id", Param(params, "appId", FACEBOOK_APP_ID)}}, expires};
        return Reply(200, {{"accessToken", token}});
    }
    if (path == "facebook/debug_token") {
        if (Param(params, "access_token") != std::string(FACEBOOK_APP_ID) + "|" + FACEBOOK_APP_SECRET) {
            return Reply(400, {{"error", {{"message", "Invalid OAuth access token signature."}, {"code", 190}}}});
        }
        auto found = facebookTokens.find(Param(params, "input_token"));
        if (found == facebookTokens.end()) {
            return Reply(200, {{"data", {{"is_valid", false}, {"error", {{"code", 190}, {"message", "Invalid token"}}}}}});
        }
        return Reply(200, {{"data",
                            {{"app_id", found->second.claims["app_id"]},
                             {"type", "USER"},
                             {"is_valid", found->second.expiresAtMs > nowMs},
                             {"expires_at", found->second.expiresAtMs / 1000},
                             {"user_id", found->second.claims["user_id"]}}}});
    }
    if (path == "steam/ticket") {
        Sweep(steamTickets, nowMs);
        const std::string ticket = RandomHex(64);
        steamTickets[ticket] = {{{"steamid", subject}, {"appid", Param(params, "appId", STEAM_APP_ID)}}, nowMs + 600 * 1000};
        return Reply(200, {{"ticket", ticket}});
    }
    if (path == "steam/AuthenticateUserTicket") {
        if (Param(params, "key") != STEAM_KEY) return Reply(403, {{"error", "Forbidden"}});
        auto found = steamTickets.find(Param(params, "ticket"));
        if (found == steamTickets.end() || found->second.expiresAtMs < nowMs ||
            found->second.claims["appid"] != Param(params, "appid")) {
            return Reply(200, {{"response", {{"error", {{"errorcode", 101}, {"errordesc", "Invalid ticket"}}}}}});
        }
        const std::string steamId = found->second.claims["steamid"];
        return Reply(200, {{"response",
                            {{"params",
                              {{"result", "OK"}, {"steamid", steamId}, {"ownersteamid", steamId}, {"vacbanned", false},
                               {"publisherbanned", false}}}}}});
    }
    return Reply(404, {{"error", "no such endpoint"}});
}

}  // namespace riffline::server
