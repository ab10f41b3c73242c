// The title-data answer of sign-in: checks "CONFIG_GAME" (maintenance, version, lowest build number),
// then keeps every entry as text in the save store so the per-track entries ("track_" + id) are there
// offline. A malformed configuration is refused before anything is copied. An entry never replaces a
// value of another type, a kept result or unlock record ("stats_", "unlock_"), or one of the game's own
// keys: the service's data cannot rewrite what the device decided.
//   auto gate = TitleDataHandler::Apply(result.data["Data"], shell->gameBuildNumber);
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/runtime/Result.h"

class TitleDataHandler {
public:
    struct Gate {
        bool isMaintenance = false;
        bool isOldVersion = false;  // this build is strictly older than "buildNumber"
        int32_t buildNumber = 0;
        int copied = 0;   // entries kept in the save store
        int skipped = 0;  // entries left out because their key is protected
    };

    // An Unreadable error (and nothing copied) when "CONFIG_GAME" is missing or malformed.
    static engine::Result<Gate> Apply(const nlohmann::json& titleData, int32_t gameBuildNumber);
    // True when title data may not write `key`.
    static bool IsProtectedKey(std::string_view key);
};
