// Sign-in, session tickets and bans.
#include "ServerTestSupport.h"

#include "server/api/ServiceContext.h"
#include "server/core/Crypto.h"

namespace riffline::server::test {
namespace {

class AuthTest : public ServerTest {};

TEST_P(AuthTest, FirstSignInCreatesTheAccountAndLaterOnesReturnIt) {
    json first = Ok("LoginWithCustomID", {{"CustomId", "auth-first"}, {"CreateAccount", true}}, "");
    EXPECT_TRUE(first["NewlyCreated"].get<bool>());
    EXPECT_FALSE(first.contains("LastLoginTime"));
    EXPECT_FALSE(first["PlayFabId"].get<std::string>().empty());
    EXPECT_GE(first["SessionTicket"].get<std::string>().size(), 64u);
    EXPECT_EQ(first["EntityToken"]["Entity"]["Id"], first["PlayFabId"]);
    EXPECT_EQ(first["EntityToken"]["Entity"]["Type"], "title_player_account");
    EXPECT_TRUE(first["EntityToken"]["EntityToken"].is_string());
    EXPECT_TRUE(first["EntityToken"]["TokenExpiration"].is_string());

    json again = Ok("LoginWithCustomID", {{"CustomId", "auth-first"}, {"CreateAccount", true}}, "");
    EXPECT_FALSE(again["NewlyCreated"].get<bool>());
    EXPECT_EQ(again["PlayFabId"], first["PlayFabId"]);
    EXPECT_TRUE(again["LastLoginTime"].is_string());
    EXPECT_NE(again["SessionTicket"], first["SessionTicket"]);
}

TEST_P(AuthTest, DeviceSignInIsItsOwnIdentityWithAndroidOrigination) {
    json device = Ok("LoginWithAndroidDeviceID", {{"AndroidDeviceId", "same-text"}, {"OS", "14"}, {"CreateAccount", true}}, "");
    json custom = Ok("LoginWithCustomID", {{"CustomId", "same-text"}, {"CreateAccount", true}}, "");
    EXPECT_TRUE(device["NewlyCreated"].get<bool>());
    EXPECT_NE(device["PlayFabId"], custom["PlayFabId"]);
    json profile = Ok("GetPlayerProfile", {{"ProfileConstraints", {{"ShowOrigination", true}}}},
                      device["SessionTicket"].get<std::string>());
    EXPECT_EQ(profile["PlayerProfile"]["Origination"], "AndroidDevice");
}

TEST_P(AuthTest, WithoutCreateAccountAnUnknownIdIsAccountNotFound) {
    json envelope = Fails("LoginWithCustomID", {{"CustomId", "nobody"}, {"CreateAccount", false}}, "", "AccountNotFound");
    EXPECT_EQ(envelope["errorCode"], 1001);
    Fails("LoginWithAndroidDeviceID", {{"AndroidDeviceId", "nobody"}}, "", "AccountNotFound");
}

TEST_P(AuthTest, TicketsAreRequiredAndForgedOrExpiredOnesRefused) {
    Player player = Login("auth-ticket");
    EXPECT_EQ(Fails("GetTitleData", json::object(), "", "NotAuthenticated")["code"], 401);
    const std::string forged[] = {
        "nonsense",
        player.id + "-" + std::string(64, '0'),
        player.ticket.substr(0, player.ticket.size() - 1) + (player.ticket.back() == 'a' ? "b" : "a"),
        "' OR '1'='1",
        std::string(600, 'x'),
    };
    for (const std::string& ticket : forged) {
        SCOPED_TRACE(ticket.substr(0, 40));
        EXPECT_EQ(Fails("GetTitleData", json::object(), ticket, "InvalidSessionTicket")["errorCode"], 1100);
    }
    // An expired session: the stored expiry is in the past.
    server.Context().db->Write([&](storage::Session& s) {
        s.Execute("UPDATE sessions SET expires_at = 0 WHERE ticket_hash = $1", {Sha256Hex(player.ticket)});
    });
    Fails("GetTitleData", json::object(), player.ticket, "InvalidSessionTicket");
}

TEST_P(AuthTest, TicketsAreStoredOnlyAsDigests) {
    Player player = Login("auth-digest");
    std::vector<storage::Row> rows;
    server.Context().db->Read([&](storage::Session& s) {
        rows = s.Query("SELECT ticket_hash, entity_token_hash FROM sessions WHERE player_id = $1", {player.id});
    });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Text(0), Sha256Hex(player.ticket));
    EXPECT_EQ(rows[0].Text(0).find(player.ticket), std::string::npos);
}

TEST_P(AuthTest, ABannedPlayerCannotSignInAndTheirTicketStops) {
    Player player = Login("auth-banned");
    auto admin = Client();
    auto result = admin->Post("/Admin/BanUsers", {{"X-SecretKey", server.Context().adminSecret}},
                              json{{"Bans", {{{"PlayFabId", player.id}, {"Reason", "test"}}}}}.dump(), "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200) << result->body;
    Fails("GetTitleData", json::object(), player.ticket, "InvalidSessionTicket");
    json envelope = Fails("LoginWithCustomID", {{"CustomId", "auth-banned"}, {"CreateAccount", true}}, "", "AccountBanned");
    EXPECT_EQ(envelope["errorCode"], 1002);
    EXPECT_EQ(envelope["code"], 403);
}

TEST_P(AuthTest, AdminApiRefusesAWrongSecretKey) {
    auto admin = Client();
    for (const char* key : {"", "wrong", "' OR 1=1 --"}) {
        auto result = admin->Post("/Admin/SetTitleData", {{"X-SecretKey", key}},
                                  json{{"Key", "X"}, {"Value", "1"}}.dump(), "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 403);
        EXPECT_EQ(json::parse(result->body)["error"], "NotAuthorized");
    }
    Player player = Login("auth-admin");
    EXPECT_FALSE(Ok("GetTitleData", {{"Keys", {"X"}}}, player.ticket)["Data"].contains("X"));
}

RIFFLINE_ENGINES(AuthTest);

}  // namespace
}  // namespace riffline::server::test
