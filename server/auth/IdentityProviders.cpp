#include "server/auth/IdentityProviders.h"

#include <httplib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "server/api/ApiError.h"

namespace riffline::server {

using nlohmann::json;

class KeySource {
public:
    KeySource(IdentityProviders& owner, jwt::KeySet fixed, std::string url) : owner(owner), fixed(std::move(fixed)), url(std::move(url)) {}

    std::shared_ptr<const RsaKey> Find(const std::string& keyId, std::int64_t nowMs) {
        if (url.empty()) {
            auto it = fixed.find(keyId);
            return it == fixed.end() ? nullptr : it->second;
        }
        std::lock_guard lock(mutex);
        auto it = cached.find(keyId);
        const bool stale = nowMs - fetchedAtMs > 3600 * 1000;
        if ((it == cached.end() || stale) && nowMs - attemptedAtMs > 60 * 1000) {
            attemptedAtMs = nowMs;
            if (auto reply = owner.Fetch(url, false, {}, nowMs); reply && reply->status == 200) {
                jwt::KeySet fresh = jwt::ParseKeySet(json::parse(reply->body, nullptr, false));
                if (!fresh.empty()) {
                    cached = std::move(fresh);
                    fetchedAtMs = nowMs;
                }
            }
            it = cached.find(keyId);
        }
        return it == cached.end() ? nullptr : it->second;
    }

private:
    IdentityProviders& owner;
    jwt::KeySet fixed;
    std::string url;
    std::mutex mutex;
    jwt::KeySet cached;
    std::int64_t fetchedAtMs = 0;
    std::int64_t attemptedAtMs = -3600 * 1000;
};

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Resolve(const std::string& directory, const std::string& path) {
    if (path.empty() || path[0] == '/' || directory.empty()) return path;
    return directory + "/" + path;
}

// A secret kept in its own owner-only file; one readable by others is refused rather than used.
std::string ReadSecret(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) throw std::runtime_error("cannot read the secret file " + path);
    if ((info.st_mode & 077) != 0) throw std::runtime_error("the secret file " + path + " is readable by others; chmod 600 it");
    std::string text = ReadFile(path);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (text.empty()) throw std::runtime_error("the secret file " + path + " is empty");
    return text;
}

std::string Str(const json& object, const char* name, const std::string& fallback = {}) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

[[noreturn]] void Refuse(int code, const std::string& message) { throw ApiError(static_cast<ErrorCode>(code), message); }

}  // namespace

IdentityProviders::IdentityProviders(const json& config, const std::string& dir, LocalIdentityProvider* local) : local(local) {
    auto keySource = [&](const json& c, const char* provider) {
        if (c.contains("jwks")) return std::make_unique<KeySource>(*this, jwt::ParseKeySet(c["jwks"]), "");
        if (c.contains("jwksFile")) {
            const std::string path = Resolve(dir, Str(c, "jwksFile"));
            auto keys = jwt::ParseKeySet(json::parse(ReadFile(path), nullptr, false));
            if (keys.empty()) throw std::runtime_error(std::string(provider) + ": no RSA keys in " + path);
            return std::make_unique<KeySource>(*this, std::move(keys), "");
        }
        const std::string url = Str(c, "jwksUrl");
        if (url.empty()) throw std::runtime_error(std::string(provider) + ": give jwks, jwksFile or jwksUrl");
        return std::make_unique<KeySource>(*this, jwt::KeySet{}, url);
    };
    auto issuers = [](const json& c, std::vector<std::string> fallback) {
        if (c.contains("issuers") && c["issuers"].is_array()) return c["issuers"].get<std::vector<std::string>>();
        if (c.contains("issuer") && c["issuer"].is_string()) return std::vector<std::string>{c["issuer"].get<std::string>()};
        return fallback;
    };
    auto secret = [&](const json& c, const char* name) { return ReadSecret(Resolve(dir, Str(c, name))); };
    const json none = json::object();
    const json& a = config.contains("apple") ? config["apple"] : none;
    const json& g = config.contains("google") ? config["google"] : none;
    const json& f = config.contains("facebook") ? config["facebook"] : none;
    const json& s = config.contains("steam") ? config["steam"] : none;
    const std::string localIssuer = LocalIdentityProvider::ISSUER;

    if (config.contains("apple")) {
        apple = {true, issuers(a, {"https://appleid.apple.com"}), Str(a, "audience"), keySource(a, "apple"), {}, {}, {}};
        if (apple.audience.empty()) throw std::runtime_error("apple: give the app's client id as audience");
    } else if (local) {
        apple = {true, {localIssuer}, LocalIdentityProvider::APPLE_AUDIENCE,
                 std::make_unique<KeySource>(*this, jwt::KeySet{}, "local:keys"), {}, {}, {}};
    }
    if (config.contains("google")) {
        google = {true, issuers(g, {"accounts.google.com", "https://accounts.google.com"}), Str(g, "clientId"),
                  keySource(g, "google"), Str(g, "tokenEndpoint", "https://oauth2.googleapis.com/token"),
                  secret(g, "clientSecretFile"), Str(g, "redirectUri")};
        if (google.audience.empty()) throw std::runtime_error("google: give the web client id as clientId");
    } else if (local) {
        google = {true, {localIssuer}, LocalIdentityProvider::GOOGLE_CLIENT_ID,
                  std::make_unique<KeySource>(*this, jwt::KeySet{}, "local:keys"), "local:google/token",
                  LocalIdentityProvider::GOOGLE_CLIENT_SECRET, ""};
    }
    if (config.contains("facebook")) {
        facebook = {true, Str(f, "debugTokenEndpoint", "https://graph.facebook.com/debug_token"), Str(f, "appId"),
                    secret(f, "appSecretFile")};
        if (facebook.appId.empty()) throw std::runtime_error("facebook: give the appId");
    } else if (local) {
        facebook = {true, "local:facebook/debug_token", LocalIdentityProvider::FACEBOOK_APP_ID,
                    LocalIdentityProvider::FACEBOOK_APP_SECRET};
    }
    if (config.contains("steam")) {
        steam = {true, Str(s, "ticketEndpoint", "https://partner.steam-api.com/ISteamUserAuth/AuthenticateUserTicket/v1/"),
                 Str(s, "appId"), secret(s, "webApiKeyFile")};
        if (steam.appId.empty()) throw std::runtime_error("steam: give the appId");
    } else if (local) {
        steam = {true, "local:steam/AuthenticateUserTicket", LocalIdentityProvider::STEAM_APP_ID, LocalIdentityProvider::STEAM_KEY};
    }
}

IdentityProviders::~IdentityProviders() = default;

std::optional<ProviderReply> IdentityProviders::Fetch(const std::string& url, bool post,
                                                      const std::multimap<std::string, std::string>& params, std::int64_t nowMs) {
    if (url.rfind("local:", 0) == 0) {
        if (!local) return std::nullopt;
        return local->Handle(url.substr(6), params, nowMs);
    }
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return std::nullopt;
    const auto pathStart = url.find('/', scheme + 3);
    const std::string origin = url.substr(0, pathStart);
    const std::string path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    httplib::Client client(origin);
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(10, 0);
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    client.enable_server_certificate_verification(true);
#endif
    httplib::Params form(params.begin(), params.end());
    auto result = post ? client.Post(path.c_str(), form) : client.Get(path.c_str(), form, httplib::Headers{});
    if (!result) return std::nullopt;
    return ProviderReply{result->status, result->body};
}

VerifiedIdentity IdentityProviders::CheckJwt(JwtProvider& provider, const std::string& token, std::int64_t nowMs, int errorCode) {
    jwt::Expectations expected{provider.issuers, provider.audience, nowMs / 1000, 60};
    const auto verified = jwt::Verify(token, [&](const std::string& kid) { return provider.keys->Find(kid, nowMs); }, expected);
    if (verified.failure != jwt::Failure::NONE) Refuse(errorCode, "The identity token was refused: " + verified.reason);
    VerifiedIdentity identity{verified.claims["sub"].get<std::string>(), {}};
    if (verified.claims.contains("email") && verified.claims["email"].is_string() &&
        verified.claims.value("email_verified", json(true)) != json(false) && verified.claims["email_verified"] != "false") {
        identity.email = verified.claims["email"];
    }
    return identity;
}

VerifiedIdentity IdentityProviders::VerifyApple(const std::string& identityToken, std::int64_t nowMs) {
    if (!apple.enabled) Refuse(static_cast<int>(ErrorCode::APPLE_NOT_ENABLED_FOR_TITLE), "Sign in with Apple is not configured");
    return CheckJwt(apple, identityToken, nowMs, static_cast<int>(ErrorCode::INVALID_IDENTITY_PROVIDER_ID));
}

VerifiedIdentity IdentityProviders::VerifyGoogle(const std::string& code, std::int64_t nowMs) {
    const int refused = static_cast<int>(ErrorCode::INVALID_GOOGLE_TOKEN);
    if (!google.enabled) Refuse(refused, "Google sign-in is not configured");
    auto reply = Fetch(google.tokenEndpoint, true,
                       {{"code", code},
                        {"client_id", google.audience},
                        {"client_secret", google.clientSecret},
                        {"redirect_uri", google.redirectUri},
                        {"grant_type", "authorization_code"}},
                       nowMs);
    if (!reply) Refuse(static_cast<int>(ErrorCode::INVALID_PARTNER_RESPONSE), "Google could not be reached");
    const json answer = json::parse(reply->body, nullptr, false);
    if (reply->status != 200 || !answer.is_object() || !answer.value("id_token", json()).is_string()) {
        Refuse(refused, "Google refused the server auth code");
    }
    return CheckJwt(google, answer["id_token"].get<std::string>(), nowMs, refused);
}

VerifiedIdentity IdentityProviders::VerifyFacebook(const std::string& accessToken, std::int64_t nowMs) {
    const int refused = static_cast<int>(ErrorCode::INVALID_FACEBOOK_TOKEN);
    if (!facebook.enabled) Refuse(refused, "Facebook sign-in is not configured");
    auto reply = Fetch(facebook.endpoint, false,
                       {{"input_token", accessToken}, {"access_token", facebook.appId + "|" + facebook.secret}}, nowMs);
    if (!reply) Refuse(static_cast<int>(ErrorCode::INVALID_PARTNER_RESPONSE), "Facebook could not be reached");
    const json answer = json::parse(reply->body, nullptr, false);
    const json data = answer.is_object() ? answer.value("data", json()) : json();
    if (reply->status != 200 || !data.is_object() || data.value("is_valid", false) != true) {
        Refuse(refused, "Facebook does not call the access token valid");
    }
    if (Str(data, "app_id") != facebook.appId) Refuse(refused, "The access token is for another app");
    const json expires = data.value("expires_at", json(0));
    if (expires.is_number_integer() && expires.get<std::int64_t>() != 0 && expires.get<std::int64_t>() * 1000 <= nowMs) {
        Refuse(refused, "The access token has expired");
    }
    const std::string user = Str(data, "user_id");
    if (user.empty()) Refuse(refused, "The access token names no user");
    return {user, {}};
}

VerifiedIdentity IdentityProviders::VerifySteam(const std::string& ticket, std::int64_t nowMs) {
    const int refused = static_cast<int>(ErrorCode::INVALID_STEAM_TICKET);
    if (!steam.enabled) Refuse(refused, "Steam sign-in is not configured");
    auto reply = Fetch(steam.endpoint, false, {{"key", steam.secret}, {"appid", steam.appId}, {"ticket", ticket}}, nowMs);
    if (!reply) Refuse(static_cast<int>(ErrorCode::INVALID_PARTNER_RESPONSE), "Steam could not be reached");
    const json answer = json::parse(reply->body, nullptr, false);
    const json params = answer.is_object() && answer.contains("response") && answer["response"].is_object()
                            ? answer["response"].value("params", json())
                            : json();
    if (reply->status != 200 || !params.is_object() || Str(params, "result") != "OK" || Str(params, "steamid").empty()) {
        Refuse(refused, "Steam refused the ticket");
    }
    return {Str(params, "steamid"), {}};
}

}  // namespace riffline::server
