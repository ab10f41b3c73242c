#include "backend/BackendAPI.h"

#include <nlohmann/json.hpp>

#include "backend/PlayFabClient.h"
#include "core/SaveData.h"
#include "core/UnlockTrackRecord.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/MainThreadQueue.h"

namespace {

using Body = nlohmann::ordered_json;

void Call(const char* operation, const Body& body, BackendAPI::ResultCallback onResult,
          BackendAPI::ErrorCallback onError) {
    PlayFabClient::CallForResult(operation, body, std::move(onResult), std::move(onError));
}

void Cloud(const char* functionName, const Body* parameter, bool playStreamEvent,
           BackendAPI::CloudCallback onResult, BackendAPI::ErrorCallback onError) {
    Body body;
    body["FunctionName"] = functionName;
    if (parameter) body["FunctionParameter"] = *parameter;
    body["GeneratePlayStreamEvent"] = playStreamEvent;
    PlayFabClient::Call(
        "ExecuteCloudScript", body,
        [onResult = std::move(onResult)](const nlohmann::json& data) {
            if (onResult) onResult(ExecuteCloudScriptResult::FromData(data));
        },
        std::move(onError));
}

// The leaderboards' profile view: name, locations, origination, tags and total value.
Body LeaderboardProfileConstraints() {
    Body c;
    c["ShowDisplayName"] = true;
    c["ShowLocations"] = true;
    c["ShowOrigination"] = true;
    c["ShowTags"] = true;
    c["ShowTotalValueToDateInUsd"] = true;
    return c;
}

void Purchase(const std::string& itemId, const char* currency, int price, const char* storeId,
              BackendAPI::ResultCallback onResult, BackendAPI::ErrorCallback onError) {
    Body body;
    body["ItemId"] = itemId;
    body["VirtualCurrency"] = currency;
    body["Price"] = price;
    if (storeId) body["StoreId"] = storeId;
    Call("PurchaseItem", body, std::move(onResult), std::move(onError));
}

}  // namespace

void BackendAPI::LoginDebug(const std::string& loginId, LoginCallback onResult, ErrorCallback onError) {
    PlayFabClient::SignIn("LoginWithCustomID", Body{{"CustomId", loginId}, {"CreateAccount", true}},
                          std::move(onResult), std::move(onError));
}

void BackendAPI::LoginWithMobileDevice(LoginCallback onResult, ErrorCallback onError) {
    PlayFabClient::SignIn(
        "LoginWithAndroidDeviceID",
        Body{{"AndroidDeviceId", engine::Application::deviceUniqueIdentifier()}, {"CreateAccount", true}},
        std::move(onResult), std::move(onError));
}

void BackendAPI::LoginWithFacebook(const std::string& accessToken, LoginCallback onResult,
                                   ErrorCallback onError) {
    PlayFabClient::SignIn("LoginWithFacebook", Body{{"AccessToken", accessToken}, {"CreateAccount", true}},
                          std::move(onResult), std::move(onError));
}

void BackendAPI::LoginWithGoogle(const std::string& serverAuthCode, LoginCallback onResult,
                                 ErrorCallback onError) {
    PlayFabClient::SignIn("LoginWithGoogleAccount",
                          Body{{"ServerAuthCode", serverAuthCode}, {"CreateAccount", true}},
                          std::move(onResult), std::move(onError));
}

void BackendAPI::LoginWithApple(const std::string& identityToken, LoginCallback onResult,
                                ErrorCallback onError) {
    PlayFabClient::SignIn("LoginWithApple", Body{{"IdentityToken", identityToken}, {"CreateAccount", true}},
                          std::move(onResult), std::move(onError));
}

void BackendAPI::LoginWithSteam(const std::string& ticket, LoginCallback onResult, ErrorCallback onError) {
    PlayFabClient::SignIn("LoginWithSteam", Body{{"SteamTicket", ticket}, {"CreateAccount", true}},
                          std::move(onResult), std::move(onError));
}

void BackendAPI::LinkFacebook(const std::string& accessToken, ResultCallback onResult,
                              ErrorCallback onError) {
    Call("LinkFacebookAccount", Body{{"AccessToken", accessToken}}, std::move(onResult), std::move(onError));
}

void BackendAPI::LinkGoogle(const std::string& serverAuthCode, ResultCallback onResult,
                            ErrorCallback onError) {
    Call("LinkGoogleAccount", Body{{"ServerAuthCode", serverAuthCode}}, std::move(onResult),
         std::move(onError));
}

void BackendAPI::LinkApple(const std::string& identityToken, ResultCallback onResult, ErrorCallback onError) {
    Call("LinkApple", Body{{"IdentityToken", identityToken}}, std::move(onResult), std::move(onError));
}

void BackendAPI::GetTitleData(ResultCallback onResult, ErrorCallback onError) {
    Call("GetTitleData", Body::object(), std::move(onResult), std::move(onError));
}

void BackendAPI::GetPlayerProfile(ResultCallback onResult, ErrorCallback onError) {
    Call("GetPlayerProfile", Body{{"ProfileConstraints", Body{{"ShowDisplayName", true}}}},
         std::move(onResult), std::move(onError));
}

void BackendAPI::AddOrUpdateContactEmail(const std::string& email, ResultCallback onResult,
                                         ErrorCallback onError) {
    Call("AddOrUpdateContactEmail", Body{{"EmailAddress", email}}, std::move(onResult), std::move(onError));
}

void BackendAPI::UpdateUserTitleDisplayName(const std::string& validDisplayName, ResultCallback onResult,
                                            ErrorCallback onError) {
    Call("UpdateUserTitleDisplayName", Body{{"DisplayName", validDisplayName}}, std::move(onResult),
         std::move(onError));
}

void BackendAPI::SubmitTrackResult(const SubmitTrackResultData& data, CloudCallback onResult,
                                   ErrorCallback onError) {
    Body parameter;
    parameter["trackIdentifier"] = data.trackIdentifier;
    parameter["score"] = data.score;
    parameter["maxStreak"] = data.maxStreak;
    parameter["perfect"] = data.perfect;
    parameter["good"] = data.good;
    parameter["fair"] = data.fair;
    parameter["missed"] = data.missed;
    Cloud("submitTrackResult", &parameter, true, std::move(onResult), std::move(onError));
}

void BackendAPI::GetOtherPlayerStats(const std::string& playfabId, const std::string& trackIdentifier,
                                     CloudCallback onResult, ErrorCallback onError) {
    const Body parameter{{"playfabId", playfabId}, {"statsKey", "stats_" + trackIdentifier}};
    Cloud("getPlayerStats", &parameter, true, std::move(onResult), std::move(onError));
}

void BackendAPI::PlayerAddTag(const std::string& tagToAdd, CloudCallback onResult, ErrorCallback onError) {
    const Body parameter{{"tag", tagToAdd}};
    Cloud("addTag", &parameter, false, std::move(onResult), std::move(onError));
}

void BackendAPI::StartCloudHelloWorld(CloudCallback onResult, ErrorCallback onError) {
    const Body parameter{{"inputValue", "TEST NAME"}};
    Cloud("helloWorld", &parameter, true, std::move(onResult), std::move(onError));
}

void BackendAPI::GrantExp(CloudCallback onResult, ErrorCallback onError) {
    Cloud("grantExpTest", nullptr, true, std::move(onResult), std::move(onError));
}

void BackendAPI::GetUserInventory(ResultCallback onResult, ErrorCallback onError) {
    Call("GetUserInventory", Body::object(), std::move(onResult), std::move(onError));
}

void BackendAPI::GetLeaderBoard(const std::string& statisticName, ResultCallback onResult,
                                ErrorCallback onError) {
    Body body;
    body["StatisticName"] = statisticName;
    body["StartPosition"] = 0;
    body["MaxResultsCount"] = 100;
    body["ProfileConstraints"] = LeaderboardProfileConstraints();
    Call("GetLeaderboard", body, std::move(onResult), std::move(onError));
}

void BackendAPI::GetLeaderBoardAroundPlayer(const std::string& statisticName, int count,
                                            ResultCallback onResult, ErrorCallback onError) {
    Body body;
    body["StatisticName"] = statisticName;
    body["MaxResultsCount"] = count;
    body["ProfileConstraints"] = LeaderboardProfileConstraints();
    Call("GetLeaderboardAroundPlayer", body, std::move(onResult), std::move(onError));
}

void BackendAPI::GetStoreItems(const std::string& storeId, ResultCallback onResult, ErrorCallback onError) {
    Call("GetStoreItems", Body{{"StoreId", storeId}}, std::move(onResult), std::move(onError));
}

void BackendAPI::PurchaseTrack(const std::string& trackId, ResultCallback onResult, ErrorCallback onError) {
    const std::string itemId = "unlock_" + trackId;
    if (!SaveData::IsOpen() || !SaveData::Store().HasKey(itemId)) {
        // Without its unlock record the price is unknown: nothing is sent, the caller hears why.
        PlayFabError error = PlayFabError::NotAvailableLocally(
            "/Client/PurchaseItem",
            "no saved record under key \"" + itemId + "\": the track's price is not known");
        engine::Log::Error("PurchaseTrack: " + error.ErrorMessage);
        if (onError)
            engine::MainThreadQueue::Post(
                [onError = std::move(onError), error = std::move(error)] { onError(error); });
        return;
    }
    const UnlockTrackRecord record = SaveData::Store().LoadRecord<UnlockTrackRecord>(itemId);
    Purchase(itemId, "GM", record.salePrice, "track_store", std::move(onResult), std::move(onError));
}

void BackendAPI::PurchaseBundle(const std::string& itemId, int salePrice, ResultCallback onResult,
                                ErrorCallback onError) {
    Purchase(itemId, "GM", salePrice, "bundle_store", std::move(onResult), std::move(onError));
}

void BackendAPI::GetDailyGems(ResultCallback onResult, ErrorCallback onError) {
    Purchase("daily_gems", "FG", 1, nullptr, std::move(onResult), std::move(onError));
}

void BackendAPI::GetNews(ResultCallback onResult, ErrorCallback onError) {
    Call("GetTitleNews", Body::object(), std::move(onResult), std::move(onError));
}
