// Where the backend client sends its calls and how: the title, the endpoint (a hosted title's
// "https://{titleId}.playfabapi.com" or a title service's address), the name the client reports, and
// the transport's limits. BackendConfig fills it from the command line or a config file.
#pragma once

#include <string>

#include "engine/net/HttpClient.h"

struct PlayFabSettings {
    std::string titleId;
    std::string endpoint;  // base address; "/Client/<Operation>" is appended
    std::string sdkVersionString = DefaultSdkVersionString();  // sent as X-PlayFabSDK
    engine::HttpClient::Options http;

    // The address of a title hosted by PlayFab.
    static std::string HostedEndpoint(const std::string& titleId);
    static std::string DefaultSdkVersionString();
};
