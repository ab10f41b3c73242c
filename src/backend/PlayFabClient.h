// The game's client of the PlayFab Client REST protocol: one per process, configured at start with
// PlayFabSettings. It posts "/Client/<Operation>" with the JSON body, the X-PlayFabSDK header and, after
// sign-in, the session ticket as X-Authorization; it unwraps the answer's envelope and calls exactly one
// of the two callbacks, on the main thread. No readable answer (server unreachable, broken connection,
// a body that is not the protocol's envelope) reaches the error callback as the connection error
// (code 503, errorCode 2). The session ticket stays in memory and is never logged.
//   PlayFabClient::Configure(settings);
//   PlayFabClient::Call("GetTitleData", nlohmann::ordered_json::object(), onData, onError);
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "backend/LoginResult.h"
#include "backend/PlayFabError.h"
#include "backend/PlayFabResult.h"
#include "backend/PlayFabSettings.h"

class PlayFabClient {
public:
    using DataCallback = std::function<void(const nlohmann::json& data)>;
    using LoginCallback = std::function<void(const LoginResult&)>;
    using ErrorCallback = std::function<void(const PlayFabError&)>;

    // Replaces any earlier configuration: its calls in flight are cancelled (their callbacks never run)
    // and its session is forgotten. Main thread.
    static void Configure(const PlayFabSettings& settings);
    // Cancels every call in flight without waiting for the server and forgets the session.
    static void Shutdown();
    static bool IsConfigured();
    // Closes idle keep-alive connections (before a server the client talks to is stopped).
    static void CloseIdleConnections();
    static const PlayFabSettings& Settings();

    static bool IsSignedIn();
    // The signed-in player's backend id, or empty.
    static const std::string& PlayFabId();
    // Forgets the session ticket (logout); later calls fail as before sign-in.
    static void ForgetSession();

    // A call that needs a session: without one, the error callback receives NotAuthenticated (1074)
    // on a later frame and nothing is sent. `onData` receives the envelope's "data".
    static void Call(std::string_view operation, const nlohmann::ordered_json& body, DataCallback onData,
                     ErrorCallback onError);
    // As Call, with the "data" handed over as a PlayFabResult.
    static void CallForResult(std::string_view operation, const nlohmann::ordered_json& body,
                              std::function<void(const PlayFabResult&)> onResult, ErrorCallback onError);
    // A sign-in: sent without a ticket; on success keeps the answer's session ticket for later calls.
    // The body gets the configured TitleId, which a hosted title requires for sign-in.
    static void SignIn(std::string_view operation, nlohmann::ordered_json body, LoginCallback onResult,
                       ErrorCallback onError);
};
