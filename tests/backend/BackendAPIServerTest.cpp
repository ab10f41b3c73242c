// The backend operations against the real title service, started in process with the demo title: each
// call the service supports round-trips, and its answer shows that the request said what it should.
#include <gtest/gtest.h>

#include "BackendTestSupport.h"
#include "backend/BackendAPI.h"
#include "backend/PlayFabClientAPI.h"

namespace {

using backendtest::EmbeddedBackendTest;
using backendtest::Outcome;

constexpr const char* TRACK = "through_the_mist";

class BackendAPIServerTest : public EmbeddedBackendTest {
protected:
    LoginResult SignIn(const std::string& id) {
        Outcome<LoginResult> login;
        BackendAPI::LoginDebug(id, login.OnResult(), login.OnError());
        EXPECT_TRUE(login.Wait());
        EXPECT_TRUE(login.result) << (login.error ? login.error->GenerateErrorReport() : "");
        return login.result.value_or(LoginResult{});
    }
    template <class R, class Call>
    R Ok(Call call) {
        Outcome<R> outcome;
        call(outcome.OnResult(), outcome.OnError());
        EXPECT_TRUE(outcome.Wait());
        EXPECT_TRUE(outcome.OnMainThread());
        EXPECT_TRUE(outcome.result) << (outcome.error ? outcome.error->GenerateErrorReport() : "");
        return outcome.result.value_or(R{});
    }
    static bool Lists(const nlohmann::json& leaderboard, const std::string& playerId, int value) {
        for (const auto& entry : leaderboard) {
            if (entry.value("PlayFabId", "") == playerId && entry.value("StatValue", -1) == value)
                return true;
        }
        return false;
    }
};

TEST_F(BackendAPIServerTest, SignInCreatesTheAccountOnceAndMobileDeviceIsAnotherPlayer) {
    const LoginResult first = SignIn("round-trip");
    EXPECT_TRUE(first.NewlyCreated);
    EXPECT_FALSE(first.PlayFabId.empty());
    EXPECT_FALSE(first.LastLoginTime);
    const LoginResult again = SignIn("round-trip");
    EXPECT_FALSE(again.NewlyCreated);
    EXPECT_EQ(again.PlayFabId, first.PlayFabId);
    EXPECT_TRUE(again.LastLoginTime);

    const LoginResult device =
        Ok<LoginResult>([](auto r, auto e) { BackendAPI::LoginWithMobileDevice(r, e); });
    EXPECT_TRUE(device.NewlyCreated);
    EXPECT_NE(device.PlayFabId, first.PlayFabId);
    EXPECT_EQ(PlayFabClient::PlayFabId(), device.PlayFabId);
}

TEST_F(BackendAPIServerTest, ProfileNameTitleDataAndNews) {
    const LoginResult player = SignIn("profile");
    const PlayFabResult title = Ok<PlayFabResult>([](auto r, auto e) { BackendAPI::GetTitleData(r, e); });
    EXPECT_TRUE(title.data["Data"].contains("CONFIG_GAME"));
    EXPECT_TRUE(title.data["Data"].contains(std::string("track_") + TRACK));

    const PlayFabResult named =
        Ok<PlayFabResult>([](auto r, auto e) { BackendAPI::UpdateUserTitleDisplayName("Shredder", r, e); });
    EXPECT_EQ(named.data.value("DisplayName", ""), "Shredder");
    Ok<PlayFabResult>(
        [](auto r, auto e) { BackendAPI::AddOrUpdateContactEmail("player@example.org", r, e); });

    const PlayFabResult profile =
        Ok<PlayFabResult>([](auto r, auto e) { BackendAPI::GetPlayerProfile(r, e); });
    EXPECT_EQ(profile.data["PlayerProfile"].value("PlayerId", ""), player.PlayFabId);
    EXPECT_EQ(profile.data["PlayerProfile"].value("DisplayName", ""), "Shredder");

    const PlayFabResult news = Ok<PlayFabResult>([](auto r, auto e) { BackendAPI::GetNews(r, e); });
    ASSERT_TRUE(news.data["News"].is_array());
    EXPECT_FALSE(news.data["News"].empty());
}

TEST_F(BackendAPIServerTest, CloudFunctionsLeaderboardsAndPlayerData) {
    const LoginResult player = SignIn("cloud");
    const SubmitTrackResultData play{TRACK, 1000, 40, 40, 10, 2, 3};  // fits the demo track's 63 notes
    const ExecuteCloudScriptResult submitted =
        Ok<ExecuteCloudScriptResult>([&](auto r, auto e) { BackendAPI::SubmitTrackResult(play, r, e); });
    EXPECT_FALSE(submitted.Error);
    EXPECT_EQ(submitted.FunctionResult.value("isNewHighestScore", false), true);
    EXPECT_EQ(submitted.FunctionResult.value("trackIdentifier", ""), TRACK);
    EXPECT_EQ(submitted.FunctionResult.value("score", 0), 1000);

    const ExecuteCloudScriptResult stats = Ok<ExecuteCloudScriptResult>(
        [&](auto r, auto e) { BackendAPI::GetOtherPlayerStats(player.PlayFabId, TRACK, r, e); });
    EXPECT_EQ(stats.FunctionResult.value("score", 0), 1000);
    EXPECT_EQ(stats.FunctionResult.value("maxStreak", 0), 40);

    const std::string statistic = std::string("score_") + TRACK;
    const PlayFabResult top =
        Ok<PlayFabResult>([&](auto r, auto e) { BackendAPI::GetLeaderBoard(statistic, r, e); });
    EXPECT_TRUE(Lists(top.data["Leaderboard"], player.PlayFabId, 1000)) << top.data.dump();
    const PlayFabResult around = Ok<PlayFabResult>(
        [&](auto r, auto e) { BackendAPI::GetLeaderBoardAroundPlayer(statistic, 5, r, e); });
    EXPECT_TRUE(Lists(around.data["Leaderboard"], player.PlayFabId, 1000)) << around.data.dump();

    const ExecuteCloudScriptResult hello =
        Ok<ExecuteCloudScriptResult>([](auto r, auto e) { BackendAPI::StartCloudHelloWorld(r, e); });
    EXPECT_NE(hello.FunctionResult.value("messageValue", "").find("TEST NAME"), std::string::npos);
    const ExecuteCloudScriptResult tagged =
        Ok<ExecuteCloudScriptResult>([](auto r, auto e) { BackendAPI::PlayerAddTag("tester", r, e); });
    EXPECT_EQ(tagged.FunctionResult.value("tag", ""), "tester");
    const ExecuteCloudScriptResult exp =
        Ok<ExecuteCloudScriptResult>([](auto r, auto e) { BackendAPI::GrantExp(r, e); });
    EXPECT_TRUE(exp.FunctionResult.is_object());

    const PlayFabResult userData =
        Ok<PlayFabResult>([](auto r, auto e) { PlayFabClientAPI::GetUserData({}, std::nullopt, r, e); });
    EXPECT_TRUE(userData.data["Data"].contains(std::string("stats_") + TRACK));
    const PlayFabResult readOnly = Ok<PlayFabResult>(
        [](auto r, auto e) { PlayFabClientAPI::GetUserReadOnlyData({}, std::nullopt, r, e); });
    EXPECT_TRUE(readOnly.data["Data"].contains("level"));
}

TEST_F(BackendAPIServerTest, TheServiceStoppedIsTheConnectionErrorWithoutHanging) {
    SignIn("stopped");
    const auto gone = backendtest::StopHoldingThePort(backend);
    Outcome<PlayFabResult> call;
    BackendAPI::GetTitleData(call.OnResult(), call.OnError());
    ASSERT_TRUE(call.Wait());
    ASSERT_TRUE(call.error);
    EXPECT_EQ(call.error->HttpCode, 503);
    EXPECT_EQ(call.error->ErrorName, "Connection error");
    EXPECT_EQ(call.error->Error, 2);
    EXPECT_TRUE(call.OnMainThread());
}

}  // namespace
