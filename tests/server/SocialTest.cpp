// Social sign-in and account linking. Proofs come from the local identity provider or from keys the
// test makes itself for a configured provider; forged, expired, wrong-audience and replayed proofs are
// refused with the provider's error and change nothing.
#include "ServerTestSupport.h"

#include <fstream>

#include "server/api/ServiceContext.h"
#include "server/auth/Jwt.h"
#include "server/core/Clock.h"
#include "server/core/Rsa.h"

namespace riffline::server::test {
namespace {

std::int64_t CountPlayers(EmbeddedServer& server) {
    std::int64_t count = 0;
    server.Context().db->Read([&](storage::Session& s) { count = s.Query("SELECT COUNT(*) FROM players")[0].Int(0); });
    return count;
}

class LocalIdentityTest : public ServerTest {
protected:
    void Configure(ServerOptions& o) override { o.localIdentityProvider = true; }
    std::string AppleToken(const httplib::Params& params) { return Identity("apple/token", params)["identityToken"]; }
    std::string GoogleCode(const httplib::Params& params) { return Identity("google/code", params)["serverAuthCode"]; }
    std::string FacebookToken(const httplib::Params& params) { return Identity("facebook/token", params)["accessToken"]; }
    std::string SteamTicket(const httplib::Params& params) { return Identity("steam/ticket", params)["ticket"]; }
};

TEST_P(LocalIdentityTest, EachProviderSignsInWithAVerifiedProof) {
    const struct {
        const char* operation;
        const char* field;
        std::function<std::string()> proof;
    } cases[] = {
        {"LoginWithApple", "IdentityToken", [&] { return AppleToken({{"subject", "apple-user"}, {"email", "a@example.org"}}); }},
        {"LoginWithGoogleAccount", "ServerAuthCode", [&] { return GoogleCode({{"subject", "google-user"}}); }},
        {"LoginWithFacebook", "AccessToken", [&] { return FacebookToken({{"subject", "facebook-user"}}); }},
        {"LoginWithSteam", "SteamTicket", [&] { return SteamTicket({{"subject", "76561197960287930"}}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        Fails(c.operation, {{c.field, c.proof()}}, "", "AccountNotFound");
        json first = Ok(c.operation, {{c.field, c.proof()}, {"CreateAccount", true}}, "");
        EXPECT_TRUE(first["NewlyCreated"].get<bool>());
        json again = Ok(c.operation, {{c.field, c.proof()}, {"CreateAccount", true}}, "");
        EXPECT_FALSE(again["NewlyCreated"].get<bool>());
        EXPECT_EQ(again["PlayFabId"], first["PlayFabId"]);
        EXPECT_TRUE(again.contains("LastLoginTime"));
        Ok("GetPlayerProfile", json::object(), again["SessionTicket"]);
    }
}

TEST_P(LocalIdentityTest, RefusedProofsCreateNothing) {
    const std::string apple = AppleToken({{"subject", "someone"}});
    std::string tampered = apple;
    {
        // Same header and signature, another subject.
        const auto dot1 = apple.find('.'), dot2 = apple.rfind('.');
        json claims = json::parse(*Base64UrlDecode(apple.substr(dot1 + 1, dot2 - dot1 - 1)));
        claims["sub"] = "someone-else";
        tampered = apple.substr(0, dot1 + 1) + Base64UrlEncode(claims.dump()) + apple.substr(dot2);
    }
    const std::string googleCode = GoogleCode({{"subject", "g"}});
    Ok("LoginWithGoogleAccount", {{"ServerAuthCode", googleCode}, {"CreateAccount", true}}, "");
    const std::int64_t before = CountPlayers(server);
    const struct {
        const char* operation;
        const char* field;
        std::string proof;
        const char* error;
    } cases[] = {
        {"LoginWithApple", "IdentityToken", AppleToken({{"subject", "late"}, {"expiresInSeconds", "-120"}}), "InvalidIdentityProviderId"},
        {"LoginWithApple", "IdentityToken", AppleToken({{"subject", "elsewhere"}, {"audience", "com.other.app"}}), "InvalidIdentityProviderId"},
        {"LoginWithApple", "IdentityToken", tampered, "InvalidIdentityProviderId"},
        {"LoginWithApple", "IdentityToken", "not.a.token", "InvalidIdentityProviderId"},
        {"LoginWithGoogleAccount", "ServerAuthCode", googleCode, "InvalidGoogleToken"},  // a code works once
        {"LoginWithGoogleAccount", "ServerAuthCode", GoogleCode({{"subject", "g2"}, {"expiresInSeconds", "-120"}}), "InvalidGoogleToken"},
        {"LoginWithGoogleAccount", "ServerAuthCode", GoogleCode({{"subject", "g3"}, {"audience", "other-client"}}), "InvalidGoogleToken"},
        {"LoginWithGoogleAccount", "ServerAuthCode", "4/made-up", "InvalidGoogleToken"},
        {"LoginWithFacebook", "AccessToken", FacebookToken({{"subject", "f"}, {"appId", "another-app"}}), "InvalidFacebookToken"},
        {"LoginWithFacebook", "AccessToken", FacebookToken({{"subject", "f"}, {"expiresInSeconds", "-10"}}), "InvalidFacebookToken"},
        {"LoginWithFacebook", "AccessToken", "EAAL-made-up", "InvalidFacebookToken"},
        {"LoginWithSteam", "SteamTicket", SteamTicket({{"subject", "s"}, {"appId", "12345"}}), "InvalidSteamTicket"},
        {"LoginWithSteam", "SteamTicket", "00ff00ff", "InvalidSteamTicket"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.error);
        Fails(c.operation, {{c.field, c.proof}, {"CreateAccount", true}}, "", c.error);
    }
    EXPECT_EQ(CountPlayers(server), before);
}

TEST_P(LocalIdentityTest, LinkingAGuestAccountAndTheClaimedAndAlreadyLinkedErrors) {
    json guest = Ok("LoginWithAndroidDeviceID", {{"AndroidDeviceId", "phone-1"}, {"CreateAccount", true}}, "");
    json other = Ok("LoginWithAndroidDeviceID", {{"AndroidDeviceId", "phone-2"}, {"CreateAccount", true}}, "");
    const std::string guestTicket = guest["SessionTicket"], otherTicket = other["SessionTicket"];

    Ok("LinkGoogleAccount", {{"ServerAuthCode", GoogleCode({{"subject", "linked-google"}})}}, guestTicket);
    Ok("LinkGoogleAccount", {{"ServerAuthCode", GoogleCode({{"subject", "linked-google"}})}}, guestTicket);  // again: no change
    json viaGoogle = Ok("LoginWithGoogleAccount", {{"ServerAuthCode", GoogleCode({{"subject", "linked-google"}})}}, "");
    EXPECT_EQ(viaGoogle["PlayFabId"], guest["PlayFabId"]);
    EXPECT_FALSE(viaGoogle["NewlyCreated"].get<bool>());

    Fails("LinkGoogleAccount", {{"ServerAuthCode", GoogleCode({{"subject", "second-google"}})}}, guestTicket, "AccountAlreadyLinked");
    Fails("LinkGoogleAccount", {{"ServerAuthCode", GoogleCode({{"subject", "linked-google"}})}}, otherTicket,
          "LinkedAccountAlreadyClaimed");
    Fails("LinkApple", {{"IdentityToken", AppleToken({{"subject", "x"}, {"audience", "wrong"}})}}, otherTicket,
          "InvalidIdentityProviderId");
    Fails("LinkFacebookAccount", {{"AccessToken", "made-up"}}, otherTicket, "InvalidFacebookToken");

    Ok("LinkFacebookAccount", {{"AccessToken", FacebookToken({{"subject", "fb-1"}})}}, otherTicket);
    Ok("LinkApple", {{"IdentityToken", AppleToken({{"subject", "apple-1"}})}}, otherTicket);
    // ForceLink moves the Google account to the caller, who proved to hold it.
    Ok("LinkGoogleAccount", {{"ServerAuthCode", GoogleCode({{"subject", "linked-google"}})}, {"ForceLink", true}}, otherTicket);
    json moved = Ok("LoginWithGoogleAccount", {{"ServerAuthCode", GoogleCode({{"subject", "linked-google"}})}}, "");
    EXPECT_EQ(moved["PlayFabId"], other["PlayFabId"]);
    EXPECT_EQ(Ok("LoginWithApple", {{"IdentityToken", AppleToken({{"subject", "apple-1"}})}}, "")["PlayFabId"], other["PlayFabId"]);
    Fails("LinkGoogleAccount", {{"ServerAuthCode", "x"}}, "", "NotAuthenticated");
}

RIFFLINE_ENGINES(LocalIdentityTest);

// Sign in with Apple configured as in production: our own key set stands in for Apple's.
class ConfiguredAppleTest : public ServerTest {
protected:
    void Configure(ServerOptions& o) override {
        key = RsaKey::Generate(2048);
        std::ofstream(dir->Path() + "/apple-keys.json") << jwt::KeySetDocument(*key, "apple-key-1").dump();
        json config = {{"apple", {{"issuer", "https://appleid.apple.com"}, {"audience", "com.example.riffline"}, {"jwksFile", "apple-keys.json"}}}};
        std::ofstream(dir->Path() + "/identity.json") << config.dump();
        o.identityConfigFile = dir->Path() + "/identity.json";
    }
    std::string Token(const RsaKey& signer, const std::string& kid, json claims) { return jwt::Sign(signer, kid, claims); }
    json Claims(const std::string& sub, std::int64_t expiresIn = 600) {
        const std::int64_t now = NowMs() / 1000;
        return {{"iss", "https://appleid.apple.com"}, {"aud", "com.example.riffline"}, {"sub", sub}, {"iat", now}, {"exp", now + expiresIn}};
    }
    std::unique_ptr<RsaKey> key;
};

TEST_P(ConfiguredAppleTest, ChecksSignatureKeyIssuerAudienceAndExpiry) {
    auto forger = RsaKey::Generate(2048);
    json wrongIssuer = Claims("u"), wrongAudience = Claims("u"), listAudience = Claims("list-user");
    wrongIssuer["iss"] = "https://evil.example";
    wrongAudience["aud"] = "com.other.app";
    listAudience["aud"] = {"com.other.app", "com.example.riffline"};
    json unsignedHeader = {{"alg", "none"}, {"typ", "JWT"}, {"kid", "apple-key-1"}};
    const std::string noneToken = Base64UrlEncode(unsignedHeader.dump()) + "." + Base64UrlEncode(Claims("u").dump()) + ".";
    const struct {
        std::string token;
        bool accepted;
    } cases[] = {
        {Token(*key, "apple-key-1", Claims("apple-001")), true},
        {Token(*key, "apple-key-1", listAudience), true},
        {Token(*forger, "apple-key-1", Claims("apple-001")), false},  // forged: same key id, another key
        {Token(*key, "apple-key-2", Claims("apple-001")), false},     // a key the provider does not have
        {Token(*key, "apple-key-1", Claims("apple-001", -300)), false},
        {Token(*key, "apple-key-1", wrongIssuer), false},
        {Token(*key, "apple-key-1", wrongAudience), false},
        {noneToken, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token.substr(0, 40));
        if (c.accepted) Ok("LoginWithApple", {{"IdentityToken", c.token}, {"CreateAccount", true}}, "");
        else Fails("LoginWithApple", {{"IdentityToken", c.token}, {"CreateAccount", true}}, "", "InvalidIdentityProviderId");
    }
    EXPECT_EQ(CountPlayers(server), 2);
    // Google is not configured here, and there is no local provider.
    Fails("LoginWithGoogleAccount", {{"ServerAuthCode", "4/x"}, {"CreateAccount", true}}, "", "InvalidGoogleToken");
    EXPECT_EQ(Client()->Post("/dev/identity/apple/token", httplib::Params{{"subject", "x"}})->status, 404);
}

RIFFLINE_ENGINES(ConfiguredAppleTest);

class NoIdentityProviderTest : public ServerTest {};

TEST_P(NoIdentityProviderTest, AppleIsNotEnabledWithoutSettings) {
    Fails("LoginWithApple", {{"IdentityToken", "a.b.c"}, {"CreateAccount", true}}, "", "AppleNotEnabledForTitle");
    Fails("LoginWithSteam", {{"SteamTicket", "00"}, {"CreateAccount", true}}, "", "InvalidSteamTicket");
}

RIFFLINE_ENGINES(NoIdentityProviderTest);

}  // namespace
}  // namespace riffline::server::test
