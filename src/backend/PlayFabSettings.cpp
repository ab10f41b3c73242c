#include "backend/PlayFabSettings.h"

#ifndef RIFFLINE_VERSION
#define RIFFLINE_VERSION "0.0.0"
#endif

std::string PlayFabSettings::HostedEndpoint(const std::string& titleId) {
    return "https://" + titleId + ".playfabapi.com";
}

std::string PlayFabSettings::DefaultSdkVersionString() {
    return std::string("RifflineSDK-") + RIFFLINE_VERSION;
}
