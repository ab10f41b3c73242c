// Every backend call the game makes, as static operations: each builds its request with the fields the
// game fixes and passes the two callbacks through unchanged (both run on the main thread). It keeps no
// state and handles no error: callers decide what answers mean. Every operation but the sign-ins needs
// a signed-in player (PlayFabClient keeps the session); called before, it fails with NotAuthenticated.
//   BackendAPI::GetTitleData([](const PlayFabResult& r) { … r.data["Data"] … },
//                            [](const PlayFabError& e) { Log::Error(e.GenerateErrorReport()); });
#pragma once

#include <functional>
#include <string>

#include "backend/ExecuteCloudScriptResult.h"
#include "backend/LoginResult.h"
#include "backend/PlayFabError.h"
#include "backend/PlayFabResult.h"
#include "backend/SubmitTrackResultData.h"

class BackendAPI {
public:
    using ErrorCallback = std::function<void(const PlayFabError&)>;
    using LoginCallback = std::function<void(const LoginResult&)>;
    using CloudCallback = std::function<void(const ExecuteCloudScriptResult&)>;
    using ResultCallback = std::function<void(const PlayFabResult&)>;

    // Sign-in; every one asks the service to create the account on first use.
    static void LoginDebug(const std::string& loginId, LoginCallback onResult, ErrorCallback onError);
    // The engine's device identifier as the Android device id.
    static void LoginWithMobileDevice(LoginCallback onResult, ErrorCallback onError);
    static void LoginWithFacebook(const std::string& accessToken, LoginCallback onResult,
                                  ErrorCallback onError);
    static void LoginWithGoogle(const std::string& serverAuthCode, LoginCallback onResult,
                                ErrorCallback onError);
    static void LoginWithApple(const std::string& identityToken, LoginCallback onResult,
                               ErrorCallback onError);
    static void LoginWithSteam(const std::string& ticket, LoginCallback onResult, ErrorCallback onError);

    // Account linking.
    static void LinkFacebook(const std::string& accessToken, ResultCallback onResult, ErrorCallback onError);
    static void LinkGoogle(const std::string& serverAuthCode, ResultCallback onResult, ErrorCallback onError);
    static void LinkApple(const std::string& identityToken, ResultCallback onResult, ErrorCallback onError);

    // All title data.
    static void GetTitleData(ResultCallback onResult, ErrorCallback onError);
    // The signed-in player's profile with its display name.
    static void GetPlayerProfile(ResultCallback onResult, ErrorCallback onError);
    static void AddOrUpdateContactEmail(const std::string& email, ResultCallback onResult,
                                        ErrorCallback onError);
    static void UpdateUserTitleDisplayName(const std::string& validDisplayName, ResultCallback onResult,
                                           ErrorCallback onError);

    // Cloud functions.
    static void SubmitTrackResult(const SubmitTrackResultData& data, CloudCallback onResult,
                                  ErrorCallback onError);
    // The Stats that another player keeps under "stats_" + trackIdentifier.
    static void GetOtherPlayerStats(const std::string& playfabId, const std::string& trackIdentifier,
                                    CloudCallback onResult, ErrorCallback onError);
    // The one cloud call sent without a PlayStream event.
    static void PlayerAddTag(const std::string& tagToAdd, CloudCallback onResult, ErrorCallback onError);
    static void StartCloudHelloWorld(CloudCallback onResult, ErrorCallback onError);
    static void GrantExp(CloudCallback onResult, ErrorCallback onError);

    static void GetUserInventory(ResultCallback onResult, ErrorCallback onError);
    // The first 100 entries from position 0.
    static void GetLeaderBoard(const std::string& statisticName, ResultCallback onResult,
                               ErrorCallback onError);
    // `count` entries around the signed-in player.
    static void GetLeaderBoardAroundPlayer(const std::string& statisticName, int count,
                                           ResultCallback onResult, ErrorCallback onError);
    static void GetStoreItems(const std::string& storeId, ResultCallback onResult, ErrorCallback onError);
    // Buys "unlock_" + trackId in the track store for the sale price of the saved record "unlock_" +
    // trackId, read now. Throws engine::SaveKeyMissing, before anything is sent, when there is no record.
    static void PurchaseTrack(const std::string& trackId, ResultCallback onResult, ErrorCallback onError);
    static void PurchaseBundle(const std::string& itemId, int salePrice, ResultCallback onResult,
                               ErrorCallback onError);
    // One free-gem ticket for the daily gems, at the catalog's price (no store).
    static void GetDailyGems(ResultCallback onResult, ErrorCallback onError);
    static void GetNews(ResultCallback onResult, ErrorCallback onError);
};
