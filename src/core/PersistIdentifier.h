// The game's fixed save keys. The key under which a member's value is kept is the member's name.
#pragma once

#include <string_view>

enum class PersistIdentifier {
    SETTING_MASTER_VOLUME = 0,
    SETTING_MUSIC_VOLUME = 1,
    SETTING_SFX_VOLUME = 2,
    SETTING_FRAME_RATE = 3,
    SETTING_NOTE_SPEED = 4,
    SETTING_LANGUAGE = 5,
    SETTING_VFX = 6,
    SETTING_RESOLUTION = 7,
    SETTING_FULLSCREEN = 8,
    FIRST_INIT = 9,
    LOGIN_METHOD = 10,
    PLAYFAB_ID = 11,
    ACCEPT_PRIVACY_POLICY = 12,
    RATE_US_POPUP_DISABLE = 13,
    RATE_US_COUNT = 14,
    HIDE_UNLOCK_WORLD_POWER_METAL_BUNDLE = 15,
    HIDE_UNLOCK_WORLD_THRASH_METAL_BUNDLE = 16,
    HIDE_UNLOCK_WORLD_DJENT_BUNDLE = 17,
    HIDE_UNLOCK_WORLD_MELODEATH_BUNDLE = 18,
    HIDE_UNLOCK_WORLD_BLACK_METAL_BUNDLE = 19,
    HIDE_UNLOCK_WORLD_HEAVY_METAL_BUNDLE = 20,
    // The player's timing, in milliseconds (floats): taken off every press before it is judged, and
    // the delay with which the tiles are drawn.
    SETTING_AUDIO_OFFSET = 21,
    SETTING_VISUAL_OFFSET = 22,
    // 1: the hit-error bar is shown during play (the default), 0: it is not.
    SETTING_HIT_ERROR_BAR = 23,
};

// The save key of a member: its name, exactly as spelled ("LOGIN_METHOD").
std::string_view ToKey(PersistIdentifier id);
