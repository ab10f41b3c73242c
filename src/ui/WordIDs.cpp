#include "ui/WordIDs.h"

#include <unordered_map>

namespace {

constexpr std::array<std::string_view, WORD_IDS_COUNT> NAMES = {
    "BUNDLE_UNLOCK_WORLD_MELODEATH_DESC",
    "DOWNLOAD_SIZE",
    "DOWNLOAD",
    "PLAY",
    "SHOP",
    "ALERT",
    "CLOSE",
    "LOADING",
    "SONGINFO",
    "UNLOCK",
    "YES",
    "NO",
    "SETTING_MASTER_VOLUME",
    "SETTING_MUSIC_VOLUME",
    "SEEK_NEW_MUSIC",
    "LINK_FACEBOOK",
    "SETTINGS",
    "LOGOUT",
    "WORLD",
    "PAUSE",
    "RESUME",
    "QUIT",
    "LEADERBOARD",
    "TOOLTIP_SEEK_NEW_MUSIC",
    "RENAME",
    "CONFIRM",
    "SETTING_FRAME_RATE",
    "TOOLTIP_RENAME",
    "RENAME_PLACEHOLDER",
    "GAME_VICTORY",
    "TOOLTIP_NO_INTERNET",
    "TOOLTIP_LOGIN_AUTO",
    "LOGGING_IN",
    "SETTING_SFX_VOLUME",
    "NEWS",
    "TOOLTIP_LOADING_HINT1",
    "TOOLTIP_LOADING_HINT2",
    "TOOLTIP_RENAME_INVALID_NAME",
    "TOOLTIP_RENAME_INVALID_WORDS",
    "TOOLTIP_RENAME_NOT_AVAILABLE",
    "TOOLTIP_ERROR_ACCOUNT_ALREADY_LINKED",
    "GAME_NEW_RECORD",
    "SETTING_NOTE_SPEED",
    "LINK_APPLE",
    "LINK_GOOGLE",
    "TOOLTIP_MAINTENANCE",
    "TOOLTIP_OLD_VERSION",
    "TOOLTIP_DOWNLOADING_NEW_CONTENT",
    "TOOLTIP_DOWNLOAD_COMPLETED",
    "TOOLTIP_LOADING_HINT3",
    "TOOLTIP_GEM_REWARDED",
    "ERROR",
    "BUTTON_COME_BACK_TOMORROW",
    "TOOLTIP_COME_BACK_TOMORROW",
    "TOOLTIP_GEM_ERROR",
    "TOOLTIP_ERROR_LINKED_ACCOUNT_ALREADY_CLAIMED",
    "TOOLTIP_ERROR_CANNOT_LINK_ACCOUNT",
    "TOOLTIP_ACCOUNT_LINKED",
    "SUCCESS",
    "TOOLTIP_ERROR_INVALID_APPLE_ID",
    "PLAYER_ID",
    "TOOLTIP_NO_ITEMS",
    "TOOLTIP_SERVICE_APPLE_FAILED",
    "TOOLTIP_SERVICE_GOOGLE_FAILED",
    "TOOLTIP_SERVICE_FACEBOOK_FAILED",
    "TOOLTIP_LOGIN_FAILED",
    "TOOLTIP_NOT_ENOUGH_GEMS",
    "TOOLTIP_FIRST_TIME_RENAME",
    "TOOLTIP_PURCHASE_COMPLETED",
    "BUTTON_LEARN_MORE",
    "TOOLTIP_CONTENT_DOWNLOAD_REQUIRED",
    "PRIVACY_POLICY",
    "TOOLTIP_PRIVACY_POLICY",
    "TOOLTIP_AGREE_PRIVACY_POLICY",
    "RESTORE_PURCHASES",
    "SORT_BY_NAME",
    "SORT_BY_DIFFICULTY",
    "TOOLTIP_RATE_US",
    "RATE_US",
    "SHOP_TYPE_BUNDLE",
    "SHOP_TYPE_GEM",
    "PURCHASE",
    "BUNDLE_UNLOCK_WORLD_POWER_METAL",
    "BUNDLE_UNLOCK_WORLD_THRASH_METAL",
    "BUNDLE_UNLOCK_WORLD_POWER_METAL_DESC",
    "BUNDLE_UNLOCK_WORLD_THRASH_METAL_DESC",
    "TOOLTIP_PURCHASE_ITEM",
    "SPECIAL_OFFER",
    "GRADE",
    "BUNDLE_UNLOCK_WORLD_DJENT",
    "BUNDLE_UNLOCK_WORLD_DJENT_DESC",
    "WORLD_FREE",
    "WORLD_POWER_METAL",
    "WORLD_THRASH_METAL",
    "WORLD_DJENT",
    "WORLD_DEBUG",
    "TOOLTIP_LOADING_HINT4",
    "TOOLTIP_RENAME_SUCCESS",
    "BUNDLE_UNLOCK_WORLD_MELODEATH",
    "LOGIN",
    "WORLD_MELODEATH",
    "SETTING_VFX",
    "SETTING_VFX_FULL",
    "SETTING_VFX_MINIMAL",
    "TOOLTIP_QUIT",
    "KEYBINDING",
    "CONTROL_LANE",
    "SETTING_RESOLUTION",
    "SETTING_FULLSCREEN",
    "RESTART",
    "BUNDLE_UNLOCK_WORLD_BLACK_METAL",
    "BUNDLE_UNLOCK_WORLD_BLACK_METAL_DESC",
    "WORLD_BLACK_METAL",
    "BUNDLE_UNLOCK_WORLD_HEAVY_METAL",
    "WORLD_HEAVY_METAL",
    "BUNDLE_UNLOCK_WORLD_HEAVY_METAL_DESC",
    "GAME_RESULT_NOT_SUBMITTED",
    "GAME_HEALTH_DEPLETED",
    "SETTING_AUDIO_OFFSET",
    "SETTING_VISUAL_OFFSET",
    "SETTING_LANGUAGE",
    "SETTING_CALIBRATE",
    "KEYBINDING_RESET",
    "CALIBRATION_HINT",
    "TOOLTIP_SERVICE_UNREACHABLE",
    "RETRY",
    "PLAY_OFFLINE",
    "TOOLTIP_PLAYING_OFFLINE",
    "TOOLTIP_GEMS_AWARDED",
    "FREE_GEMS",
};

}  // namespace

const std::array<WordIDs, WORD_IDS_COUNT>& AllWordIDs() {
    static const std::array<WordIDs, WORD_IDS_COUNT> all = [] {
        std::array<WordIDs, WORD_IDS_COUNT> ids{};
        for (int32_t i = 0; i < WORD_IDS_COUNT; ++i) ids[static_cast<size_t>(i)] = static_cast<WordIDs>(i);
        return ids;
    }();
    return all;
}

std::string_view ToName(WordIDs id) {
    auto index = static_cast<int32_t>(id);
    if (index < 0 || index >= WORD_IDS_COUNT) return {};
    return NAMES[static_cast<size_t>(index)];
}

std::optional<WordIDs> WordIDFromName(std::string_view name) {
    static const std::unordered_map<std::string_view, WordIDs> byName = [] {
        std::unordered_map<std::string_view, WordIDs> map;
        for (int32_t i = 0; i < WORD_IDS_COUNT; ++i)
            map.emplace(NAMES[static_cast<size_t>(i)], static_cast<WordIDs>(i));
        return map;
    }();
    auto it = byName.find(name);
    if (it == byName.end()) return std::nullopt;
    return it->second;
}
