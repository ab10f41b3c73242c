// What every backend operation puts on the wire: its path, its exact body (fields and their order), the
// protocol's headers, and the session ticket on everything but the sign-ins. A real HTTP server records
// the requests.
#include <gtest/gtest.h>

#include <optional>

#include "BackendTestSupport.h"
#include "backend/BackendAPI.h"
#include "backend/PlayFabClientAPI.h"
#include "core/UnlockTrackRecord.h"
#include "engine/app/MainThreadQueue.h"

namespace {

using backendtest::BackendTest;
using backendtest::PumpUntil;
using testsupport::TestHttpServer;

constexpr const char* TICKET = "ticket-0123456789abcdef";

void Answer(const httplib::Request& req, httplib::Response& res) {
    if (req.path.find("/Client/LoginWith") == 0) {
        TestHttpServer::SuccessEnvelope(res, std::string(R"({"PlayFabId":"CAPTURED1","SessionTicket":")") +
                                                 TICKET + R"(","NewlyCreated":true})");
    } else {
        TestHttpServer::SuccessEnvelope(res);
    }
}

class BackendAPIRequestTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        PointAt(server.url(), "CAPT");
    }
    TestHttpServer server{Answer};
};

using Done = std::function<void()>;
template <class R>
std::function<void(const R&)> Ok(Done d) {
    return [d](const R&) { d(); };
}
BackendAPI::ErrorCallback Err(Done d) {
    return [d](const PlayFabError&) { d(); };
}

TEST_F(BackendAPIRequestTest, EveryOperationSendsItsFixedFields) {
    SaveData::Store().SaveRecord("unlock_t1", UnlockTrackRecord(-1, -1, false));
    const std::string device = engine::Application::deviceUniqueIdentifier();
    const std::string profile =
        R"({"ShowDisplayName":true,"ShowLocations":true,"ShowOrigination":true,"ShowTags":true,"ShowTotalValueToDateInUsd":true})";
    struct Case {
        const char* name;
        std::function<void(Done)> call;
        std::string operation;
        std::string body;
        bool signIn;
    };
    const Case cases[] = {
        {"LoginDebug", [](Done d) { BackendAPI::LoginDebug("dev-1", Ok<LoginResult>(d), Err(d)); },
         "LoginWithCustomID", R"({"CustomId":"dev-1","CreateAccount":true,"TitleId":"CAPT"})", true},
        {"LoginWithMobileDevice",
         [](Done d) { BackendAPI::LoginWithMobileDevice(Ok<LoginResult>(d), Err(d)); },
         "LoginWithAndroidDeviceID",
         R"({"AndroidDeviceId":")" + device + R"(","CreateAccount":true,"TitleId":"CAPT"})", true},
        {"LoginWithFacebook",
         [](Done d) { BackendAPI::LoginWithFacebook("fb-token", Ok<LoginResult>(d), Err(d)); },
         "LoginWithFacebook", R"({"AccessToken":"fb-token","CreateAccount":true,"TitleId":"CAPT"})", true},
        {"LoginWithGoogle",
         [](Done d) { BackendAPI::LoginWithGoogle("auth-code", Ok<LoginResult>(d), Err(d)); },
         "LoginWithGoogleAccount", R"({"ServerAuthCode":"auth-code","CreateAccount":true,"TitleId":"CAPT"})",
         true},
        {"LoginWithApple",
         [](Done d) { BackendAPI::LoginWithApple("apple-jwt", Ok<LoginResult>(d), Err(d)); },
         "LoginWithApple", R"({"IdentityToken":"apple-jwt","CreateAccount":true,"TitleId":"CAPT"})", true},
        {"LoginWithSteam",
         [](Done d) { BackendAPI::LoginWithSteam("steam-ticket", Ok<LoginResult>(d), Err(d)); },
         "LoginWithSteam", R"({"SteamTicket":"steam-ticket","CreateAccount":true,"TitleId":"CAPT"})", true},
        {"LinkFacebook", [](Done d) { BackendAPI::LinkFacebook("fb", Ok<PlayFabResult>(d), Err(d)); },
         "LinkFacebookAccount", R"({"AccessToken":"fb"})", false},
        {"LinkGoogle", [](Done d) { BackendAPI::LinkGoogle("code", Ok<PlayFabResult>(d), Err(d)); },
         "LinkGoogleAccount", R"({"ServerAuthCode":"code"})", false},
        {"LinkApple", [](Done d) { BackendAPI::LinkApple("jwt", Ok<PlayFabResult>(d), Err(d)); }, "LinkApple",
         R"({"IdentityToken":"jwt"})", false},
        {"GetTitleData", [](Done d) { BackendAPI::GetTitleData(Ok<PlayFabResult>(d), Err(d)); },
         "GetTitleData", "{}", false},
        {"GetPlayerProfile", [](Done d) { BackendAPI::GetPlayerProfile(Ok<PlayFabResult>(d), Err(d)); },
         "GetPlayerProfile", R"({"ProfileConstraints":{"ShowDisplayName":true}})", false},
        {"AddOrUpdateContactEmail",
         [](Done d) { BackendAPI::AddOrUpdateContactEmail("a@example.org", Ok<PlayFabResult>(d), Err(d)); },
         "AddOrUpdateContactEmail", R"({"EmailAddress":"a@example.org"})", false},
        {"UpdateUserTitleDisplayName",
         [](Done d) { BackendAPI::UpdateUserTitleDisplayName("Shredder", Ok<PlayFabResult>(d), Err(d)); },
         "UpdateUserTitleDisplayName", R"({"DisplayName":"Shredder"})", false},
        {"SubmitTrackResult",
         [](Done d) {
             BackendAPI::SubmitTrackResult({"t1", 1234, 40, 50, 10, 2, 3}, Ok<ExecuteCloudScriptResult>(d),
                                           Err(d));
         },
         "ExecuteCloudScript",
         R"({"FunctionName":"submitTrackResult","FunctionParameter":{"trackIdentifier":"t1","score":1234,"maxStreak":40,"perfect":50,"good":10,"fair":2,"missed":3},"GeneratePlayStreamEvent":true})",
         false},
        {"GetOtherPlayerStats",
         [](Done d) { BackendAPI::GetOtherPlayerStats("P2", "t1", Ok<ExecuteCloudScriptResult>(d), Err(d)); },
         "ExecuteCloudScript",
         R"({"FunctionName":"getPlayerStats","FunctionParameter":{"playfabId":"P2","statsKey":"stats_t1"},"GeneratePlayStreamEvent":true})",
         false},
        {"PlayerAddTag",
         [](Done d) { BackendAPI::PlayerAddTag("vip", Ok<ExecuteCloudScriptResult>(d), Err(d)); },
         "ExecuteCloudScript",
         R"({"FunctionName":"addTag","FunctionParameter":{"tag":"vip"},"GeneratePlayStreamEvent":false})",
         false},
        {"StartCloudHelloWorld",
         [](Done d) { BackendAPI::StartCloudHelloWorld(Ok<ExecuteCloudScriptResult>(d), Err(d)); },
         "ExecuteCloudScript",
         R"({"FunctionName":"helloWorld","FunctionParameter":{"inputValue":"TEST NAME"},"GeneratePlayStreamEvent":true})",
         false},
        {"GrantExp", [](Done d) { BackendAPI::GrantExp(Ok<ExecuteCloudScriptResult>(d), Err(d)); },
         "ExecuteCloudScript", R"({"FunctionName":"grantExpTest","GeneratePlayStreamEvent":true})", false},
        {"GetUserInventory", [](Done d) { BackendAPI::GetUserInventory(Ok<PlayFabResult>(d), Err(d)); },
         "GetUserInventory", "{}", false},
        {"GetLeaderBoard",
         [](Done d) { BackendAPI::GetLeaderBoard("score_t1", Ok<PlayFabResult>(d), Err(d)); },
         "GetLeaderboard",
         R"({"StatisticName":"score_t1","StartPosition":0,"MaxResultsCount":100,"ProfileConstraints":)" +
             profile + "}",
         false},
        {"GetLeaderBoardAroundPlayer",
         [](Done d) { BackendAPI::GetLeaderBoardAroundPlayer("score_t1", 7, Ok<PlayFabResult>(d), Err(d)); },
         "GetLeaderboardAroundPlayer",
         R"({"StatisticName":"score_t1","MaxResultsCount":7,"ProfileConstraints":)" + profile + "}", false},
        {"GetStoreItems",
         [](Done d) { BackendAPI::GetStoreItems("track_store", Ok<PlayFabResult>(d), Err(d)); },
         "GetStoreItems", R"({"StoreId":"track_store"})", false},
        {"PurchaseTrack (sale price -1 as mirrored)",
         [](Done d) { BackendAPI::PurchaseTrack("t1", Ok<PlayFabResult>(d), Err(d)); }, "PurchaseItem",
         R"({"ItemId":"unlock_t1","VirtualCurrency":"GM","Price":-1,"StoreId":"track_store"})", false},
        {"PurchaseBundle",
         [](Done d) { BackendAPI::PurchaseBundle("unlock_world_djent", 120, Ok<PlayFabResult>(d), Err(d)); },
         "PurchaseItem",
         R"({"ItemId":"unlock_world_djent","VirtualCurrency":"GM","Price":120,"StoreId":"bundle_store"})",
         false},
        {"GetDailyGems", [](Done d) { BackendAPI::GetDailyGems(Ok<PlayFabResult>(d), Err(d)); },
         "PurchaseItem", R"({"ItemId":"daily_gems","VirtualCurrency":"FG","Price":1})", false},
        {"GetNews", [](Done d) { BackendAPI::GetNews(Ok<PlayFabResult>(d), Err(d)); }, "GetTitleNews", "{}",
         false},
        {"GetUserData (all keys)",
         [](Done d) { PlayFabClientAPI::GetUserData({}, std::nullopt, Ok<PlayFabResult>(d), Err(d)); },
         "GetUserData", "{}", false},
        {"GetUserReadOnlyData (a key of another player)",
         [](Done d) { PlayFabClientAPI::GetUserReadOnlyData({"level"}, "P2", Ok<PlayFabResult>(d), Err(d)); },
         "GetUserReadOnlyData", R"({"Keys":["level"],"PlayFabId":"P2"})", false},
        {"ValidateGooglePlayPurchase",
         [](Done d) {
             PlayFabClientAPI::ValidateGooglePlayPurchase("EUR", 99, "{}", "c2ln", Ok<PlayFabResult>(d),
                                                          Err(d));
         },
         "ValidateGooglePlayPurchase",
         R"({"CurrencyCode":"EUR","PurchasePrice":99,"ReceiptJson":"{}","Signature":"c2ln"})", false},
        {"GetContentDownloadUrl",
         [](Done d) {
             PlayFabClientAPI::GetContentDownloadUrl("packs/a.pack", "GET", false, Ok<PlayFabResult>(d),
                                                     Err(d));
         },
         "GetContentDownloadUrl", R"({"Key":"packs/a.pack","HttpMethod":"GET","ThruCDN":false})", false},
    };

    size_t sent = 0;
    for (const Case& c : cases) {
        int calls = 0;
        c.call([&calls] { ++calls; });
        ASSERT_TRUE(PumpUntil([&] { return calls == 1; })) << c.name;
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), ++sent) << c.name;
        const testsupport::RecordedRequest& r = requests.back();
        EXPECT_EQ(r.path, "/Client/" + c.operation) << c.name;
        EXPECT_EQ(r.body, c.body) << c.name;
        EXPECT_EQ(r.Header("Content-Type"), "application/json") << c.name;
        EXPECT_EQ(r.Header("X-PlayFabSDK"), PlayFabSettings::DefaultSdkVersionString()) << c.name;
        if (c.signIn) {
            EXPECT_FALSE(r.HasHeader("X-Authorization")) << c.name;
        } else {
            EXPECT_EQ(r.Header("X-Authorization"), TICKET) << c.name;
        }
    }
}

TEST_F(BackendAPIRequestTest, PurchasingATrackWithoutItsRecordSendsNothingAndReportsThroughTheErrorCallback) {
    backendtest::Outcome<LoginResult> login;
    BackendAPI::LoginDebug("dev-1", login.OnResult(), login.OnError());
    ASSERT_TRUE(login.Wait());
    std::optional<PlayFabError> reported;
    bool succeeded = false;
    EXPECT_NO_THROW(BackendAPI::PurchaseTrack(
        "never_mirrored", [&](const PlayFabResult&) { succeeded = true; },
        [&](const PlayFabError& e) { reported = e; }));
    engine::MainThreadQueue::Drain();
    ASSERT_TRUE(reported.has_value());
    EXPECT_FALSE(succeeded);
    EXPECT_NE(reported->ErrorMessage.find("unlock_never_mirrored"), std::string::npos)
        << reported->ErrorMessage;
    EXPECT_EQ(server.requests().size(), 1u) << "only the sign-in reached the server";
}

}  // namespace
