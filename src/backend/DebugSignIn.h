// A stand-in for the real sign-in sequence: signs in with a debug custom id (the account is created on
// first use) and keeps the player's backend id under PLAYFAB_ID, so that every other call works.
//   DebugSignIn::Run(DebugSignIn::DefaultCustomId(), onSignedIn, onError);
#pragma once

#include <string>

#include "backend/BackendAPI.h"

class DebugSignIn {
public:
    // "debug-" + the engine's device identifier: the same player on every run on this device.
    static std::string DefaultCustomId();
    static void Run(const std::string& customId, BackendAPI::LoginCallback onSignedIn,
                    BackendAPI::ErrorCallback onError);
};
