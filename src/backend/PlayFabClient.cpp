#include "backend/PlayFabClient.h"

#include <memory>
#include <optional>

#include "engine/app/Log.h"
#include "engine/app/MainThreadQueue.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Json.h"

namespace {

struct ClientState {
    PlayFabSettings settings;
    std::unique_ptr<engine::HttpClient> http;
    std::string sessionTicket;
    std::string playFabId;
};

ClientState& State() {
    static ClientState state;
    return state;
}

std::string Endpoint(std::string_view operation) {
    return "/Client/" + std::string(operation);
}

// The envelope's "data", or the error to report. Every way an answer can be unreadable ends in the
// connection error, with a log line saying what was wrong (never the body: it may hold a ticket).
struct Unwrapped {
    std::optional<nlohmann::json> data;
    PlayFabError error;
};

Unwrapped Unwrap(const engine::HttpResponse& response, const std::string& endpoint) {
    using engine::Json;
    Unwrapped out;
    out.error = PlayFabError::ConnectionError(endpoint);
    if (!response.answered()) {
        engine::Log::Warning("Backend: " + endpoint + " got no answer (" + response.errorText + ")");
        return out;
    }
    std::optional<nlohmann::json> doc = Json::ParseObject(response.body);
    std::optional<int64_t> code = doc ? Json::GetInt64(*doc, "code") : std::nullopt;
    if (!code) {
        engine::Log::Warning("Backend: " + endpoint + " answered HTTP " + std::to_string(response.status) +
                             " with a body that is not the protocol's envelope");
        return out;
    }
    if (*code == 200) {
        const nlohmann::json* data = Json::Find(*doc, "data");
        if (!data || !data->is_object()) {
            engine::Log::Warning("Backend: " + endpoint + " answered success without a data object");
            return out;
        }
        out.data = *data;
        return out;
    }
    std::optional<int64_t> errorCode = Json::GetInt64(*doc, "errorCode");
    if (!errorCode || *code < 100 || *code > 599) {
        engine::Log::Warning("Backend: " + endpoint + " answered a failure without an error code");
        return out;
    }
    PlayFabError& e = out.error;
    e.HttpCode = static_cast<int>(*code);
    e.HttpStatus = Json::GetString(*doc, "status").value_or("");
    e.Error = static_cast<int>(*errorCode);
    e.ErrorName = Json::GetString(*doc, "error").value_or("");
    e.ErrorMessage = Json::GetString(*doc, "errorMessage").value_or("");
    const nlohmann::json* details = Json::Find(*doc, "errorDetails");
    e.ErrorDetails = details && details->is_object() ? *details : nlohmann::json::object();
    return out;
}

void FailLater(PlayFabClient::ErrorCallback onError, PlayFabError error) {
    if (!onError) return;
    engine::MainThreadQueue::Post(
        [onError = std::move(onError), error = std::move(error)] { onError(error); });
}

void Send(std::string_view operation, const nlohmann::ordered_json& body, bool withTicket,
          std::function<void(const engine::HttpResponse&)> done) {
    ClientState& s = State();
    engine::HttpHeaders headers{{"X-PlayFabSDK", s.settings.sdkVersionString}};
    if (withTicket) headers.emplace_back("X-Authorization", s.sessionTicket);
    s.http->Post(Endpoint(operation), std::move(headers), engine::Json::Dump(body), "application/json",
                 std::move(done));
}

}  // namespace

void PlayFabClient::Configure(const PlayFabSettings& settings) {
    Shutdown();
    ClientState& s = State();
    s.settings = settings;
    s.http = std::make_unique<engine::HttpClient>(settings.endpoint, settings.http);
    if (!s.http->valid()) {
        engine::Log::Error("Backend: \"" + settings.endpoint + "\" is not an http:// or https:// address");
    } else if (!s.http->url()->secure() && !s.http->url()->IsLoopback()) {
        engine::Log::Warning("Backend: " + settings.endpoint +
                             " is plain HTTP; session tickets cross the network unencrypted");
    }
}

void PlayFabClient::Shutdown() {
    ClientState& s = State();
    if (s.http) s.http->Shutdown();
    s.http.reset();
    ForgetSession();
}

void PlayFabClient::CloseIdleConnections() {
    if (State().http) State().http->CloseIdleConnections();
}

bool PlayFabClient::IsConfigured() {
    return State().http != nullptr;
}

const PlayFabSettings& PlayFabClient::Settings() {
    return State().settings;
}

bool PlayFabClient::IsSignedIn() {
    return !State().sessionTicket.empty();
}

const std::string& PlayFabClient::PlayFabId() {
    return State().playFabId;
}

void PlayFabClient::ForgetSession() {
    ClientState& s = State();
    s.sessionTicket.clear();
    s.playFabId.clear();
}

void PlayFabClient::Call(std::string_view operation, const nlohmann::ordered_json& body, DataCallback onData,
                         ErrorCallback onError) {
    ClientState& s = State();
    std::string endpoint = Endpoint(operation);
    if (!s.http) {
        engine::Log::Warning("Backend: " + endpoint + " called before the backend was configured");
        FailLater(std::move(onError), PlayFabError::ConnectionError(endpoint));
        return;
    }
    if (s.sessionTicket.empty()) {
        FailLater(std::move(onError), PlayFabError::NotSignedIn(endpoint));
        return;
    }
    Send(operation, body, true,
         [endpoint, onData = std::move(onData),
          onError = std::move(onError)](const engine::HttpResponse& response) {
             Unwrapped answer = Unwrap(response, endpoint);
             if (answer.data) {
                 if (onData) onData(*answer.data);
             } else if (onError) {
                 onError(answer.error);
             }
         });
}

void PlayFabClient::SignIn(std::string_view operation, nlohmann::ordered_json body, LoginCallback onResult,
                           ErrorCallback onError) {
    ClientState& s = State();
    std::string endpoint = Endpoint(operation);
    if (!s.http) {
        engine::Log::Warning("Backend: " + endpoint + " called before the backend was configured");
        FailLater(std::move(onError), PlayFabError::ConnectionError(endpoint));
        return;
    }
    if (!s.settings.titleId.empty()) body["TitleId"] = s.settings.titleId;
    Send(operation, body, false,
         [endpoint, onResult = std::move(onResult),
          onError = std::move(onError)](const engine::HttpResponse& response) {
             Unwrapped answer = Unwrap(response, endpoint);
             std::optional<LoginResult> result;
             if (answer.data) {
                 ClientState& state = State();
                 result = LoginResult::FromData(*answer.data);
                 if (!result) {
                     engine::Log::Warning("Backend: " + endpoint +
                                          " answered without a player id and session ticket");
                 } else {
                     state.sessionTicket =
                         engine::Json::GetString(*answer.data, "SessionTicket").value_or("");
                     state.playFabId = result->PlayFabId;
                 }
             }
             if (result) {
                 if (onResult) onResult(*result);
             } else if (onError) {
                 onError(answer.error);
             }
         });
}

void PlayFabClient::CallForResult(std::string_view operation, const nlohmann::ordered_json& body,
                                  std::function<void(const PlayFabResult&)> onResult, ErrorCallback onError) {
    Call(
        operation, body,
        [onResult = std::move(onResult)](const nlohmann::json& data) {
            if (onResult) onResult(PlayFabResult{data});
        },
        std::move(onError));
}
