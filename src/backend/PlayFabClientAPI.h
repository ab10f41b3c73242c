// The backend calls that other parts of the game issue directly rather than through BackendAPI (same
// conventions: the request as given, both callbacks on the main thread, a session needed).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backend/BackendAPI.h"

class PlayFabClientAPI {
public:
    using ResultCallback = BackendAPI::ResultCallback;
    using ErrorCallback = BackendAPI::ErrorCallback;

    // No keys: all of the player's user data. Another player's id: only that player's public keys.
    static void GetUserData(const std::vector<std::string>& keys, const std::optional<std::string>& playFabId,
                            ResultCallback onResult, ErrorCallback onError);
    static void GetUserReadOnlyData(const std::vector<std::string>& keys,
                                    const std::optional<std::string>& playFabId, ResultCallback onResult,
                                    ErrorCallback onError);
    static void UpdateUserTitleDisplayName(const std::string& displayName, ResultCallback onResult,
                                           ErrorCallback onError);
    static void GetStoreItems(const std::string& storeId, ResultCallback onResult, ErrorCallback onError);
    // `purchasePrice` in hundredths of `currencyCode` (what the player paid, as the store reported it).
    static void ValidateGooglePlayPurchase(const std::string& currencyCode, int purchasePrice,
                                           const std::string& receiptJson, const std::string& signature,
                                           ResultCallback onResult, ErrorCallback onError);
    // `httpMethod` "GET" or "HEAD"; `thruCdn` unset: the service's default (through the CDN).
    static void GetContentDownloadUrl(const std::string& key, const std::optional<std::string>& httpMethod,
                                      std::optional<bool> thruCdn, ResultCallback onResult,
                                      ErrorCallback onError);
};
