#include "backend/PlayFabClientAPI.h"

#include <nlohmann/json.hpp>

#include "backend/PlayFabClient.h"

namespace {

using Body = nlohmann::ordered_json;

void Call(const char* operation, const Body& body, PlayFabClientAPI::ResultCallback onResult,
          PlayFabClientAPI::ErrorCallback onError) {
    PlayFabClient::CallForResult(operation, body, std::move(onResult), std::move(onError));
}

Body UserDataRequest(const std::vector<std::string>& keys, const std::optional<std::string>& playFabId) {
    Body body = Body::object();
    if (!keys.empty()) body["Keys"] = keys;
    if (playFabId) body["PlayFabId"] = *playFabId;
    return body;
}

}  // namespace

void PlayFabClientAPI::GetUserData(const std::vector<std::string>& keys,
                                   const std::optional<std::string>& playFabId, ResultCallback onResult,
                                   ErrorCallback onError) {
    Call("GetUserData", UserDataRequest(keys, playFabId), std::move(onResult), std::move(onError));
}

void PlayFabClientAPI::GetUserReadOnlyData(const std::vector<std::string>& keys,
                                           const std::optional<std::string>& playFabId,
                                           ResultCallback onResult, ErrorCallback onError) {
    Call("GetUserReadOnlyData", UserDataRequest(keys, playFabId), std::move(onResult), std::move(onError));
}

void PlayFabClientAPI::UpdateUserTitleDisplayName(const std::string& displayName, ResultCallback onResult,
                                                  ErrorCallback onError) {
    Call("UpdateUserTitleDisplayName", Body{{"DisplayName", displayName}}, std::move(onResult),
         std::move(onError));
}

void PlayFabClientAPI::GetStoreItems(const std::string& storeId, ResultCallback onResult,
                                     ErrorCallback onError) {
    Call("GetStoreItems", Body{{"StoreId", storeId}}, std::move(onResult), std::move(onError));
}

void PlayFabClientAPI::ValidateGooglePlayPurchase(const std::string& currencyCode, int purchasePrice,
                                                  const std::string& receiptJson,
                                                  const std::string& signature, ResultCallback onResult,
                                                  ErrorCallback onError) {
    Call("ValidateGooglePlayPurchase",
         Body{{"CurrencyCode", currencyCode},
              {"PurchasePrice", purchasePrice},
              {"ReceiptJson", receiptJson},
              {"Signature", signature}},
         std::move(onResult), std::move(onError));
}

void PlayFabClientAPI::GetContentDownloadUrl(const std::string& key,
                                             const std::optional<std::string>& httpMethod,
                                             std::optional<bool> thruCdn, ResultCallback onResult,
                                             ErrorCallback onError) {
    Body body;
    body["Key"] = key;
    if (httpMethod) body["HttpMethod"] = *httpMethod;
    if (thruCdn) body["ThruCDN"] = *thruCdn;
    Call("GetContentDownloadUrl", body, std::move(onResult), std::move(onError));
}
