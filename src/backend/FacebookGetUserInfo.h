// The Facebook social graph query of sign-in and linking: GET "/me?fields=email" with the player's
// access token; the one callback receives the graph's JSON answer (an empty object when there is none),
// on the main thread. The graph's address is a setting (the local identity provider serves "/me").
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

class FacebookGetUserInfo {
public:
    using Callback = std::function<void(const nlohmann::json& graphResult)>;

    static void Run(const std::string& accessToken, Callback callback);
    // "https://graph.facebook.com" unless set.
    static void SetGraphUrl(std::string url);
    static const std::string& GraphUrl();
};
