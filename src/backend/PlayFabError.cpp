#include "backend/PlayFabError.h"

std::string PlayFabError::GenerateErrorReport() const {
    std::string report = ApiEndpoint + ": " + (ErrorMessage.empty() ? ErrorName : ErrorMessage);
    if (ErrorDetails.is_object()) {
        for (const auto& [field, texts] : ErrorDetails.items()) {
            report += "\n" + field + ":";
            if (texts.is_array()) {
                for (const auto& text : texts) {
                    if (text.is_string()) report += " " + text.get<std::string>();
                }
            }
        }
    }
    return report;
}

PlayFabError PlayFabError::ConnectionError(std::string apiEndpoint) {
    PlayFabError e;
    e.HttpCode = 503;
    e.HttpStatus = "Service Unavailable";
    e.ErrorName = "Connection error";
    e.Error = CONNECTION_ERROR;
    e.ApiEndpoint = std::move(apiEndpoint);
    return e;
}

PlayFabError PlayFabError::NotAvailableLocally(std::string apiEndpoint, std::string message) {
    PlayFabError e;
    e.HttpCode = 400;
    e.HttpStatus = "Bad Request";
    e.ErrorName = "ItemNotFound";
    e.ErrorMessage = std::move(message);
    e.ApiEndpoint = std::move(apiEndpoint);
    return e;
}

PlayFabError PlayFabError::NotSignedIn(std::string apiEndpoint) {
    PlayFabError e;
    e.HttpCode = 401;
    e.HttpStatus = "Unauthorized";
    e.ErrorName = "NotAuthenticated";
    e.Error = NOT_AUTHENTICATED;
    e.ErrorMessage = "Must be signed in to call this method";
    e.ApiEndpoint = std::move(apiEndpoint);
    return e;
}
