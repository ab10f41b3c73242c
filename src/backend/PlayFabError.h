// A failed backend call as the error callback receives it: the protocol's error envelope, or the
// client's own connection error when no readable answer arrived.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

struct PlayFabError {
    // The protocol's numeric code for "no readable answer" (client side).
    static constexpr int CONNECTION_ERROR = 2;
    static constexpr int NOT_AUTHENTICATED = 1074;

    int HttpCode = 0;                                        // the envelope's "code"
    std::string HttpStatus;                                  // "status"
    int Error = 0;                                           // "errorCode", the numeric PlayFab error code
    std::string ErrorName;                                   // "error"
    std::string ErrorMessage;                                // "errorMessage"
    nlohmann::json ErrorDetails = nlohmann::json::object();  // "errorDetails": field → texts
    std::string ApiEndpoint;                                 // "/Client/<Operation>" of the call

    // One text for logs and popups: the endpoint, the message (or the error's name), then each detail.
    std::string GenerateErrorReport() const;

    // {"code":503,"status":"Service Unavailable","error":"Connection error","errorCode":2}: the server
    // could not be reached or its answer could not be read.
    static PlayFabError ConnectionError(std::string apiEndpoint);
    // A call that needs a session, issued before sign-in; nothing is sent.
    static PlayFabError NotSignedIn(std::string apiEndpoint);
    // A call the client refused before sending anything, because what it needs is not on this device.
    static PlayFabError NotAvailableLocally(std::string apiEndpoint, std::string message);
};
