#include "backend/TitleDataHandler.h"

#include <algorithm>
#include <limits>

#include "backend/PendingResults.h"
#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "engine/app/Log.h"
#include "engine/save/SaveStore.h"

namespace {

// Every fixed key of the game, from the enumeration's own names.
bool IsGameKey(std::string_view key) {
    const int last = static_cast<int>(PersistIdentifier::HIDE_UNLOCK_WORLD_HEAVY_METAL_BUNDLE);
    for (int i = 0; i <= last; ++i)
        if (ToKey(static_cast<PersistIdentifier>(i)) == key) return true;
    return false;
}

// True when the key holds a value that is not text (two different defaults tell "absent" from
// "another type" apart without touching the store's internals).
bool HoldsOtherType(const engine::SaveStore& store, const std::string& key) {
    if (!store.HasKey(key)) return false;
    return store.LoadString(key, "\x01") == "\x01" && store.LoadString(key, "\x02") == "\x02";
}

engine::Error Malformed(const std::string& message) {
    return engine::Error{engine::ErrorCode::Unreadable, message};
}

engine::Result<int64_t> ParseConfig(const nlohmann::json& config, bool& maintenance) {
    if (!config.is_object()) {
        return Malformed("CONFIG_GAME is not a JSON object");
    }
    auto m = config.find("maintenance");
    auto v = config.find("version");
    auto b = config.find("buildNumber");
    if (m == config.end() || !m->is_boolean()) {
        return Malformed("CONFIG_GAME has no boolean \"maintenance\"");
    }
    if (v == config.end() || !v->is_string()) {
        return Malformed("CONFIG_GAME has no text \"version\"");
    }
    if (b == config.end() || !b->is_number_integer()) {
        return Malformed("CONFIG_GAME has no integer \"buildNumber\"");
    }
    maintenance = m->get<bool>();
    return b->is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(b->get<uint64_t>(), INT64_MAX))
                                   : b->get<int64_t>();
}

}  // namespace

bool TitleDataHandler::IsProtectedKey(std::string_view key) {
    return key.empty() || key.starts_with("stats_") || key.starts_with("unlock_") || IsGameKey(key) ||
           key == "LOGIN_APPLE_IDENTITY_TOKEN" || key == "LOGIN_APPLE_USER_ID" || key == "rebinds" ||
           key == PendingResults::SAVE_KEY;
}

engine::Result<TitleDataHandler::Gate> TitleDataHandler::Apply(const nlohmann::json& titleData,
                                                               int32_t gameBuildNumber) {
    if (!titleData.is_object()) {
        return Malformed("the title data is not a JSON object");
    }
    auto entry = titleData.find("CONFIG_GAME");
    if (entry == titleData.end() || !entry->is_string()) {
        return Malformed("the title data has no CONFIG_GAME");
    }
    Gate gate;
    const nlohmann::json config = nlohmann::json::parse(entry->get<std::string>(), nullptr, false);
    const auto buildNumber = ParseConfig(config, gate.isMaintenance);
    if (!buildNumber) return buildNumber.error();
    // The reader's 64-bit value is used as the game's 32-bit number; out-of-range values saturate so a
    // huge number still means "newer" rather than wrapping to a negative one.
    gate.buildNumber = static_cast<int32_t>(std::clamp<int64_t>(
        *buildNumber, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));

    engine::SaveStore& store = SaveData::Store();
    for (const auto& [key, value] : titleData.items()) {
        if (!value.is_string()) continue;
        if (IsProtectedKey(key) || HoldsOtherType(store, key)) {
            ++gate.skipped;
            engine::Log::Warning("Title data \"" + key + "\" is not copied: the key belongs to the game");
            continue;
        }
        store.SaveString(key, value.get<std::string>());
        ++gate.copied;
    }
    if (gameBuildNumber < gate.buildNumber) {
        gate.isOldVersion = true;
        engine::Log::Info("This game is out-of-date. Please update.");
    }
    return gate;
}
