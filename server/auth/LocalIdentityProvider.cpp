#include "server/auth/LocalIdentityProvider.h"

#include "server/auth/Jwt.h"

#include <cctype>
#include "server/core/Crypto.h"
#include "server/core/Rsa.h"

#include <openssl/sha.h>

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

std::string ClientIdOf(const std::string& provider) {
    if (provider == "apple") return LocalIdentityProvider::APPLE_AUDIENCE;
    if (provider == "google") return LocalIdentityProvider::GOOGLE_CLIENT_ID;
    if (provider == "facebook") return LocalIdentityProvider::FACEBOOK_APP_ID;
    return {};
}

// RFC 8252 7.3: a native app's redirect is an http address on the loopback interface, any port.
bool IsLoopbackRedirect(const std::string& uri) {
    for (const char* prefix : {"http://127.0.0.1:", "http://[::1]:", "http://localhost:"}) {
        if (uri.rfind(prefix, 0) != 0) continue;
        const std::string rest = uri.substr(std::string(prefix).size());
        const size_t digits = rest.find_first_not_of("0123456789");
        return digits != 0 && (digits == std::string::npos || rest[digits] == '/');
    }
    return false;
}

std::string S256(const std::string& verifier) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
    return Base64UrlEncode(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

std::string HtmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string UrlEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

ProviderReply Redirect(const std::string& uri, const std::string& query) {
    ProviderReply reply{302, "", "text/plain", uri + (uri.find('?') == std::string::npos ? "?" : "&") + query};
    return reply;
}

}  // namespace

ProviderReply LocalIdentityProvider::Authorize(const std::string& provider,
                                               const std::multimap<std::string, std::string>& params) {
    const std::string redirect = Param(params, "redirect_uri");
    if (Param(params, "client_id") != ClientIdOf(provider)) return Reply(400, {{"error", "unauthorized_client"}});
    if (!IsLoopbackRedirect(redirect)) return Reply(400, {{"error", "invalid_request"}, {"error_description", "redirect_uri must be a loopback address"}});
    if (Param(params, "response_type") != "code" || Param(params, "code_challenge_method") != "S256" ||
        Param(params, "code_challenge").size() < 43) {
        return Reply(400, {{"error", "invalid_request"}, {"error_description", "code with an S256 challenge is required"}});
    }
    std::string fields;
    for (const char* name : {"client_id", "redirect_uri", "state", "code_challenge"})
        fields += "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + HtmlEscape(Param(params, name)) + "\">";
    const std::string subject = Param(params, "login_hint", "local-" + provider + "-player");
    const std::string action = "/dev/identity/" + provider + "/consent";
    std::string page = "<!doctype html><html><head><meta charset=\"utf-8\"><title>Sign in</title></head><body>"
                       "<h1>Sign in to Riffline with the local " + HtmlEscape(provider) + " account</h1>"
                       "<form method=\"post\" action=\"" + action + "\">" + fields +
                       "<label>Player <input name=\"subject\" value=\"" + HtmlEscape(subject) + "\"></label>"
                       "<input type=\"hidden\" name=\"email\" value=\"" + HtmlEscape(subject) + "@local.invalid\">"
                       "<button type=\"submit\" name=\"allow\" value=\"1\">Continue</button>"
                       "<button type=\"submit\" name=\"deny\" value=\"1\">Cancel</button>"
                       "</form></body></html>";
    return {200, std::move(page), "text/html; charset=utf-8", ""};
}

ProviderReply LocalIdentityProvider::Consent(const std::string& provider,
                                             const std::multimap<std::string, std::string>& params, std::int64_t nowMs) {
    const std::string redirect = Param(params, "redirect_uri");
    if (Param(params, "client_id") != ClientIdOf(provider) || !IsLoopbackRedirect(redirect) ||
        Param(params, "code_challenge").size() < 43) {
        return Reply(400, {{"error", "invalid_request"}});
    }
    const std::string state = "state=" + UrlEncode(Param(params, "state"));
    if (!Param(params, "deny").empty()) return Redirect(redirect, "error=access_denied&" + state);
    const std::string subject = Param(params, "subject");
    if (subject.empty() || subject.size() > 100) return Reply(400, {{"error", "subject is 1 to 100 characters"}});
    for (auto it = authorizations.begin(); it != authorizations.end();)
        it = it->second.expiresAtMs < nowMs ? authorizations.erase(it) : std::next(it);
    const std::string code = "lc-" + RandomHex(24);
    authorizations[code] = {provider, ClientIdOf(provider), redirect, Param(params, "code_challenge"), subject,
                            Param(params, "email"), nowMs + 120 * 1000};
    return Redirect(redirect, "code=" + code + "&" + state);
}

ProviderReply LocalIdentityProvider::PkceToken(const std::string& provider,
                                               const std::multimap<std::string, std::string>& params, std::int64_t nowMs) {
    if (Param(params, "grant_type") != "authorization_code") return Reply(400, {{"error", "unsupported_grant_type"}});
    auto found = authorizations.find(Param(params, "code"));
    if (found == authorizations.end()) return Reply(400, {{"error", "invalid_grant"}});
    const Authorization grant = found->second;
    authorizations.erase(found);  // a code is spent by its first use, right or wrong
    if (grant.provider != provider || grant.expiresAtMs < nowMs || grant.clientId != Param(params, "client_id") ||
        grant.redirectUri != Param(params, "redirect_uri") ||
        !ConstantTimeEquals(S256(Param(params, "code_verifier")), grant.challenge)) {
        return Reply(400, {{"error", "invalid_grant"}});
    }
    std::multimap<std::string, std::string> claims = {{"subject", grant.subject}, {"email", grant.email}};
    std::string proof;
    if (provider == "apple") {
        proof = IdToken(APPLE_AUDIENCE, claims, nowMs);
    } else if (provider == "google") {
        proof = "4/local-" + RandomHex(16);
        googleCodes[proof] = {{{"idToken", IdToken(GOOGLE_CLIENT_ID, claims, nowMs)}}, nowMs + 600 * 1000};
    } else {
        proof = "EAAL" + RandomHex(24);
        facebookTokens[proof] = {{{"user_id", grant.subject}, {"app_id", FACEBOOK_APP_ID}, {"email", grant.email}},
                                 nowMs + 3600 * 1000};
    }
    return Reply(200, {{"proof", proof}, {"email", grant.email}, {"subject", grant.subject}});
}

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
    for (const std::string provider : {"apple", "google", "facebook"}) {
        if (path == provider + "/authorize") return Authorize(provider, params);
        if (path == provider + "/consent") return Consent(provider, params, nowMs);
        if (path == provider + "/pkce_token") return PkceToken(provider, params, nowMs);
    }
    if (path == "facebook/me") {
        auto found = facebookTokens.find(Param(params, "access_token"));
        if (found == facebookTokens.end() || found->second.expiresAtMs < nowMs)
            return Reply(400, {{"error", {{"message", "Invalid OAuth access token."}, {"code", 190}}}});
        json me = {{"id", found->second.claims["user_id"]}};
        if (found->second.claims.contains("email")) me["email"] = found->second.claims["email"];
        return Reply(200, me);
    }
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
