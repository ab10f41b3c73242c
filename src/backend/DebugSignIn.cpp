#include "backend/DebugSignIn.h"

#include "backend/PendingResults.h"
#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"

std::string DebugSignIn::DefaultCustomId() {
    return "debug-" + engine::Application::deviceUniqueIdentifier();
}

void DebugSignIn::Run(const std::string& customId, BackendAPI::LoginCallback onSignedIn,
                      BackendAPI::ErrorCallback onError) {
    BackendAPI::LoginDebug(
        customId,
        [onSignedIn = std::move(onSignedIn)](const LoginResult& result) {
            engine::Log::Info("Signed in with the debug id as " + result.PlayFabId);
            if (SaveData::IsOpen())
                SaveData::Store().SaveString(ToKey(PersistIdentifier::PLAYFAB_ID), result.PlayFabId);
            // Results of plays the backend never answered go now that it is reachable again.
            PendingResults::SubmitAll();
            if (onSignedIn) onSignedIn(result);
        },
        [onError = std::move(onError)](const PlayFabError& error) {
            engine::Log::Error("PlayFab Error: Login (" + std::to_string(error.Error) + ") " +
                               error.GenerateErrorReport());
            if (onError) onError(error);
        });
}
