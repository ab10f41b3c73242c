// The result object of a backend call whose answer the game reads as it comes: the envelope's "data".
#pragma once

#include <nlohmann/json.hpp>

struct PlayFabResult {
    nlohmann::json data = nlohmann::json::object();
};
